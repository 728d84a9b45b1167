#include "parcels/ZapisDzialki.h"

namespace zapis_dzialki {

Decimal WartoscDlaPodmiotow(const Decimal &wartoscDzialki, int kn,
                            const std::optional<Decimal> &wartoscNieruchomosci)
{
    return kn > 0 && wartoscNieruchomosci ? *wartoscNieruchomosci : wartoscDzialki;
}

QVariant ZnizkaDlaPodmiotow(const QVariant &znizkaDzialki, int kn, bool nieruchomoscIstnieje)
{
    return kn > 0 && nieruchomoscIstnieje ? QVariant() : znizkaDzialki;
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

bool ListaAktualna(const std::vector<WersjaWiersza> &lista, const std::vector<WersjaWiersza> &zablokowane)
{
    std::map<int, QString> wLiscie;
    for (const WersjaWiersza &w : lista) {
        if (w.historia || w.wersja.isEmpty() || !wLiscie.emplace(w.kod, w.wersja).second)
            return false;
    }
    std::map<int, QString> wBazie;
    for (const WersjaWiersza &w : zablokowane)
        if (w.wLiscie)
            wBazie.emplace(w.kod, w.wersja);
    return wLiscie == wBazie;
}

} // namespace zapis_dzialki
