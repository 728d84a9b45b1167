/*
 * One factory slot per list kind, indexed by the enum value; a later registration replaces the
 * slot, and an empty slot makes creation return null.
 */
#include "parcels/ListaObiektu.h"

#include <array>

namespace {

std::array<FabrykaListyObiektu, 4> &fabryki()
{
    static std::array<FabrykaListyObiektu, 4> f;
    return f;
}

} // namespace

void ZarejestrujListeObiektu(RodzajListyObiektu rodzaj, FabrykaListyObiektu fabryka)
{
    fabryki()[size_t(rodzaj)] = std::move(fabryka);
}

std::unique_ptr<ListaObiektu> UtworzListeObiektu(RodzajListyObiektu rodzaj, QWidget *wlasciciel)
{
    const FabrykaListyObiektu &f = fabryki()[size_t(rodzaj)];
    return f ? f(wlasciciel) : nullptr;
}
