#pragma once
// The split of one lease's net rent over the calendar years its period
// touches, in proportion to days, with each year's VAT; and the gross rent of
// a holder row for one year over its lease rows.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QMap>

namespace fees {

using platform::db::Decimal;

// Period kinds of the split.
enum RodzajOkresu : int { OkresDzien = 0, OkresMiesiac = 1, OkresRok = 2, OkresKwartal = 3 };

// A rate's period kind (1 day, 2 month, 3 year, 4 quarter) as the split's kind;
// any other value is days.
int RodzajOkresuOplaty(int rodzaj);

class TOplataDzierzawna {
public:
    // `Ilosc` periods of kind `RodzajOkresu` (0..3) from `DataOd`, `Netto`
    // for the whole lease; splits once.
    TOplataDzierzawna(int Ilosc, int RodzajOkresu, const Decimal &Netto, const QDate &DataOd);

    // The VAT amount of the whole lease, or the VAT percent; each splits again.
    void UstawKwoteVAT(const Decimal &kwota);
    void UstawStawkeVAT(const Decimal &procent);

    // The year's net and VAT; 0 for a year outside the lease.
    Decimal NettoRoku(int rok) const;
    Decimal VATRoku(int rok) const;

    QDate DataOd() const { return DataOd_; }
    // The last day of the lease (it ends at the end of that day); invalid
    // when the period is unknown or empty.
    QDate DataDo() const { return DataDo_; }
    const Decimal &Netto() const { return Netto_; }
    int Ilosc() const { return Ilosc_; }
    int RodzajOkresu() const { return RodzajOkresu_; }
    // Days of the lease that carry rent: whole days, less one for each leap
    // year of a lease of several years.
    int LiczbaDni() const { return LiczbaDni_; }
    int RokOd() const { return RokOd_; }
    int RokDo() const { return RokDo_; }
    int LiczbaLat() const { return int(NettoLat_.size()); }
    // Sums of the last split before the last year takes the remainder.
    const Decimal &SumaNetto() const { return SumaNetto_; }
    const Decimal &SumaVAT() const { return SumaVAT_; }
    int SumaDni() const { return SumaDni_; }
    const Decimal &KwotaVAT() const { return KwotaVAT_; }
    const Decimal &StawkaVAT() const { return StawkaVAT_; }
    bool PierwszyPodzial() const { return PierwszyPodzial_; }
    // Net and VAT by year, in order of years.
    const QMap<int, Decimal> &NettoLat() const { return NettoLat_; }
    const QMap<int, Decimal> &VATLat() const { return VATLat_; }

    // Rent per day, rounded to four decimals; 0 for an empty period.
    Decimal DzienneNetto() const;
    Decimal DziennyVAT() const;

    // Copied from the lease row by callers; the split does not read it.
    bool Wyliczana = true;

private:
    void Przelicz();
    void PrzeliczVAT();
    Decimal SumaNettoPoprzednichLat() const;
    bool liczRokBezDniaPrzestepnego(int rok) const;

    QDate DataOd_;
    QDate DataDo_;
    Decimal Netto_;
    int Ilosc_ = 0;
    int RodzajOkresu_ = 0;
    int LiczbaDni_ = 0;
    int RokOd_ = 0;
    int RokDo_ = 0;
    Decimal SumaNetto_;
    Decimal SumaVAT_;
    int SumaDni_ = 0;
    Decimal KwotaVAT_;
    Decimal StawkaVAT_;
    bool PierwszyPodzial_ = true;
    QMap<int, Decimal> NettoLat_;
    QMap<int, Decimal> VATLat_;
};

// What OplataDzierzawnaBrutto reads of one lease row of a holder row.
struct WierszDzierzawy {
    int okres_dzierzawy = 0;   // number of periods
    int rodzaj_okresu = 0;     // the rate's period kind 1..4, else the row's own
    Decimal netto;             // `oplata`: net rent of the whole lease
    QDate oplata_od;           // start of the lease
    bool wyliczana = true;
    Decimal vat_procent;       // 0 without a VAT rate
};

// The net rent of one lease row for `rok` (0 outside the lease); `vat`
// receives its VAT.
Decimal CzynszRoku(const WierszDzierzawy &w, int rok, Decimal &vat);

// The gross rent of a holder row for `rok` over its lease rows; `vat`
// receives the VAT part. No rows give 0 and 0.
Decimal OplataDzierzawnaBrutto(int rok, const QList<WierszDzierzawy> &wiersze, Decimal &vat);

} // namespace fees
