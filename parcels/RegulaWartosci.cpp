/*
 * Threshold tests on decimal amounts: changes and own values against 0.004, and a new fee against
 * twice the old.
 */
#include "parcels/RegulaWartosci.h"

namespace regula_wartosci {

namespace {
const Decimal Prog = Decimal::fromUnits(4, 3); // 0.004
}

bool WartoscZmieniona(const Decimal &stara, const Decimal &nowa) { return (stara - nowa).abs() > Prog; }

bool OplataZWartosci(const WierszPodmiotu &w)
{
    return !w.wNieruchomosci && w.oplaty && w.wyliczana && w.wartosc < Prog && !w.edytowany;
}

bool PytacORaty(const Decimal &nowa, const Decimal &stara, bool wieczyste)
{
    // Strictly more than twice: old 1000, new 2000 does not ask.
    return wieczyste && stara > Decimal() && nowa > stara * Decimal(2);
}

} // namespace regula_wartosci
