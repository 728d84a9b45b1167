#pragma once
// The lease dialog "Dzierżawa - naliczanie czynszu dzierżawnego" of one
// holder row: lists, adds, changes and deletes its lease rows (M_DZIERZAWA),
// computed from a zone rate or typed, with VAT and the split over calendar
// years, and records on the holder row which lease row is its own.
//
// The pages "Historia" and "Dokumenty" are units of their own (fees/leases/);
// a stored rent changes only by document, as a register change of its own.

#include "fees/CzynszDzierzawny.h"
#include "fees/OplataDzierzawna.h"
#include "fees/ZapisDzierzawy.h"

#include <QDialog>
#include <QList>
#include <QVariant>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class THistoriaDzierzawy;
class TDokumentyDzierzawy;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

// The dialog's unit state, alive between two openings.
inline int DzierzawaKodDzialki = 0;
inline int DzierzawaKodOsoby = 0;
inline bool DzierzawaOplataWUNaliczona = false;
inline bool DzierzawaZmianaWToku = false;
inline int DzierzawaKodDokumentu = 0;

class TfrmDzierzawa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDzierzawa(QWidget *owner = nullptr);
    ~TfrmDzierzawa() override;

    enum class Stan { Przegladanie, Edycja, Wstawianie };

    // The holder row (M_PODMIOT.kod) whose leases are shown.
    int Kodp = 0;
    // Shows everything and writes nothing.
    bool TylkoOdczyt = false;
    // The operator may change a rent by document (rights bit 0x40).
    bool PrawoZmiany = false;
    // A lease row was written while the dialog was open.
    bool Zapisano = false;

    Stan stan() const { return stan_; }

    // Pages.
    QTabWidget *pgcCzynsze;
    QWidget *tsCzynsze;
    THistoriaDzierzawy *tsHistoria;
    TDokumentyDzierzawy *tsListaDokumentow;

    // The lease rows of the holder row and the lists of the first page.
    platform::db::Query *qrDzierzawy;
    platform::db::Query *qrStrefa;
    platform::db::Query *qrRodzajDzialalnosci;
    platform::db::Query *qrStawka;
    platform::db::Query *qrStawkiVAT;
    platform::db::Query *qrJednostki;
    platform::db::QueryModel *dsDzierzawy;
    platform::ui::DBGrid *gridDzierzawy;

    // Rate panel.
    QGroupBox *pnlWyborStawki;
    QComboBox *lookupcbStrefa;
    QComboBox *cbxRokStawki;
    QComboBox *lookupcbRodzajDzialalnosci;
    QLineEdit *edtStawka;
    QGroupBox *DBRadioGroup1;
    QButtonGroup *grOkresStawki;
    QGroupBox *DBRadioGroup2;
    QButtonGroup *grJednostkaStawki;
    // The typed fee's own period and unit, made when first needed.
    QGroupBox *rgbStawkaNa = nullptr;
    QButtonGroup *grStawkaNa = nullptr;
    QGroupBox *rgbStawkaOd = nullptr;
    QButtonGroup *grStawkaOd = nullptr;

    // Data panel.
    QWidget *pnlDane;
    QLineEdit *DBEdit1; // powierzchnia
    QLabel *txtJednostka;
    QLineEdit *DBEdit2; // okres_dzierzawy
    QLabel *lblOkresDzierzawy;
    QLineEdit *DBEdit3; // oplata (typed)
    QLineEdit *DBEdit7; // computed fee
    QDateEdit *dtpOplataOd;
    QComboBox *lookupcbStawkaVAT;
    QLineEdit *edtKwotaVAT;
    QLineEdit *edtOplataBrutto;
    QLineEdit *edtKwotaNettoRok;
    QLineEdit *edtKwotaVATRok;
    QLineEdit *edtKwotaBruttoRok;
    QLineEdit *edtObecnyRok;
    QLabel *Label27;

    QCheckBox *DBCheckBox1;
    QPlainTextEdit *memoUwagi;
    QLabel *lblUwagiZnakow;
    QLineEdit *edtData1;
    QLineEdit *edtKto1;
    QComboBox *cbxObecnyRok;
    QComboBox *cbxRodzajeDzialalnosciFltr;
    QLineEdit *edtTotal;

    QPushButton *btnDefinicjeStawek;
    QPushButton *btnListaDokumentow;
    QPushButton *btnDodaj;
    QPushButton *btnUsun;
    QPushButton *btnZmien;
    QPushButton *btnAnuluj;
    QPushButton *btnZapisz;
    QPushButton *btnOK;

    void PrzygotujFormularz();
    void OdswiezDzierzawe(const QVariant &kodDoPokazania = QVariant());
    void PrzeliczOplate();
    // The message of the first check that fails, with its control focused;
    // empty when the row may be saved.
    QString SprawdzDane();
    void btnDodajClick();
    // False when nothing was saved (a check failed or the row changed meanwhile).
    bool btnZapiszClick();
    void btnUsunClick();
    void btnAnulujClick();
    void btnOKClick();
    void btnDefinicjeStawekClick();
    bool FormCloseQuery();
    // "Zmień..." / "Porzuć zmianę": a change of the shown row by document.
    void btnZmienClick();
    // Opens the page shown now and closes the history when it is left.
    void pgcCzynszeChange(int strona);
    // Abandons the change in progress: what existed before it stays.
    void PorzucZmiane();

    // The inputs of the shown row as the computation takes them.
    fees::DaneCzynszu DaneWiersza() const;
    // The values a save writes; the area, periods and fee as checked numbers.
    fees::TDzierzawaRec RekordWiersza() const;
    // The rate found for the chosen zone, activity and year (null when none).
    QVariant KodStawki() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void WypelnijJednostki();
    void WypelnijLataStawek();
    void WypelnijDzialalnosci();
    void PokazWiersz();
    void WybranoStrefe();
    void WybranoDzialalnosc();
    void PokazOkresIJednostke();
    void UstawWyliczana(bool wyliczana);
    void UstawStan(Stan stan);
    void WyczyscKwoty();
    void WejdzWEdycje();
    void ZakonczZmiane();
    void UstawUwagi();
    static void Zaznacz(QButtonGroup *grupa, int id);
    // The holder row's stored lease rows as the year's total sums them, read
    // once after the rows are read.
    const QList<fees::WierszDzierzawy> &WierszePodmiotu();

    Stan stan_ = Stan::Przegladanie;
    bool shown_ = false;
    bool wczytywanie_ = false; // controls are being set from the row
    bool otwieranie_ = false;  // the lease rows are being reread
    int ostatniDokument_ = 0;  // the newest document when the change opened
    std::optional<QList<fees::WierszDzierzawy>> wierszePodmiotu_;
};

// PokazDzierzawe: the lease dialog of the holder row kodp (parcel obiekt,
// person osoba); null unless the holder list should reread its rows.
QVariant PokazDzierzawe(QWidget *wlasciciel, int obiekt, int osoba, int kodp, bool oplataWUNaliczona,
                        bool tylkoOdczyt);
