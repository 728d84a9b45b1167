#pragma once
// What the parcel register printout computes from its rows, free of widgets:
// the areas and values a share gives, and the texts of shares, areas and the
// correspondence address.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace rap_dzialki {

using platform::db::Decimal;

// A numeric column's value as a decimal; null or unreadable gives 0.
Decimal Liczba(const QVariant &v);

// Area and value of one share of a parcel. A share of 1e-7 or less gives
// neither; a value of 1e-7 or less gives no value.
struct CzescDzialki {
    std::optional<Decimal> pow;     // share × area, to the parcel's decimals
    std::optional<Decimal> wartosc; // share × value, to the grosz
};
CzescDzialki Czesc(const Decimal &udzial, const Decimal &pow, int dokl, const Decimal &wartosc);

// The three shares of the printout: ownership of the owner (WL), perpetual
// usufruct (WU) and ownership less usufruct (WL_WU).
struct UdzialyDzialki {
    CzescDzialki wl, wu, wl_wu;
};
UdzialyDzialki Udzialy(const Decimal &wl, const Decimal &wu, const Decimal &wl_wu, const Decimal &pow, int dokl,
                       const Decimal &wartosc);

// A share as a short decimal: "0,5", "0,25", "1"; no share gives "".
QString TekstUdzialu(const Decimal &udzial);
// An area with the parcel's decimals: "0,1200"; an empty optional gives "".
QString TekstPowierzchni(const std::optional<Decimal> &pow, int dokl);
// An amount with two decimals: "5000,00"; an empty optional gives "".
QString TekstKwoty(const std::optional<Decimal> &kwota);
// A holder's share "ul/um", or "1/1" unless both are above 0.
QString UdzialPodmiotu(const QVariant &ul, const QVariant &um);
// "przed nazwa nrd, kod_p miejscowość", the flat after "/" when there is one.
QString AdresKorespondencyjny(const QString &przed, const QString &ulica, const QString &nrd, const QVariant &nrl,
                              const QString &kodP, const QString &miejscowosc);
// The full identifier of a parcel: "abcdef_g.oooo.numer", the TERYT as a
// seven-digit code (a leading zero lost in storage put back), the precinct
// number left-padded with "0" to four characters.
QString IdentyfikatorDzialki(const QString &teryt, const QString &numerObrebu, const QString &dzialka);
// The use-plan year typed: 0 (every year) for an empty text; nothing for a
// text that is not a whole number.
std::optional<int> RokPlanu(const QString &tekst);

} // namespace rap_dzialki
