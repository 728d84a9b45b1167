#pragma once
// The parcel editor "DZIAŁKI": the parcels of a search as a list on the left,
// the current parcel's details in the middle, its holders below, and the
// tool bar. Non-modal, maximised, several at once; it frees itself when
// closed. Only a few descriptive columns and the value of a parcel are edited
// here; parcels are neither inserted nor deleted.
//
// Saving: the parcel row, the holders' fees recomputed from a changed value
// (with the instalment question for perpetual usufruct) and the general
// discount pass are written in one transaction; an abort or "Anuluj" leaves
// the database as it was before the post.

#include "app/IRokOplaty.h"
#include "parcels/editor/PrzeliczenieOplat.h"
#include "platform/db/Decimal.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractItemView;

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class ListaObiektu;
class ListaPodmiotow;
class OknoRatDzialki;
class TfmED_ADRES;
class TfmED_OPR;
class TfmED_Wycena;
class TfmED_dzialka_RGR;
class TfmED_plan_wykorzystania;
class TfmED_uwagi;
class TfmED_uzbrojenie;
class TfmFILTR_dzialka;
class TfmPrzeglad_plan_dzialki;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
class TransactionGuard;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class TfmED_dzialka : public QMainWindow, public IRokOplaty {
    Q_OBJECT
public:
    using Decimal = platform::db::Decimal;

    explicit TfmED_dzialka(QWidget *parent = nullptr);
    ~TfmED_dzialka() override;

    // Browse mode, set by the opener before the form is shown.
    bool TylkoOdczyt = false;

    // Shows the search filter modally and returns its modal result; a test
    // fills the filter's result here instead.
    std::function<int(TfmFILTR_dzialka &)> PokazFiltr;
    // Asks the clerk for the fee year (the default text given); false when
    // cancelled. A test answers here instead.
    std::function<bool(QString &)> PytajRokOplaty;
    // The land-register viewer "EG" starts: Orvant beside the program; a
    // test points it elsewhere.
    QString ProgramPrzegladarki;

    // ---- Queries -----------------------------------------------------------
    platform::db::Query *QD;       // the parcel list
    platform::db::QueryModel *dsD;
    platform::db::Query *QB;       // precincts with their cadastral units
    platform::db::Query *QKOMUNA;  // acquisition modes
    platform::db::StoredProc *SP_rodzaj; // kinds of value
    platform::db::Query *QDG;      // area in the land-register database
    platform::db::Query *QN;       // value of the parcel's real estate
    platform::db::Query *QUZ;      // land uses of the parcel (calculated cPOW)
    platform::db::QueryModel *dsUZ;
    platform::db::Query *QUW;      // the share held in perpetual usufruct
    platform::db::Query *QWK;      // the newest book value
    // Divisions and mergers in the land-register database; null when it has
    // no genesis table.
    platform::db::Query *qrScaleniaPodzialy = nullptr;

    // ---- Controls ------------------------------------------------------------
    platform::ui::DBGrid *DBGrid7; // the parcel list
    QLabel *Panel2;                // the quick-search text
    platform::ui::DbEdit *DBEdit8; // data_in
    platform::ui::DbLookupCombo *DBLkomuna;
    platform::ui::DbEdit *DBEdit3;  // stary_nrdz
    platform::ui::DbEdit *DBEdit6;  // karta_inw
    platform::ui::DbEdit *DBEdit9;  // nr_inwentarzowy
    platform::ui::DbEdit *DBEdit5;  // dokl
    platform::ui::DbEdit *DBEdit4;  // pow
    platform::ui::DbEdit *DBEdit1;  // arkusz
    QLabel *DBText1;                // pow_eg
    QLabel *DBText5;                // data_wyceny
    QGroupBox *gbWartosc;           // "Wartość działki"
    platform::ui::DbEdit *DBEdit7;  // wartosc
    platform::ui::DbLookupCombo *dblRodzaj;
    platform::ui::DbEdit *DBEdit2;  // data_akt_oplata
    platform::ui::DbEdit *DBEdit10; // znizka_generalna
    QLabel *lbCID;                  // the parcel identifier of the current parcel
    platform::ui::DBNavigator *DBN;
    QStatusBar *SB;
    std::array<QLabel *, 9> Panele{};
    QToolBar *ActionToolBar1;

