#include "parcels/ModulDzialek.h"

#include "app/fmMenuG.h"
#include "parcels/fmED_ZMIANA.h"

void ZarejestrujModulDzialek()
{
    ZarejestrujAkcjeMenu(QStringLiteral("ActionZmiana"), PokazFormularzZmiany);
}
