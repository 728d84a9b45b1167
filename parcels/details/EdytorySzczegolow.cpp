/*
 * Keeps a name-keyed table of detail-editor openers. Registration stores or replaces an opener.
 * Opening looks it up and calls it, and listing returns the names in the map's sorted order.
 */
#include "parcels/details/EdytorySzczegolow.h"

#include <map>

namespace {

std::map<QString, OtwieraczSzczegolow> &rejestr()
{
    // A function-local static is built on its first call, so registrations made while the program
    // starts find the map ready, whichever file registers first.
    static std::map<QString, OtwieraczSzczegolow> r;
    return r;
}

} // namespace

void ZarejestrujEdytorSzczegolow(const QString &nazwa, OtwieraczSzczegolow otwieracz)
{
    // Registering a name again replaces the earlier opener.
    rejestr()[nazwa] = std::move(otwieracz);
}

QWidget *OtworzEdytorSzczegolow(const QString &nazwa, int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    const auto it = rejestr().find(nazwa);
    // An unknown name and a registered but empty function both give null.
    if (it == rejestr().end() || !it->second)
        return nullptr;
    return it->second(kodDzialki, tylkoOdczyt, wlasciciel);
}

QStringList EdytorySzczegolow()
{
    QStringList nazwy;
    for (const auto &[nazwa, otwieracz] : rejestr())
        nazwy << nazwa;
    return nazwy;
}
