#pragma once
// The one rounding rule of the stored annual fee, used by every writer of
// M_PODMIOT.oplata (the holder list, the parcel editor's recalculation, the
// value update), and the rounding of its amounts to grosze, so that a fee is
// the same whichever form wrote it and whichever output shows it.

#include "platform/db/Decimal.h"

namespace fees {

using platform::db::Decimal;

// Decimal places of the stored fee (the column is numeric(14,4)).
inline constexpr int MiejscaOplaty = 4;
// Decimal places of the amounts the clerk is shown and charged: grosze.
inline constexpr int MiejscaKwoty = 2;

// The fee as it is stored: rounded once, half away from zero, to four places.
Decimal OplataDoZapisu(const Decimal &oplata);

// The amounts of an annual fee in grosze as every output shows, charges and
// adds them: the net fee rounded to the grosz, the VAT taken of that rounded
// net and rounded, the gross their sum; each rounding half away from zero.
// The server's kwoty_oplaty is the same rule, so that the holder list agrees
// with the letters and statements before a row is saved.
struct KwotyRoczne {
    Decimal netto;
    Decimal kwotaVAT;
    Decimal brutto;
};
KwotyRoczne KwotyOplatyRocznej(const Decimal &oplataZapisana, const Decimal &vatProcent);

// The gross fee of KwotyOplatyRocznej.
Decimal OplataBrutto(const Decimal &oplataZapisana, const Decimal &vatProcent);

// The VAT of KwotyOplatyRocznej.
Decimal KwotaVAT(const Decimal &oplataZapisana, const Decimal &vatProcent);

} // namespace fees
