#include "update/ModulAktualizacji.h"

#include "app/fmMenuG.h"
#include "update/AktualizacjaMenu.h"
#include "update/fmED_zestaw.h"
#include "update/fmM_import_SWDE.h"
#include "update/fmPrzeglad_zestawienie.h"

void ZarejestrujModulAktualizacji()
{
    ZarejestrujAkcjeAktualizacji();
    ZarejestrujAkcjeMenu(QStringLiteral("ImportSWDE"), PokazImportSWDE);
    ZarejestrujAkcjeMenu(QStringLiteral("Action35"), [] { PokazZapisStanuBazy(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action36"), [] { PokazZestawienia(fmMenuG); });
}
