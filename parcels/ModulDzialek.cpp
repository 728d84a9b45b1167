/*
 * Installs the parcels part of the program in the shared registries: menu actions by their action
 * names, detail editors by their form names, the real-estate editor's valuation hook, the data
 * configurator dialog, and the opener that a register change's form uses for the parcel editor.
 * Each entry is a callable stored for later use, so nothing opens while this runs.
 */
#include "parcels/ModulDzialek.h"

#include "app/fmMenuG.h"
#include "parcels/details/EdytorySzczegolow.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_Miasto.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/changes/fmED_ZMIANA.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/plan/fmWyb_plan.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/estates/fmED_nieruchomosc.h"
#include "parcels/excluded/DataConfigDlg.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "parcels/excluded/frmRejestrRIO.h"
#include "platform/db/ObjectKinds.h"

void ZarejestrujModulDzialek()
{
    ZarejestrujAkcjeMenu(QStringLiteral("ActionZmiana"), PokazFormularzZmiany);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_dzialka_RGR"), TfmED_dzialka_RGR::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_uzbrojenie"), TfmED_uzbrojenie::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_OPR"), TfmED_OPR::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_uwagi"), TfmED_uwagi::Otworz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_Wycena"), TfmED_Wycena::Otworz);
    ZarejestrujAkcjeMenu(QStringLiteral("Action25"), PokazPlanZagospodarowania);
    ZarejestrujAkcjeMenu(QStringLiteral("Action6"), TfmED_Miasto::Pokaz);
    ZarejestrujEdytorSzczegolow(QStringLiteral("TfmED_ADRES"), TfmED_ADRES::Otworz);
    // The real-estate editor's valuation button gets a modal TfmED_Wycena set to the real-estate
    // kind; it is built on the stack and lives only until exec returns.
    TfmED_nieruchomosc::PokazWyceny = [](int kod, const QString &tytul, bool tylkoOdczyt, QWidget *wlasciciel) {
        TfmED_Wycena wyceny(wlasciciel);
        wyceny.RodzajObiektu = platform::db::kRodzajNieruchomosc;
        wyceny.Obiekt = kod;
        wyceny.Tytul = tytul;
        wyceny.TylkoOdczyt = tylkoOdczyt;
        wyceny.exec();
    };
    // Both actions open the same parcel editor and differ only in the flag passed to
    // PokazEdytorDzialek.
    ZarejestrujAkcjeMenu(QStringLiteral("Action24"), [] { PokazEdytorDzialek(false); });
    ZarejestrujAkcjeMenu(QStringLiteral("Action30"), [] { PokazEdytorDzialek(true); });
    ZarejestrujAkcjeMenu(QStringLiteral("RapDzialkiWylaczoneGrupyRej"), RapDzialkiWylaczoneGrupyRej);
    ZarejestrujDialogKonfiguratora(PokazKonfiguratorDanych);
    // The lambda drops whatever ShowRejestrRIO returns, so the action has the no-argument form the
    // registry takes.
    ZarejestrujAkcjeMenu(QStringLiteral("actionRejestrRIO"), [] { ShowRejestrRIO(); });
    // Inside a register change, from its form.
    OtwieraczEdytoraDzialek() = [](QWidget *wlasciciel) { PokazEdytorDzialek(false, wlasciciel); };
}
