#include "fees/statements/KwotyWykazu.h"

#include "fees/rules/OplataZapisywana.h"

namespace fees {

ParametryRodzaju ParametryRodzajuOplat(int rodzaj)
{
    ParametryRodzaju p;
    if (rodzaj == RodzajCzynsz) {
        p.czynsz = true;
    } else if (rodzaj == RodzajWszystkie) {
        p.wu = 1;
    } else {
        p.kch1 = p.kch2 = p.kchpoz = rodzaj;
        p.czd = 1;
    }
    return p;
}

Kwoty KwotyOplaty(const Decimal &kwota, const Decimal &vat, const Decimal &vatProcent,
                  const std::optional<Decimal> &rataBrutto)
{
    if (!rataBrutto) {
        // The line's fee in grosze, as it prints and as every sum adds it.
        const Decimal netto = kwota.rounded(MiejscaKwoty);
        const Decimal podatek = vat.rounded(MiejscaKwoty);
        return {netto, podatek, netto + podatek};
    }
    const Decimal brutto = *rataBrutto;
    const Decimal netto = (brutto * Decimal(100)).divided(Decimal(100) + vatProcent, MiejscaKwoty);
    return {netto, brutto - netto, brutto};
}

Kwoty KwotyCzynszu(const WierszDzierzawy &w, int rok)
{
    // The year's VAT in grosze, so that the printed lines add up to the sums.
    Kwoty k;
    k.netto = CzynszRoku(w, rok, k.vat);
    k.vat = k.vat.rounded(MiejscaKwoty);
    k.brutto = k.netto + k.vat;
    return k;
}

QString TekstZnizki(const Decimal &znizka)
{
    return znizka > Decimal::fromUnits(4, 5) ? znizka.toPolishString(0) : QString();
}

} // namespace fees
