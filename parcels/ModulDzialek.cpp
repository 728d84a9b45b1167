#include "parcels/ModulDzialek.h"

#include "app/fmMenuG.h"
#include "parcels/fmED_ZMIANA.h"
#include "parcels/fmWyb_plan.h"

void ZarejestrujModulDzialek()
{
    ZarejestrujAkcjeMenu(QStringLiteral("ActionZmiana"), PokazFormularzZmiany);
    ZarejestrujAkcjeMenu(QStringLiteral("Action25"), PokazPlanZagospodarowania);
}
