#include "fees/ModulOplat.h"

#include "fees/FormularzePodmiotu.h"
#include "fees/OknoRatOplatyRatalne.h"
#include "fees/fmED_podmiot.h"
#include "parcels/ListaPodmiotow.h"
#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "persons/editors/frmFiltrOsob.h"

void ZarejestrujModulOplat()
{
    ZarejestrujListePodmiotow([](QWidget *wlasciciel) { return new TfmED_podmiot(wlasciciel); });
    ZarejestrujOknoRatOplatyRatalne();
    fees::formularzePodmiotu().filtrNazwy = PokazFiltrOsob;
    fees::formularzePodmiotu().dokumentyObiektu = OtworzDokumentyObiektu;
}