    QAction *ActionPlanWyk, *ActionUzbrojenie, *ActionUwagi, *ActionRoszczenia,
        *ActionPostepowania, *ActionUmowy, *ActionOgrPrawaRzecz, *ActionVarsa, *ActionExcel,
        *ActionRapDzialki, *ActionRapOplat, *ActionRelacje, *ActionEG, *ActionFiltr;
    QPushButton *btHistoria, *btNieruchomosc, *btnWartoscKsiegowa, *btnPodzialyScalenia,
        *btnRokOplaty, *btnGeneratorDok, *BitBtn1, *BitBtn2;

    // The holders of the current parcel: the holder list of the holdings part
    // of the program (null when the program has none) and the grid that
    // shows its rows here.
    ListaPodmiotow *Podmioty = nullptr;
    QGroupBox *gbWladajacy;
    platform::ui::DBGrid *DBGrid6;
    platform::db::QueryModel *dsP;

    // ---- Related lists ---------------------------------------------------------
    // The sub-forms, owned by the editor. The lists of the persons part
    // (documents, contracts, claims, proceedings) are null while the program
    // has none; their actions stay disabled.
    std::unique_ptr<ListaObiektu> Roszczenia;
    TfmED_plan_wykorzystania *PlanWykorzystania;
    std::unique_ptr<ListaObiektu> Umowy;
    std::unique_ptr<ListaObiektu> Postepowania;
    std::unique_ptr<ListaObiektu> Dokumenty;
    TfmPrzeglad_plan_dzialki *PlanDzialki;
    TfmED_dzialka_RGR *GrupyRodzajowe;
    TfmED_OPR *OgraniczonePrawa;
    TfmED_ADRES *Adresy;
    TfmED_Wycena *Wyceny;
    TfmED_uzbrojenie *Uzbrojenie;
    TfmED_uwagi *Uwagi;
    // The optional lists (use plan, contracts, claims, proceedings,
    // utilities, remarks) are open.
    bool RelacjeWlaczone = false;

    QLabel *Label9; // "UDZIAŁ:"
    QGroupBox *gbDokumenty, *gbGrupy, *gbAdresy, *gbUzytki, *gbPZP;
    platform::ui::DBGrid *DBGrid2; // documents
    platform::ui::DBGrid *DBGrid1; // usage groups
    platform::ui::DBGrid *DBGrid3; // addresses
    platform::ui::DBGrid *DBGrid4; // land uses
    platform::ui::DBGrid *DBGrid5; // plan contours
    platform::db::QueryModel *dsDOK_OBIEKT = nullptr;
    platform::db::QueryModel *dsD_RGR;
    platform::db::QueryModel *dsA;
    platform::db::QueryModel *dsPLAN_DZ;

    // What the holder grid draws, read once per opening of the holder list:
    // the server's year and the last instalment year of each holder row
    // with instalments.
    int RokSerwera = 0;
    QHash<int, int> MaxRataZaRok;

    // ---- State -------------------------------------------------------------
    QString Zapytanie;
    QString Warunek;
    TfmFILTR_dzialka *FiltrDzialek = nullptr;
    QString SzukanyNumer;
    bool PierwszaAktywacja = true;
    Decimal StaraWartosc;
    Decimal WartoscPrzedEdycja;
    bool OplatyZapisane = false;
    QStringList RodzajeWieczyste;
    // Selection key of the printouts' work rows: taken at the first printout, then kept.
    int KopRaportow = 0;

    // ---- Operations ----------------------------------------------------------
    // The search (first show and "Filtr"); false when it was cancelled.
    bool Szukaj();
    // The activation refresh.
    void FormActivate();
    void FormShow();
    // Builds the list statement from Warunek and opens it.
    void OtworzListe();
    // The identifier of the current parcel.
    QString cID() const;
    void OdswiezRokOplaty() override;
    // Prepares the holder list of the current parcel and shows it modally
    // when asked.
    void PokazWladajacych(bool Modalnie);
    // The work on a change of the current parcel: every sub-form gets the
    // parcel and its lists are reopened (the optional ones only when open).
    void ZmianaDzialki(platform::db::Query &q);
    // The switch "Relacje": closes every related list, or opens them all for
    // the current parcel.
    void ActionRelacjeExecute();
    // The newest book value of the current parcel; null when it has none.
    QVariant PobierzWartoscKsiegowa();
    // Captions of the tool-bar actions and status panels 1 to 8 from the
    // lists as they stand.
    void PokazLiczniki();
    void WypelnijRodzajeWieczyste();
    static bool KodNaLiscie(int kod, const QStringList &lista);
    static void OstrzezenieORatach(const QString &nazwa);
    // Writes the fees noted (the general-discount pass), with the change
    // stamp when the change is 1 or more.
    void ZapiszOplaty(int zmiana, int kodDzialki);

