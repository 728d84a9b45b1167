#pragma once
// The controls of the holder list and their layout: the holder grid with its
// navigator, the person data, the holding with its period, the holder's
// documents and remarks, the fee group, the status bar and the menu of
// person kinds for a new holder. The list (fees/holders/fmED_podmiot.h)
// binds and wires them.

#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class QWidget;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class UkladListyPodmiotow {
public:
    // ---- Components --------------------------------------------------------
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBNavigator *DBNavigator1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0; // "OSÓB:" and the number of rows
    QLabel *StatusPanel1; // the share summary

    QGroupBox *gbDaneOsobowe;
    QLineEdit *edNAZWA;
    QLineEdit *edADRES;
    QLineEdit *edRodzajOpis;
    QPushButton *SpeedButton1; // "Filtr"
    QPushButton *btSKLAD;
    QPushButton *btHistoria;
    QPushButton *btDaneOsobowe;

    platform::ui::DbLookupCombo *cbKCH;
    platform::ui::DbEdit *edUL;
    platform::ui::DbEdit *edUM;
    platform::ui::DbEdit *edNumer;
    platform::ui::DbEdit *edTeczka;
    QGroupBox *gbOkresPrawa;
    platform::ui::DbDateEdit *edDataOd;
    platform::ui::DbDateEdit *edDataDo;
    QPushButton *Button1; // "KASUJ" beside "Od daty"
    QPushButton *Button2; // "KASUJ" beside "Do daty"

    QGroupBox *gbDokumenty;
    platform::ui::DBGrid *DBGridDok;
    QPlainTextEdit *memUwagi;

    platform::ui::DbCheckBox *cbOplaty;
    QPushButton *btnCzynszeDzierzawne;
    QGroupBox *gbOplaty;
    platform::ui::DbCheckBox *cbCykl;
    platform::ui::DbCheckBox *cbWyliczana;
    QCheckBox *cbxNaliczRaty;
    platform::ui::DbDateEdit *edOdData;
    QLabel *lbWartosc;
    platform::ui::DbEdit *edWartosc;
    QWidget *pnOplatySzczegoly;
    platform::ui::DbLookupCombo *cbStawka;
    platform::ui::DbLookupCombo *cbStawkaOpis;
    platform::ui::DbLookupCombo *cbVAT;
    platform::ui::DbEdit *edZnizka;
    platform::ui::DbEdit *edOplata;
    QLineEdit *edcOplata;
    QLabel *lbZnacznikOplata;
    QLineEdit *edcOplataBrutto;
    QLineEdit *edcKwotaVAT;
    QLineEdit *edcKwotaBonifikaty;

    QMenu *PopupMenu1;
    QAction *OSOBAFIZYCZNA1;
    QAction *MALZENSTWO1;
    QAction *INSTYTUCJA1;
    QAction *PODMIOTGRUPOWY1;

protected:
    // Columns of the holder grid.
    enum Kolumna {
        kolZ,
        kolTeczka,
        kolWladanie,
        kolNazwa,
        kolData1,
        kolDatax,
        kolKto1,
        kolKtox,
        kolKz1,
        kolKz,
        kolWartosc,
        kolOplataBrutto
    };

    // What the controls show and edit: the holder rows and their grid's
    // model, the documents' model, and the dictionaries of the lookups.
    struct Zrodla {
        platform::db::Query *qp;
        platform::db::QueryModel *dsP;
        platform::db::QueryModel *dsDOK;
        platform::db::Query *kchLista;
        platform::db::Query *stawki;
        platform::db::Query *vat;
    };
    // Builds every control into the list's window.
    void ZbudujUklad(QDialog *okno, const Zrodla &z);
    // The columns of the register history (who and when, the changes).
    void PokazKolumnyHistorii(bool pokaz);
    // How the grids draw their cells: a holder row by its register mark, in
    // bold without a register kind, its gross fee green while its
    // instalments run (ratyWToku of the row's kod); a document link closed
    // by a change in red, one outside the register in bold.
    void UstawStyleSiatek(platform::db::Query *qp, platform::db::Query *qdok,
                          std::function<bool(int kodp)> ratyWToku);

private:
    void ZbudujSiatke(QDialog *okno, QVBoxLayout *glowny, const Zrodla &z);
    void ZbudujDaneOsobowe(QDialog *okno, QVBoxLayout *glowny);
    QLayout *ZbudujWladanie(QDialog *okno, const Zrodla &z);
    QWidget *ZbudujDokumenty(QDialog *okno, const Zrodla &z);
    void ZbudujOplaty(QDialog *okno, QVBoxLayout *glowny, const Zrodla &z);
    QWidget *ZbudujSzczegolyOplat(const Zrodla &z);
    void ZbudujStatus(QDialog *okno, QVBoxLayout *glowny);
};
