/*
 * Registers the update module's menu handlers under action names: first the update actions, then
 * the SWDE import and five windows.
 */
#include "update/ModulAktualizacji.h"

#include "app/fmMenuG.h"
#include "update/AktualizacjaMenu.h"
#include "update/fmED_zestaw.h"
#include "update/fmM_import_SWDE.h"
#include "update/fmPrzeglad_RGR.h"
#include "update/fmPrzeglad_je_obreby.h"
#include "update/fmPrzeglad_zestawienie.h"
#include "update/fmStanBazy.h"

void ZarejestrujModulAktualizacji()
{
    ZarejestrujAkcjeAktualizacji();
    ZarejestrujAkcjeMenu(QStringLiteral("ImportSWDE"), PokazImportSWDE);
    // Each lambda reads fmMenuG when the action fires, not when it is registered, and passes it as
    // the window's owner.
    ZarejestrujAkcjeMenu(QStringLiteral("Action32"), [] { PokazStatystykeRGR(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action33"), [] { PokazJednostkiObreby(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action35"), [] { PokazZapisStanuBazy(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action36"), [] { PokazZestawienia(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action37"), [] { PokazStanyBazy(fmMenuG); });
}
