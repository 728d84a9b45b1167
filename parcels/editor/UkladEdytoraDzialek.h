#pragma once
// The parcel editor's window as its commands see it: the parcel list with
// the condition it was opened with, the holder list, the browse mode and the
// controls, laid out by ZbudujUklad. The editor is one; the commands beside
// it (printouts, real estates, the land register) and its related lists take
// this part of it, so that none of them needs the form itself.

#include <QString>
#include <array>

class QAction;
class QGroupBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
class ListaPodmiotow;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

struct UkladEdytoraDzialek {
    // What the controls are bound to, given to ZbudujUklad; a null model
    // leaves its grid empty.
    struct Zrodla {
        platform::db::QueryModel *dsD = nullptr;
        platform::db::Query *QKOMUNA = nullptr;
        platform::db::StoredProc *SP_rodzaj = nullptr;
        platform::db::QueryModel *dsDOK_OBIEKT = nullptr;
        platform::db::QueryModel *dsD_RGR = nullptr;
        platform::db::QueryModel *dsA = nullptr;
        platform::db::QueryModel *dsUZ = nullptr;
        platform::db::QueryModel *dsPLAN_DZ = nullptr;
        platform::db::QueryModel *dsP = nullptr;
    };

    QMainWindow *Okno = nullptr;   // the editor: owner of the boxes its commands show
    platform::db::Query *QD = nullptr; // the parcel list
    QString Warunek;               // the list's condition, with the search's exclusions
    bool TylkoOdczyt = false;      // browse mode, set by the opener before the form is shown
    // The holders of the current parcel: the holder list of the holdings part
    // of the program (null when the program has none).
    ListaPodmiotow *Podmioty = nullptr;
    // Selection key of the printouts' work rows: taken at the first printout, then kept.
    int KopRaportow = 0;
    // The land-register viewer "EG" starts: Orvant beside the program; a
    // test points it elsewhere.
    QString ProgramPrzegladarki;

    platform::ui::DBGrid *DBGrid7 = nullptr; // the parcel list
    QLabel *Panel2 = nullptr;                // the quick-search text
    platform::ui::DBNavigator *DBN = nullptr;
    QLabel *lbCID = nullptr; // the parcel identifier of the current parcel
    QLabel *Label9 = nullptr; // "UDZIAŁ:"
    platform::ui::DbEdit *DBEdit8 = nullptr; // data_in
    platform::ui::DbLookupCombo *DBLkomuna = nullptr;
    platform::ui::DbEdit *DBEdit3 = nullptr;  // stary_nrdz
    platform::ui::DbEdit *DBEdit6 = nullptr;  // karta_inw
    platform::ui::DbEdit *DBEdit9 = nullptr;  // nr_inwentarzowy
    platform::ui::DbEdit *DBEdit5 = nullptr;  // dokl
    platform::ui::DbEdit *DBEdit4 = nullptr;  // pow
    platform::ui::DbEdit *DBEdit1 = nullptr;  // arkusz
    QLabel *DBText1 = nullptr;                // pow_eg
    QLabel *DBText5 = nullptr;                // data_wyceny
    QGroupBox *gbWartosc = nullptr;           // "Wartość działki"
    platform::ui::DbEdit *DBEdit7 = nullptr;  // wartosc
    platform::ui::DbLookupCombo *dblRodzaj = nullptr;
    platform::ui::DbEdit *DBEdit2 = nullptr;  // data_akt_oplata
    platform::ui::DbEdit *DBEdit10 = nullptr; // znizka_generalna
    QStatusBar *SB = nullptr;
    std::array<QLabel *, 9> Panele{};
    QToolBar *ActionToolBar1 = nullptr;

    QAction *ActionPlanWyk = nullptr, *ActionUzbrojenie = nullptr, *ActionUwagi = nullptr,
            *ActionRoszczenia = nullptr, *ActionPostepowania = nullptr, *ActionUmowy = nullptr,
            *ActionOgrPrawaRzecz = nullptr, *ActionVarsa = nullptr, *ActionExcel = nullptr,
            *ActionRapDzialki = nullptr, *ActionRapOplat = nullptr, *ActionRelacje = nullptr,
            *ActionEG = nullptr, *ActionFiltr = nullptr;
    QPushButton *btHistoria = nullptr, *btNieruchomosc = nullptr, *btnWartoscKsiegowa = nullptr,
                *btnPodzialyScalenia = nullptr, *btnRokOplaty = nullptr, *btnGeneratorDok = nullptr,
                *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    QGroupBox *gbWladajacy = nullptr;
    platform::ui::DBGrid *DBGrid6 = nullptr; // the holders

    QGroupBox *gbDokumenty = nullptr, *gbGrupy = nullptr, *gbAdresy = nullptr, *gbUzytki = nullptr,
              *gbPZP = nullptr;
    platform::ui::DBGrid *DBGrid2 = nullptr; // documents
    platform::ui::DBGrid *DBGrid1 = nullptr; // usage groups
    platform::ui::DBGrid *DBGrid3 = nullptr; // addresses
    platform::ui::DBGrid *DBGrid4 = nullptr; // land uses
    platform::ui::DBGrid *DBGrid5 = nullptr; // plan contours

    // The tool bar, the parcel list on the left, the parcel's details, its
    // related lists and holders in the middle, and the status bar. Every
    // command's control starts disabled: it comes with the form it opens.
    void ZbudujUklad(QMainWindow *okno, const Zrodla &zrodla);

private:
    void ZbudujPasekAkcji();
    void UstalSzerokosciPrzyciskow();
    QWidget *ZbudujListe(QWidget *rodzic, const Zrodla &zrodla);
    QWidget *ZbudujSrodek(QWidget *rodzic, const Zrodla &zrodla);
    void ZbudujNaglowek(QWidget *srodek, QVBoxLayout *uklad);
    void ZbudujDane(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla);
    void ZbudujWartosc(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla);
    void ZbudujPrzyciski(QWidget *srodek, QVBoxLayout *uklad);
    void ZbudujRelacje(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla);
    void ZbudujWladajacych(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla);
    void ZbudujStatus();
};
