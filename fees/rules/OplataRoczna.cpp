#include "OplataRoczna.h"

namespace fees {

namespace {

const Decimal Hundred(100);

// Values below this are no value of the row's own.
Decimal minimalnaWartosc() { return Decimal::fromUnits(4, 3); }

} // namespace

FeeResult OplataRoczna(const FeeInputs &in)
{
    FeeResult r;
    if (!in.oplaty)
        return r;

    Decimal value = in.wartosc < minimalnaWartosc() ? in.WartoscDomyslna : in.wartosc;
    if (in.wartoscNadpisana > Decimal(0))
        value = in.wartoscNadpisana;
    const Decimal ul(in.ul == 0 ? 1 : in.ul);
    const Decimal um(in.um == 0 ? 1 : in.um);

    // The fee before the discount as a fraction, so that the share's division
    // and the discount's percent are rounded only once, at the end.
    Decimal numerator = in.oplata;
    Decimal denominator(1);
    if (in.wyliczana) {
        numerator = in.stawkaProcent * ul * value;
        denominator = Hundred * um;
    }

    const Decimal discount = in.ZnizkaGeneralna > Decimal(0) ? in.ZnizkaGeneralna : in.znizka;
    if (discount > minimalnaWartosc()) {
        r.kwotaBonifikaty = (numerator * discount).divided(denominator * Hundred, MiejscaOplaty);
        r.oplata = (numerator * (Hundred - discount)).divided(denominator * Hundred, MiejscaOplaty);
    } else {
        r.kwotaBonifikaty = Decimal::fromUnits(0, MiejscaOplaty);
        r.oplata = numerator.divided(denominator, MiejscaOplaty);
    }
    r.kwotaVAT = KwotaVAT(r.oplata, in.vatProcent);
    r.oplataBrutto = OplataBrutto(r.oplata, in.vatProcent);
    return r;
}

bool moreThanDoubles(const Decimal &newFee, const Decimal &oldFee)
{
    return oldFee > Decimal(0) && newFee > oldFee * Decimal(2);
}

} // namespace fees
