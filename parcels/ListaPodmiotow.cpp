/*
 * Holds the one installed holder-list factory and the editor's shared instance pointer;
 * PokazListePodmiotow builds a list through that factory, sets its object, read-only mode and
 * change parameter, and runs it modally.
 */
#include "parcels/ListaPodmiotow.h"

#include "app/Globals.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"

#include <memory>

ListaPodmiotow *fmED_podmiot = nullptr;

namespace {

FabrykaListyPodmiotow &fabryka()
{
    static FabrykaListyPodmiotow f;
    return f;
}

} // namespace

void ZarejestrujListePodmiotow(FabrykaListyPodmiotow f) { fabryka() = std::move(f); }

ListaPodmiotow *UtworzListePodmiotow(QWidget *wlasciciel)
{
    return fabryka() ? fabryka()(wlasciciel) : nullptr;
}

bool PokazListePodmiotow(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    // The unique_ptr takes ownership of the raw pointer the factory returns, so the list is
    // deleted as soon as exec returns.
    std::unique_ptr<ListaPodmiotow> lista(UtworzListePodmiotow(wlasciciel));
    if (!lista)
        return false;
    lista->RodzajObiektu = platform::db::kRodzajDzialka;
    lista->Obiekt = kodDzialki;
    lista->TylkoOdczyt = tylkoOdczyt;
    lista->QP->setParam(QStringLiteral("kz"), KodZmiany);
    lista->exec();
    return true;
}
