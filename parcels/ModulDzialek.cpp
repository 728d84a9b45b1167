#include "parcels/ModulDzialek.h"

#include "app/fmMenuG.h"
#include "parcels/fmED_ZMIANA.h"
#include "parcels/fmED_dzialka.h"

void ZarejestrujModulDzialek()
{
    ZarejestrujAkcjeMenu(QStringLiteral("ActionZmiana"), PokazFormularzZmiany);
    ZarejestrujAkcjeMenu(QStringLiteral("Action24"), [] { PokazEdytorDzialek(false); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action30"), [] { PokazEdytorDzialek(true); });
}
