#include "fees/rules/OplataZapisywana.h"

namespace fees {

namespace {
const Decimal Hundred(100);
}

Decimal OplataDoZapisu(const Decimal &oplata) { return oplata.rounded(MiejscaOplaty); }

Decimal OplataBrutto(const Decimal &oplataZapisana, const Decimal &vatProcent)
{
    return (OplataDoZapisu(oplataZapisana) * (Hundred + vatProcent)).divided(Hundred, MiejscaKwoty);
}

Decimal KwotaVAT(const Decimal &oplataZapisana, const Decimal &vatProcent)
{
    return (OplataDoZapisu(oplataZapisana) * vatProcent).divided(Hundred, MiejscaKwoty);
}

} // namespace fees
