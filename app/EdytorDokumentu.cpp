/*
 * Keeps the one installed editor factory in a function-local static. Registering replaces it, and
 * creating returns null while none is set.
 */
#include "app/EdytorDokumentu.h"

namespace {

FabrykaEdytoraDokumentu &fabryka()
{
    static FabrykaEdytoraDokumentu f;
    return f;
}

} // namespace

void ZarejestrujEdytorDokumentu(FabrykaEdytoraDokumentu f) { fabryka() = std::move(f); }

EdytorDokumentu *UtworzEdytorDokumentu(QWidget *wlasciciel)
{
    return fabryka() ? fabryka()(wlasciciel) : nullptr;
}

bool JestEdytorDokumentu() { return bool(fabryka()); }