    // ---- Handlers --------------------------------------------------------------
    void QDAfterOpen(platform::db::Query &q);
    void QDAfterScroll(platform::db::Query &q);
    void QDCalcFields(platform::db::Query &q);
    void QDBeforeEdit(platform::db::Query &q);
    void QDBeforePost(platform::db::Query &q);
    void QDAfterPost(platform::db::Query &q);
    void ActionFiltrExecute();
    // "Raport działki": the register printout of the selected parcels, or of the list.
    void ActionRapDzialkiExecute();
    // "Raport opłaty": the fee statement of the selected parcels, or of the
    // list, through the fees subsystem's options window.
    void ActionRapOplatExecute();
    // "Excel": the whole list with its holders and fees into a workbook.
    void ActionExcelExecute();
    void DBEdit2DblClick();
    void DBEdit8DblClick();
    void DBGrid6DblClick();
    void DBGrid2DblClick();
    void DBGrid1DblClick();
    void DBGrid3DblClick();
    void DBGrid5DblClick();
    void gbWladajacyDblClick();
    void btnWartoscKsiegowaClick();
    void gbWartoscDblClick();
    void btnRokOplatyClick();
    void BitBtn1Click();
    void btnGeneratorDokClick();
    // Puts the newest valuation of the kind (M_WYCENA.wycena) into the
    // parcel row, which the next post writes.
    void WstawWycene(int rodzaj);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Esc and closing ask before a parcel being edited is thrown away.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Obreb {
        int kje = 0;
        QString nazwa;
        QString obreb;
        QString numer;
        QString teryt;
    };
    void buildLayout();
    void connectHandlers();
    void WczytajObreby();
    void UstawTrybPrzegladania();
    // The buttons that depend on the rights and on the settings file.
    void UstawDostepnosc();
    void UtworzPodformularze();
    // Every related list the editor keeps on its parcel.
    std::vector<platform::db::Query *> ListyRelacji() const;
    void UstawSiatkiRelacji();
    void UstawAkcjeRelacji();
    void WczytajRaty();
    // The switch (opcjonalne) closes every related list; a parcel list
    // without parcels closes the main ones, the share and the land-register
    // area, and notes the optional lists open to reopen them for the next parcel.
    void ZamknijListy(bool opcjonalne);
    void PokazPodformularz(QWidget *forma);
    void UstawPodzialy(platform::db::Query &q);
    void WyczyscDate(const QString &pole);
    // The value rule of a post: recomputes the fees of the holders whose fee
    // follows the parcel's value, asking (no transaction open, answers noted
    // in decyzje) or writing (inside the save's transaction, from the holder
    // rows read again); false when the rule does not run. Throws
    // platform::Abort when the post is abandoned ("Anuluj", instalments
    // already reaching the fee year).
    bool RegulaWartosci(platform::db::Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje);
    // The general-discount pass after a post.
    void PrzeliczZnizkeGeneralna(platform::db::Query &q);
    // Reopens the holder list of the current parcel on the holder row kodp.
    void OtworzPodmioty(int kodp);

    QHash<int, Obreb> obreby_;
    // The filter's last condition and order (without the clauses the search
    // appends), kept when a later search is cancelled.
    QString warunekFiltra_;
    QString sortowanie_;
    bool pokazany_ = false;
    bool zapisWiersza_ = false;   // the inner post that writes the parcel row
    bool wierszZapisany_ = false; // ... has written it
    int rokOplaty_ = 0;           // the fee year of the post in progress
    QVariant znizkaPrzedZapisem_; // the list's general discount when the post began
    bool tabelaGminy_ = false;  // the land-register parcel table is there
    bool liczniki_ = false;     // a parcel was current: captions carry counts
    bool wZmianie_ = false;     // the change of parcel is reopening the lists
    // Optional lists closed because the parcel list came out empty; the
    // next parcel opens them again.
    std::vector<platform::db::Query *> odlozone_;
    // The related lists' grids and what opens their forms.
    std::vector<std::pair<QAbstractItemView *, void (TfmED_dzialka::*)()>> siatkiRelacji_;
    std::vector<NowaOplata> oplaty_;
};

// The main menu's parcel entries: a new editor, owned by the application
// (or by the form given), shown non-modally; browsing when asked.
TfmED_dzialka *PokazEdytorDzialek(bool tylkoOdczyt, QWidget *wlasciciel = nullptr);
