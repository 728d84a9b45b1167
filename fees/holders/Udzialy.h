#pragma once
// Share sums of a holder list and their summary text for the status bar.
// Shares are summed as exact fractions, so that three holders of 1/3 make
// exactly 1 and the differences shown are not off by a rounding residue.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <optional>

namespace fees {

using platform::db::Decimal;

// A share as a reduced fraction with a positive denominator.
class Udzial {
public:
    Udzial() = default;
    // ul/um; a zero part counts as 1, as the holder list reads shares.
    static Udzial zUdzialu(long long ul, long long um);

    long long licznik() const { return licznik_; }
    long long mianownik() const { return mianownik_; }

    friend Udzial operator+(const Udzial &a, const Udzial &b);
    friend Udzial operator-(const Udzial &a, const Udzial &b);
    friend bool operator==(const Udzial &a, const Udzial &b) = default;

    // The value rounded half away from zero to `places` decimals.
    Decimal wartosc(int places) const;
    // Whether the share is above `units` x 10^-places (e.g. 1, 7 for 1e-7).
    bool powyzej(long long units, int places) const;

private:
    Udzial(long long licznik, long long mianownik);
    long long licznik_ = 0;
    long long mianownik_ = 1;
};

// Kinds of holding by the code of their dictionary entry (`odliczac`), so
// that a municipality's own wording of an entry changes nothing.
inline constexpr int KchWlasnosc = 2;  // ownership: the others are subtracted from it
inline constexpr int KchWieczyste = 1; // perpetual usufruct: subtracted

// The share sums kept by the holder list.
struct SumyUdzialow {
    Udzial SumaUG;  // ownership of the municipality (person kind `kodSIT` 4)
    Udzial SumaSP;  // ownership of the State Treasury (`kodSIT` 3)
    Udzial SumaPOW; // ownership of the county (`kodSIT` 36)
    Udzial SumaWU;  // perpetual usufruct
};

// What PrzeliczUdzialy reads of one row of the holder list.
struct WierszUdzialu {
    int skad = 0;             // 0 current table, 1 history version
    std::optional<int> kz;    // the change that closed the row; none when open
    long long ul = 0;
    long long um = 0;
    int odliczac = 0;         // `odliczac` of the kind of holding (KchWlasnosc, KchWieczyste)
    int rodzajSIT = 0;        // `kodSIT` of the person kind
};

// The four sums over the rows that are in force: current rows not closed
// (`kz` Null or 0). History versions never count.
SumyUdzialow PrzeliczUdzialy(const QList<WierszUdzialu> &wiersze);

// Why a holder row's share ul/um or discount (per cent) cannot be stored,
// in Polish; empty when they can. A discount is 0 to 100; no part of a share
// is negative, a numerator needs a denominator and a denominator a numerator,
// and a share is at most the whole (0/0 is the whole, as the list reads it).
// The database checks the same (m_podmiot_znizka, m_podmiot_udzial,
// m_podmiot_licznik).
QString BladUdzialuLubZnizki(long long ul, long long um, const std::optional<Decimal> &znizka);

// The summary text ("SP:0,500000  WU:1,000000  UG-UW:-0,500000"); UG and WU
// receive the municipality's and the usufruct sums. `separator` is the
// decimal separator of the text.
QString OpisUdzialow(const SumyUdzialow &sumy, Udzial &UG, Udzial &WU, QChar separator = u',');

} // namespace fees
