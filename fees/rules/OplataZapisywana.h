#pragma once
// The one rounding rule of the stored annual fee, used by every writer of
// M_PODMIOT.oplata (the holder list, the parcel editor's recalculation, the
// value update) and by the amounts shown beside it, so that a fee is the
// same whichever form wrote it and the gross shown is rounded only once.

#include "platform/db/Decimal.h"

namespace fees {

using platform::db::Decimal;

// Decimal places of the stored fee (the column is numeric(14,4)).
inline constexpr int MiejscaOplaty = 4;
// Decimal places of the amounts the clerk is shown and charged: grosze.
inline constexpr int MiejscaKwoty = 2;

// The fee as it is stored: rounded once, half away from zero, to four places.
Decimal OplataDoZapisu(const Decimal &oplata);

// The gross fee shown: the stored fee with its VAT added, rounded once,
// half away from zero, to grosze (never net and VAT rounded first).
Decimal OplataBrutto(const Decimal &oplataZapisana, const Decimal &vatProcent);

// The VAT of the stored fee, rounded once to grosze.
Decimal KwotaVAT(const Decimal &oplataZapisana, const Decimal &vatProcent);

} // namespace fees
