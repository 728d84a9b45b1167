#pragma once
// What the person browser computes of its rows and shows in its status bar,
// without widgets: a holder's share of a parcel, the stock-share figures of
// a parcel, the sums of the lists, the caption of the land-use statement.
// Areas and values are exact decimals; a text figure is "fixed, trimmed",
// with the Polish decimal comma.

#include "platform/db/Decimal.h"

#include <QString>

namespace persons {

using platform::db::Decimal;

// A number with the given decimals, as the status bar shows it.
QString Liczba(const Decimal &d, int miejsca);
// The exact number of a numeric column's text; 0 for null or empty.
Decimal LiczbaKolumny(const QString &tekst);

// A holder's share: ul/um when both are above 0, else the whole parcel.
struct UdzialPosiadacza {
    Decimal czynnik;
    QString tekst; // "1/2", "1/1"
};
UdzialPosiadacza Udzial(int ul, int um);

// One row of the parcel list: the area with 4 decimals and the share's area
// and value (the value only when the parcel has one above 0).
struct WierszDzialki {
    Decimal powUdzial;
    Decimal wartoscUdzial;
    bool maWartosc = false;
};
WierszDzialki WyliczDzialke(const Decimal &pow, const Decimal &wartosc, const UdzialPosiadacza &u);

// The sums of "Działki": the parcels of the key once each (area, value)
// and the holders' shares of them.
struct SumyDzialek {
    Decimal pow, powUdzial, wartosc, wartoscUdzial;
};
QString OpisSumDzialek(const SumyDzialek &s);

// One row of the stock-share statement: the owner's area, the usufruct's,
// their difference, and the three values, each figure as shown (areas with
// the parcel's decimals, values with 2); a figure not computed is 0 and not
// shown.
struct WierszUdzialow {
    Decimal powWl, powWu, powWlWu, wartWl, wartWu, wartWlWu;
    bool jestPowWl = false, jestPowWu = false, jestPowWlWu = false;
    bool jestWartWl = false, jestWartWu = false, jestWartWlWu = false;
};
WierszUdzialow WyliczUdzialy(const Decimal &pow, int dokl, const Decimal &wartosc, const Decimal &uWlGm,
                             const Decimal &uWu, const Decimal &uWlWuGm);
QString OpisSumUdzialow(const WierszUdzialow &sumy);

// The caption of the land-use statement: for one person or the chosen ones,
// then the area: the whole base, a unit, or a unit's precinct.
QString TytulRGR(bool jednaOsoba, const QString &nazwaOsoby, const QString &jednostka,
                 const QString &obreb);
// The land-use statement's sums line.
QString OpisSumRGR(const Decimal &pow, const Decimal &wartosc);

} // namespace persons
