#pragma once
// The parcel search filter "FILTR DZIAŁEK": a modal dialog that each caller
// creates once, keeps and shows again, so that its criteria persist. "Szukaj"
// leaves in Warunek a condition over the parcel table under the alias d
// (empty = cancelled) and in Sortowanie an ORDER BY list; the caller puts
// them into its own parcel query. The condition itself is built by
// buildParcelFilter (ParcelFilter.h); the person criteria leave work rows in
// T_WYBOR under the dialog's own selection key, read when the caller runs the
// condition and deleted when the dialog is destroyed.

#include "parcels/filter/ParcelFilter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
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
} // namespace platform::ui

class TfmFILTR_dzialka : public QDialog {
    Q_OBJECT
public:
    explicit TfmFILTR_dzialka(QWidget *owner = nullptr);
    ~TfmFILTR_dzialka() override;

    // The unique-name dictionary of the persons' part of the program, which
    // installs it; until then "Słownik..." shows nothing.
    static std::function<void(QWidget *owner)> &ShowSlownikUnik();

    // Public fields.
    QString Warunek;
    QString Sortowanie;
    bool MoznaZmienic = true;

    // The dialog's own selection key of its work rows in T_WYBOR.
    int KluczWyboru() const { return kop_; }
    // The criteria as the controls hold them.
    parcels::ParcelFilterCriteria Kryteria() const;

    // ---- queries ----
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

    QTabWidget *PageControl1;
    QWidget *tsZmiany, *tsPlanWyk, *tsUmowy, *tsRoszczenia, *tsPostepowania, *tsAdresy, *tsWyceny,
        *tsDokumenty, *tsUzbrojenie, *tsRGR, *tsPlan, *tsPrawa, *tsUzytki, *tsOplaty, *tsWladajacy,
        *tsCharakter, *tsUnikalne;

    // "Zmiany"
    platform::db::QueryModel *mdZ;
    platform::ui::DBGrid *gridZ;
    QCheckBox *cbZMdz_wartosc, *cbZMosoba_dopis, *CBZMfiltr_osoby;
    // "Plan wyk. nieruchomości"
    QGroupBox *gbPlanWyk;
    QLineEdit *edROK_od, *edROK_do, *edPlan_opis;
    QComboBox *cbRodzaj_plan;
    // "Umowy"
    QGroupBox *gbUmowa;
    QComboBox *cbRodzaj, *cbSposob;
    QLineEdit *edSygnatura, *edData_OD, *edData_DO, *edData_koniec_OD, *edData_koniec_DO, *edOPIS;
    // "Roszczenia", "Postępowania"
    QGroupBox *gbRoszczenie, *gbPostepowanie;
    QComboBox *cbRodzajRoszczenia, *cbRodzajPostepowania;
    QLineEdit *edTrescRoszczenia, *edTrescPostepowania;
    // "Adresy"
    QComboBox *cbULICA;
    QLineEdit *Ed_nrd;
    // "Wyceny"
    QGroupBox *gbWycena;
    QLineEdit *ED_DATA_WYCENY_OD, *ED_DATA_WYCENY_DO;
    QComboBox *ED_RODZAJ_WYCENY;
    QCheckBox *chbxWartoscEwidencyna;
    // "Dokumenty"
    QGroupBox *gbDokument;
    platform::ui::CheckListBox *CheckListBox2;
    QLineEdit *ED_SYGNATURA_DOK, *ED_OPIS_DOK, *ED_DATA_DOK_OD, *ED_DATA_DOK_DO, *ED_DATA_WPLYWU_OD,
        *ED_DATA_WPLYWU_DO, *ED_DATA_UPRAW_OD, *ED_DATA_UPRAW_DO;
    QComboBox *ed_Zrodlo1;
    // "Uzbrojenie"
    QGroupBox *gbUzbrojenie;
    QComboBox *cbUzbrojenie;
    QLineEdit *edOpisUzbrojenie;
    // "Rodzaje użytkowania"
    QComboBox *edKRST, *edGrupaN;
    QLineEdit *Ed_uzytk_opis;
    QCheckBox *cbGrupy, *cbBezGrupRodzajowych;
    QRadioButton *rbGrupyZ, *rbGrupyBez; // rgGrupy
    platform::ui::CheckListBox *clGrupy;
    // "Plan"
    QGroupBox *gbPlanZag;
    QLineEdit *ED_PLAN_SYMBOL, *ED_PLAN_TRESC, *ED_PLAN_INFO;
    // "Ogr. prawa rzeczowe"
    QGroupBox *gbOgrPrawo;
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

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void WyczyscKryteria();
    void PageControl1Change();
    void QJEAfterScroll();
    void lbJEDblClick();
    void lbZASOBDblClick();
    void CBoplatyClick();
    void RGoplatyClick();
    void rgVATClick();
    void cbCyklClick();
    void cklbStawkiProcClickCheck();
    void ckSelAllUzytkiClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void pair(QCheckBox *z, QCheckBox *bez, QGroupBox *box, QWidget *tab);
    void otherPair(QCheckBox *clicked, QCheckBox *other);
    void landUsePair(QCheckBox *clicked, QCheckBox *other);
    void uniquePair(QCheckBox *clicked, QCheckBox *other);
    void fillHoldingKinds();
    void fillRates();

    int kop_ = 0;
    bool holdingKindsFilled_ = false;
    const QEvent *dotEvent_ = nullptr; // the "." being delivered
};
