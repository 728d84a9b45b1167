/*
 * Holds the installed fee statement in one function-local static that UstawWydrukOplat replaces.
 */
#include "app/WydrukOplat.h"

namespace {
PokazWydrukuOplat &wydruk()
{
    static PokazWydrukuOplat w;
    return w;
}
} // namespace

void UstawWydrukOplat(PokazWydrukuOplat pokaz) { wydruk() = std::move(pokaz); }

const PokazWydrukuOplat &WydrukOplat() { return wydruk(); }
