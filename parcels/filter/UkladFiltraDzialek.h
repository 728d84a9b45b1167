#pragma once
// The controls of the parcel search filter and their layout: the parcel's own
// fields, the paired "z"/"bez" boxes, the criteria pages and the bottom
// panel. The simple pages are built from one table of rows (a caption and
// the control it labels); the pages with lists of their own add them to it.
// The dialog (fmFILTR_dzialka.h) creates the lists the controls pick from,
// has the layout built and wires the controls.

#include <QList>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class LookupComboBox;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
} // namespace platform::db
namespace platform::ui {
class CheckListBox;
class DBGrid;
class TabRows;
} // namespace platform::ui

class UkladFiltraDzialek {
public:
    // What a tick of a "z"/"bez" pair does besides clearing the other box.
    enum class Zachowanie {
        Grupa,      // shows the page's criteria box and the page
        Dokumenty,  // shows the documents' box and their page, also when cleared
        Uzytki,     // lists the land uses and shows their page
        Wylacznie,  // nothing more
        Unikalne,   // shows the unique-name page
    };
    struct ParaKryteriow {
        QCheckBox *UkladFiltraDzialek::*z;
        const char *nazwaZ, *opisZ;
        QCheckBox *UkladFiltraDzialek::*bez;
        const char *nazwaBez, *opisBez;
        Zachowanie zachowanie;
        QGroupBox *UkladFiltraDzialek::*grupa; // Grupa only
        QWidget *UkladFiltraDzialek::*strona;  // the page shown, when any
    };
    // The pairs in the order of their boxes.
    static const QList<ParaKryteriow> &paryKryteriow();

    // ---- the lists the criteria pick from (made by the dialog) ----
    platform::db::Query *QJE, *QO, *QUL, *QSL, *QM, *QPESEL, *QFINNY, *QNIP, *QREGON, *QOSP;
    platform::db::Query *QZASOB, *QCH, *QZ, *Qstawka, *QRGR, *QKRST, *QRGR1;
    platform::db::StoredProc *sp_rodzaj;

    // ---- the parcel ----
    QLabel *lbJE, *lbZASOB;
    LookupComboBox *cbEDje, *dblZASOB, *dblWartosc;
    QComboBox *cbEDobreb, *edKomuna1;
    QLineEdit *edn1, *EDn2, *ED_stary_NRDZ, *EDkarta, *edtNrInwentarzowy, *edUwagi;
    QLineEdit *ED_pow_OD, *ED_pow_DO, *ED_wartosc_szacunek_OD, *ED_wartosc_szacunek_DO;
    QLineEdit *ED_WARTOSC_M2_OD, *ed_WARTOSC_M2_DO, *me_data_akt_oplaty_od, *me_data_akt_oplaty_do;
    QCheckBox *cbWartosc, *cbUwzgledniac, *cbWlasnoscGminy;

    // ---- "Uwzględniaj działki z :" / "bez :" ----
    QCheckBox *cbOgrPrawoZ, *cbOgrPrawoBez, *cbPlanZagZ, *cbPlanZagBez, *cbUzbrojenieZ,
        *cbUzbrojenieBez, *cbUmowyZ, *cbUmowyBez, *cbRoszczeniaZ, *cbRoszczeniaBez,
        *cbPostepowaniaZ, *cbPostepowaniaBez, *cbPlanWykZ, *cbPlanWykBez, *cbWycenyZ, *CBWYCENY,
        *cbZdok, *cbBEZdok, *ckKlasouzytkiIN, *ckKlasouzytkiNOTIN, *chbxZnrInwentarzowym,
        *chbxBezNrInwentarzowego, *ckbZnazwaUnik, *ckbBezNazwyUnik;

    platform::ui::TabRows *PageControl1;
    QWidget *tsZmiany, *tsPlanWyk, *tsUmowy, *tsRoszczenia, *tsPostepowania, *tsAdresy, *tsWyceny,
        *tsDokumenty, *tsUzbrojenie, *tsRGR, *tsPlan, *tsPrawa, *tsUzytki, *tsOplaty, *tsWladajacy,
        *tsCharakter, *tsUnikalne;

