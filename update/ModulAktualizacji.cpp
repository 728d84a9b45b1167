#include "update/ModulAktualizacji.h"

#include "app/fmMenuG.h"
#include "update/AktualizacjaMenu.h"
#include "update/fmM_import_SWDE.h"

void ZarejestrujModulAktualizacji()
{
    ZarejestrujAkcjeAktualizacji();
    ZarejestrujAkcjeMenu(QStringLiteral("ImportSWDE"), PokazImportSWDE);
}
