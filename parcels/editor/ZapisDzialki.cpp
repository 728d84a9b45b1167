#include "parcels/editor/ZapisDzialki.h"

namespace zapis_dzialki {

Decimal WartoscDlaPodmiotow(const Decimal &wartoscDzialki, int kn,
                            const std::optional<Decimal> &wartoscNieruchomosci)
{
    return kn > 0 && wartoscNieruchomosci ? *wartoscNieruchomosci : wartoscDzialki;
}

Ponownie SprawdzPonownie(const Decyzja *decyzja, const Decimal &oplata, bool pytac)
{
    // A row not asked about takes its fee as it comes now; an answer holds
    // only for the very fee it was given to.
    if (!pytac)
        return decyzja && decyzja->pytany ? Ponownie::Odmow : Ponownie::Zapisz;
    if (!decyzja || !decyzja->pytany || decyzja->oplata != oplata)
        return Ponownie::Odmow;
    return Ponownie::Zapisz;
}

} // namespace zapis_dzialki
