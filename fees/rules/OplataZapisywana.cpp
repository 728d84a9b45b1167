/*
 * Rounds a stored annual fee to four places and derives its net, VAT and gross in grosze; the two
 * getters each recompute the full set.
 */
#include "fees/rules/OplataZapisywana.h"

namespace fees {

namespace {
const Decimal Hundred(100);
}

Decimal OplataDoZapisu(const Decimal &oplata) { return oplata.rounded(MiejscaOplaty); }

KwotyRoczne KwotyOplatyRocznej(const Decimal &oplataZapisana, const Decimal &vatProcent)
{
    KwotyRoczne k;
    // For a stored fee of 12.3456 and 23% VAT: net 12.35, VAT 2.8405 rounds to 2.84, gross 15.19.
    k.netto = OplataDoZapisu(oplataZapisana).rounded(MiejscaKwoty);
    k.kwotaVAT = (k.netto * vatProcent).divided(Hundred, MiejscaKwoty);
    k.brutto = k.netto + k.kwotaVAT;
    return k;
}

Decimal OplataBrutto(const Decimal &oplataZapisana, const Decimal &vatProcent)
{
    return KwotyOplatyRocznej(oplataZapisana, vatProcent).brutto;
}

Decimal KwotaVAT(const Decimal &oplataZapisana, const Decimal &vatProcent)
{
    return KwotyOplatyRocznej(oplataZapisana, vatProcent).kwotaVAT;
}

} // namespace fees