    // "Zmiany"
    platform::db::QueryModel *mdZ;
    platform::ui::DBGrid *gridZ;
    QCheckBox *cbZMdz_wartosc, *cbZMosoba_dopis, *CBZMfiltr_osoby;
    // "Plan wyk. nieruchomości"
    QGroupBox *gbPlanWyk = nullptr;
    QLineEdit *edROK_od, *edROK_do, *edPlan_opis;
    QComboBox *cbRodzaj_plan;
    // "Umowy"
    QGroupBox *gbUmowa = nullptr;
    QComboBox *cbRodzaj, *cbSposob;
    QLineEdit *edSygnatura, *edData_OD, *edData_DO, *edData_koniec_OD, *edData_koniec_DO, *edOPIS;
    // "Roszczenia", "Postępowania"
    QGroupBox *gbRoszczenie = nullptr, *gbPostepowanie = nullptr;
    QComboBox *cbRodzajRoszczenia, *cbRodzajPostepowania;
    QLineEdit *edTrescRoszczenia, *edTrescPostepowania;
    // "Adresy"
    QComboBox *cbULICA;
    QLineEdit *Ed_nrd;
    // "Wyceny"
    QGroupBox *gbWycena = nullptr;
    QLineEdit *ED_DATA_WYCENY_OD, *ED_DATA_WYCENY_DO;
    QComboBox *ED_RODZAJ_WYCENY;
    QCheckBox *chbxWartoscEwidencyna;
    // "Dokumenty"
    QGroupBox *gbDokument = nullptr;
    platform::ui::CheckListBox *CheckListBox2;
    QLineEdit *ED_SYGNATURA_DOK, *ED_OPIS_DOK, *ED_DATA_DOK_OD, *ED_DATA_DOK_DO, *ED_DATA_WPLYWU_OD,
        *ED_DATA_WPLYWU_DO, *ED_DATA_UPRAW_OD, *ED_DATA_UPRAW_DO;
    QComboBox *ed_Zrodlo1;
    // "Uzbrojenie"
    QGroupBox *gbUzbrojenie = nullptr;
    QComboBox *cbUzbrojenie;
    QLineEdit *edOpisUzbrojenie;
    // "Rodzaje użytkowania"
    QComboBox *edKRST, *edGrupaN;
    QLineEdit *Ed_uzytk_opis;
    QCheckBox *cbGrupy, *cbBezGrupRodzajowych;
    QRadioButton *rbGrupyZ, *rbGrupyBez; // rgGrupy
    platform::ui::CheckListBox *clGrupy;
    // "Plan"
    QGroupBox *gbPlanZag = nullptr;
    QLineEdit *ED_PLAN_SYMBOL, *ED_PLAN_TRESC, *ED_PLAN_INFO;
    // "Ogr. prawa rzeczowe"
    QGroupBox *gbOgrPrawo = nullptr;
    QComboBox *edPrawaRodzaj;
    QLineEdit *ED_PRAWA_OPIS;
    // "Użytki"
    platform::ui::CheckListBox *clbUzytki;
    QCheckBox *ckSelAllUzytki;
    // "Opłaty"
    QCheckBox *CBoplaty, *cbRaty, *cbCykl, *cbPrzypisyUwzgl, *cbZnizka;
    QGroupBox *gbOplaty, *gbCykl, *gbVAT;
    QWidget *pnStawki;
    QRadioButton *rbZOplatami, *rbBezOplat;   // RGoplaty
    QRadioButton *rbZVAT, *rbBezVAT;          // rgVAT
    platform::ui::CheckListBox *checkLBVAT, *cklbStawkiProc;
    QLineEdit *edZNIZKA;
    // "Władający"
    QTabWidget *pcOsoba;
    QComboBox *cbNazwisko, *cbImie, *cbPESEL, *cbINNY, *cbMiastoF, *cbULICAF;
    QLineEdit *cbKODPF, *edNRDF, *ednrMF;
    QComboBox *edNazwaP1, *cbNIP, *cbREGON, *cbMiastoP, *cbUlicaP;
    QLineEdit *cbKODPP, *edNrdP, *edNrLP;
    QComboBox *cbKCH, *cbRODZAJ_OSOBY;
    QLineEdit *edLICZNIK, *edMIANOWNIK, *edOsob, *edteczka;
    QLineEdit *edOP_POCZ_OD, *edOP_POCZ_DO, *edOP_KON_OD, *edOP_KON_DO;
    // "Char. władania"
    QCheckBox *CBCharaktery;
    QRadioButton *rbCharakterZ, *rbCharakterBez; // rgCharakter
    platform::ui::CheckListBox *LBcharakter;
    // "Nazwy unikalne"
    QComboBox *cbSlownikUnik;
    QPushButton *btnSlownikUnik;

    // Bottom panel.
    QComboBox *cbSort;
    QCheckBox *cbUsuniete;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

    struct PoleKryterium;
    struct StronaKryteriow;

protected:
    // The trimmed texts of the column field of the query's rows, as the
    // box's items; the texts as they are, as the list's items.
    static void fillFromQuery(platform::db::Query *q, QComboBox *box, const QString &field);
    static void fillFromQuery(platform::db::Query *q, platform::ui::CheckListBox *list, const QString &field);

    // Builds every control into the dialog; the lists above must exist.
    void zbudujUklad(QDialog *okno);
    // Called as the dialog is shown, after Qt gave it its size.
    void dopasujWysokosc();

private:
    static const QList<StronaKryteriow> &stronyKryteriow();
    void zbudujDzialke(QGridLayout *siatka);
    void zbudujPary(QWidget *z, QWidget *bez);
    void zbudujStrone(const StronaKryteriow &strona);
    int zbudujPola(QWidget *rodzic, QGridLayout *siatka, const QList<PoleKryterium> &pola, int wiersz,
                   int kolumna);
    QWidget *zbudujPole(QWidget *rodzic, const PoleKryterium &pole);
    QComboBox *nowySlownik(int typ);
    QComboBox *nowaLista(platform::db::Query *zrodlo, const char *kolumna);
    void zbudujPanelDolny(QWidget *rodzic, class QBoxLayout *uklad);

    // The pages with more than rows of fields.
    void stronaZmian(QWidget *strona, QGridLayout *);
    void stronaDokumentow(QWidget *grupa, QGridLayout *siatka);
    void stronaGrup(QWidget *strona, QGridLayout *siatka);
    void stronaUzytkow(QWidget *strona, QGridLayout *);
    void stronaOplat(QWidget *strona, QGridLayout *);
    void stronaCyklu(QWidget *rodzic, class QVBoxLayout *uklad);
    void stronaWladajacych(QWidget *strona, QGridLayout *siatka);
    void stronaCharakteru(QWidget *strona, QGridLayout *);
    void stronaUnikalnych(QWidget *strona, QGridLayout *);

    QDialog *okno_ = nullptr;
};
