#include "update/ModulAktualizacji.h"

#include "update/AktualizacjaMenu.h"

void ZarejestrujModulAktualizacji()
{
    ZarejestrujAkcjeAktualizacji();
}
