/*
 * Keeps the one installed instalment-dialog factory; creation returns null until one is
 * registered, and a later one replaces it.
 */
#include "parcels/OknoRatDzialki.h"

namespace {

FabrykaOknaRatDzialki &fabryka()
{
    static FabrykaOknaRatDzialki f;
    return f;
}

} // namespace

void ZarejestrujOknoRatDzialki(FabrykaOknaRatDzialki f) { fabryka() = std::move(f); }

std::unique_ptr<OknoRatDzialki> UtworzOknoRatDzialki(QWidget *wlasciciel)
{
    return fabryka() ? fabryka()(wlasciciel) : nullptr;
}
