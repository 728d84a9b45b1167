#pragma once
// When a saved parcel value recomputes a holder's fee, and when the clerk is
// asked about instalments: the decisions of the parcel editor's value rule,
// free of forms and of the database.

#include "platform/db/Decimal.h"

namespace regula_wartosci {

using platform::db::Decimal;

// The value changed by more than 0.004.
bool WartoscZmieniona(const Decimal &stara, const Decimal &nowa);

// What decides whether a holder row's fee follows the parcel's value.
struct WierszPodmiotu {
    bool wNieruchomosci = false; // the parcel belongs to a real estate (kn not null or 0)
    bool oplaty = false;         // the holder pays fees
    bool wyliczana = false;      // the fee is computed
    Decimal wartosc;             // the row's own value (null as 0)
    bool edytowany = false;      // the row is being edited
};

// The row pays a computed fee from the parcel's value: not for a parcel of a
// real estate, not for a row with a value of its own (0.004 or more) and not
// for a row being edited. The general-discount pass asks the same without
// the real estate (wNieruchomosci false).
bool OplataZWartosci(const WierszPodmiotu &w);

// The instalment question: a perpetual-usufruct fee whose new amount is more
// than twice a positive old one.
bool PytacORaty(const Decimal &nowa, const Decimal &stara, bool wieczyste);

} // namespace regula_wartosci
