#include "update/ModulAktualizacji.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "update/fmED_zestaw.h"
#include "update/fmImport.h"
#include "update/fmPrzeglad_zestawienie.h"

namespace {

// "Raporty": the review of the open run, read from the server when clicked
// so that a run opened or ended elsewhere is seen as it is now.
void aktRaporty()
{
    platform::db::Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select kod from IMPORT where stan <> 2 order by kod desc limit 1"));
    q.open();
    if (q.isEmpty()) {
        platform::ui::information(QStringLiteral("Brak otwartej aktualizacji."));
        return;
    }
    PokazImport(q.field(QStringLiteral("kod")).toInt());
}

} // namespace

void ZarejestrujModulAktualizacji()
{
    ZarejestrujAkcjeMenu(QStringLiteral("aktRaporty"), aktRaporty);
    ZarejestrujAkcjeMenu(QStringLiteral("Action35"), [] { PokazZapisStanuBazy(fmMenuG); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action36"), [] { PokazZestawienia(fmMenuG); });
}
