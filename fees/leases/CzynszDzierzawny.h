#pragma once
// The amounts the lease dialog shows for one lease row, from the row's inputs
// alone: the computed net fee (periods x area x rate), the VAT and gross of
// the whole period, the split over calendar years and the end of the charged
// period; and the check of a leased area against the parcel's area.

#include "fees/rules/StawkaVAT.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fees {

using platform::db::Decimal;

struct DaneCzynszu {
    bool wyliczana = true;
    std::optional<int> okres;             // okres_dzierzawy: number of periods
    std::optional<Decimal> powierzchnia;  // in the rate's unit
    std::optional<Decimal> stawka;        // the rate's value (computed row)
    std::optional<Decimal> oplata;        // typed net fee of the whole period
    int rodzajOkresu = 0;                 // the split's period kind 0..3
    QString procentVAT;                   // dictionary text; empty for "(brak)"
    QDate oplataOd;
};

struct WynikCzynszu {
    Decimal oplataWyliczona; // periods x area x rate, 4 decimals (0 when incomplete)
    bool zaDuza = false;     // the product passes what a number holds (then 0)
    Decimal netto;           // the net the amounts are of
    Decimal procentVAT;
    Decimal kwotaVAT;        // of the whole period, 2 decimals
    Decimal brutto;          // of the whole period, 2 decimals
    int rok = 0;             // the year shown: that of the start
    Decimal nettoRoku, vatRoku, bruttoRoku;
    int rokOd = 0, rokDo = 0; // years of the lease; 0 without a split
    QDate dataDo;             // last day charged; invalid when unknown
};

WynikCzynszu PrzeliczCzynsz(const DaneCzynszu &dane);

// "dzień/dni" and the others, for a split period kind 0..3.
QString OpisOkresu(int rodzajOkresu);

// The parcel's area (hectares rounded to `dokl` decimals; null counts as 0)
// in the unit of abbreviation `skrot` ("m2", "ha", "ar", letter case
// ignored); no value for another unit, which is not checked.
std::optional<Decimal> PowierzchniaDzialki(const std::optional<Decimal> &powHa, int dokl,
                                           const QString &skrot);

// Empty when the leased area fits the parcel (or the unit is unknown), else
// the message naming the parcel's area in that unit.
QString SprawdzPowierzchnie(const Decimal &dzierzawiona, const std::optional<Decimal> &powHa,
                            int dokl, const QString &skrot);

} // namespace fees
