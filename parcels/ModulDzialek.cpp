#include "parcels/ModulDzialek.h"

#include "app/fmMenuG.h"
#include "parcels/EdytorySzczegolow.h"
#include "parcels/fmED_OPR.h"
#include "parcels/fmED_ZMIANA.h"
#include "parcels/fmED_dzialka.h"
#include "parcels/fmED_dzialka_RGR.h"
#include "parcels/fmED_uwagi.h"
#include "parcels/fmED_uzbrojenie.h"

void ZarejestrujModulDzialek()
{
    ZarejestrujAkcjeMenu(QStringLiteral("ActionZmiana"), PokazFormularzZmiany);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_dzialka_RGR"), TfmED_dzialka_RGR::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_uzbrojenie"), TfmED_uzbrojenie::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_OPR"), TfmED_OPR::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_uwagi"), TfmED_uwagi::Otworz);
    ZarejestrujAkcjeMenu(QStringLiteral("Action24"), [] { PokazEdytorDzialek(false); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action30"), [] { PokazEdytorDzialek(true); });
}
