#pragma once
// The arithmetic of the fee statement, free of widgets: the query parameters
// of a fee kind, the amounts of a holder row in the chosen year (the annual
// fee, or the year's instalment split at the row's VAT rate), the year's part
// of a lease rent, and the texts of discounts and sums.

#include "fees/rules/OplataDzierzawna.h"
#include "platform/db/Decimal.h"

#include <QString>
#include <optional>

namespace fees {

using platform::db::Decimal;

// Fee kinds of the statement (the object of a cbRodzajOplat item); 2 and
// above is one kind of holding, its M_SLOWNIK kod.
inline constexpr int RodzajCzynsz = 0;
inline constexpr int RodzajWszystkie = 1;

// The parameters of the master and detail queries for a fee kind:
// kch1/kch2 choose the holders or parcels listed; wu, czd and kchpoz the rows.
struct ParametryRodzaju {
    int kch1 = 1, kch2 = 1;
    int wu = 0, czd = 0, kchpoz = -1;
    bool czynsz = false; // the lease rent's columns are printed, not the fee's
};
ParametryRodzaju ParametryRodzajuOplat(int rodzaj);

struct Kwoty {
    Decimal netto, vat, brutto;
};

// A holder row's fee for the year, in grosze: without an instalment the
// annual net fee and its VAT, each rounded; with one the instalment's gross,
// split into net and VAT at the row's VAT rate (the net rounded, the VAT the
// rest). A line, the sums of a holder and of the statement and the "SUMA"
// of the printout selection all add these rounded amounts.
Kwoty KwotyOplaty(const Decimal &kwota, const Decimal &vat, const Decimal &vatProcent,
                  const std::optional<Decimal> &rataBrutto);

// A lease row's rent for the year, split over calendar years by days; its
// VAT rounded to grosze.
Kwoty KwotyCzynszu(const WierszDzierzawy &w, int rok);

// The discount printed: whole per cent when above 0.00004, else nothing.
QString TekstZnizki(const Decimal &znizka);

} // namespace fees
