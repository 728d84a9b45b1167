/*
 * Hooks the fees subsystem into the program: it installs the holder-list editor, the parcel
 * editor's instalment question, the holder list's name filter and lease opener, the main menu's
 * actions and the document generator and fee statement openers. Nothing opens here; each
 * registered lambda or function runs later, when its menu action fires or another form calls its
 * hook. The lease dialog and the name filter are set as fields of the shared FormularzePodmiotu,
 * so they are in place only after this has run.
 */
#include "fees/ModulOplat.h"

#include "app/fmMenuG.h"
#include "app/GeneratorDokumentow.h"
#include "app/Globals.h"
#include "app/WydrukOplat.h"
#include "fees/documents/fmGener_dokument_oplaty.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/instalments/OknoRatOplatyRatalne.h"
#include "fees/leases/frmDzierzawa.h"
#include "fees/leases/frmStawki.h"
#include "fees/statements/fmDruk_oplaty.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "parcels/ListaPodmiotow.h"
#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "persons/editors/frmFiltrOsob.h"

void ZarejestrujModulOplat()
{
    // Each call of the registered factory makes a new holder editor under the owner widget the
    // caller passes.
    ZarejestrujListePodmiotow([](QWidget *wlasciciel) { return new TfmED_podmiot(wlasciciel); });
    ZarejestrujOknoRatOplatyRatalne();
    fees::formularzePodmiotu().filtrNazwy = PokazFiltrOsob;
    fees::formularzePodmiotu().dokumentyObiektu = OtworzDokumentyObiektu;
    fees::formularzePodmiotu().pokazDzierzawe = PokazDzierzawe;
    // The rates are a dictionary: editable with the dictionary right only.
    ZarejestrujAkcjeMenu(QStringLiteral("ActionStawkiCzynszuDzierzawnego"),
                         [] { ShowStawki((Uprawnienia & PRAWO_SLOWNIKI) == 0); });
    // Forwards the filter condition, change code and owner unchanged, so callers elsewhere reach
    // the generator without linking this subsystem's headers.
    UstawGeneratorDokumentow([](const QString &warunek, int kodZmiany, QWidget *wlasciciel) {
        return PokazGeneratorDokumentow(warunek, kodZmiany, wlasciciel);
    });
    // From the menu the generator opens with an empty condition and change code 0, owned by the
    // main menu form.
    ZarejestrujAkcjeMenu(QStringLiteral("Action44"), [] { PokazGeneratorDokumentow(QString(), 0, fmMenuG); });
    // The fee statement, for the person browser and the parcel editor too.
    UstawWydrukOplat(PokazWydrukOplat);
    ZarejestrujAkcjeMenu(QStringLiteral("Action43"), [] {
        // The statement dialog lives on the stack: exec blocks until it closes, and it is
        // destroyed when the action returns.
        TfmDruk_oplaty okno(fmMenuG);
        okno.exec();
    });
}
