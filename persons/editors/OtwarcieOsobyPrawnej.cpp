/*
 * Holds the installed legal-person opener in a function-local static and forwards each call to it,
 * clearing WybranyKod first.
 */
#include "persons/editors/OtwarcieOsobyPrawnej.h"

#include "app/Globals.h"

namespace {

OtwarcieOsobyPrawnej &otwarcie()
{
    static OtwarcieOsobyPrawnej o;
    return o;
}

} // namespace

void UstawOtwarcieOsobyPrawnej(OtwarcieOsobyPrawnej o) { otwarcie() = std::move(o); }

int OtworzOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel)
{
    WybranyKod = 0;
    return otwarcie() ? otwarcie()(kod, podmiotGrupowy, tytul, wlasciciel) : 0;
}
