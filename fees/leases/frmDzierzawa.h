#pragma once
// The lease dialog "Dzierżawa - naliczanie czynszu dzierżawnego" of one
// holder row: lists, adds, changes and deletes its lease rows (M_DZIERZAWA),
// computed from a zone rate or typed, with VAT and the split over calendar
// years, and records on the holder row which lease row is its own.
//
// Beside it: the pages "Historia" and "Dokumenty", the controls and their
// layout (UkladDzierzawy), the amounts shown (KwotyDzierzawy), the row's
// checks and record (RekordDzierzawy), its writes (ZapisDzierzawy), the
// dictionaries (SlownikiDzierzawy) and the statements. A stored rent changes only by document, as a register change
// of its own.

#include "fees/leases/CzynszDzierzawny.h"
#include "fees/leases/KwotyDzierzawy.h"
#include "fees/leases/RekordDzierzawy.h"
#include "fees/leases/SlownikiDzierzawy.h"
#include "fees/leases/StawkiDzierzawy.h"
#include "fees/leases/UkladDzierzawy.h"
#include "fees/leases/ZapisDzierzawy.h"
#include "fees/rules/OplataDzierzawna.h"

#include <QDialog>
#include <QList>
#include <QVariant>
#include <optional>
#include <utility>

class QButtonGroup;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

// The dialog's unit state, alive between two openings.
inline int DzierzawaKodDzialki = 0;
inline int DzierzawaKodOsoby = 0;
inline bool DzierzawaOplataWUNaliczona = false;
inline bool DzierzawaZmianaWToku = false;
inline int DzierzawaKodDokumentu = 0;

class TfrmDzierzawa : public QDialog, public UkladDzierzawy {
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

    // The lease rows of the holder row.
    platform::db::Query *qrDzierzawy;
    platform::db::QueryModel *dsDzierzawy;

    void PrzygotujFormularz();
    void OdswiezDzierzawe(const QVariant &kodDoPokazania = QVariant());
    void PrzeliczOplate();
    // The message of the first check that fails, with its control focused;
    // empty when the row may be saved.
    QString SprawdzDane();
    // A number left in edit e that the register cannot take is refused as
    // the clerk leaves it (a save would be refused the same).
    void SprawdzPole(QLineEdit *e);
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
    // What the clerk typed and chose for the shown row.
    fees::WejscieDzierzawy Wejscie() const;
    // The rate found for the chosen zone, activity and year (null when none).
    QVariant KodStawki() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The rows read anew, kodDoPokazania shown, or with wlasna the lease row
    // that the holder row records.
    void OdswiezDzierzawe(const QVariant &kodDoPokazania, bool wlasna);
    // :dzialka, :osoba and :kodp of the holder row shown.
    void ParametryPodmiotu(platform::db::Query &q) const;
    void WczytajSlowniki();
    fees::PodmiotDzierzawy Podmiot() const;
    void WypelnijStawkiVAT();
    void WypelnijLataStawek();
    void WypelnijDzialalnosci();
    void PokazWiersz();
    void WybranoStrefe();
    void WybranoDzialalnosc();
    void PokazOkresIJednostke();
    void UstawWyliczana(bool wyliczana);
    void UstawStan(Stan stan);
    void WejdzWEdycje();
    void ZakonczZmiane();
    // The holder row's stored lease rows as the year's total sums them, read
    // once after the rows are read.
    const QList<fees::WierszDzierzawy> &WierszePodmiotu();

    Stan stan_ = Stan::Przegladanie;
    bool shown_ = false;
    bool wczytywanie_ = false; // controls are being set from the row
    bool otwieranie_ = false;  // the lease rows are being reread
    bool sprawdzanie_ = false; // an edit's refusal is shown
    int ostatniDokument_ = 0;  // the newest document when the change opened
    std::optional<QList<fees::WierszDzierzawy>> wierszePodmiotu_;
    // The rates of every zone, read with the zones; the lists of the rate
    // panel and the rate shown come from them.
    fees::StawkiDzierzawy stawki_;
    bool stawkiSwieze_ = false;  // read just now: the next rereading of the rows keeps them
    int strefaDzialalnosci_ = 0; // the zone whose activities are listed (0: none)
    std::optional<fees::StawkaCzynszu> stawka_;
    // The units, VAT rates and the activities of the holder row's leases.
    fees::SlownikiDzierzawy slowniki_;
};

// PokazDzierzawe: the lease dialog of the holder row kodp (parcel obiekt,
// person osoba); null unless the holder list should reread its rows.
QVariant PokazDzierzawe(QWidget *wlasciciel, int obiekt, int osoba, int kodp, bool oplataWUNaliczona,
                        bool tylkoOdczyt);
