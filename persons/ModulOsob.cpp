#include "persons/ModulOsob.h"

#include "app/EdytorDokumentu.h"
#include "app/FormularzeOsob.h"
#include "app/GlobalProcedures.h"
#include "app/fmMenuG.h"
#include "persons/SzukanieDokumentu.h"
#include "persons/fmED_dokument.h"
#include "persons/fmPrzeglad_Zmiana.h"
#include "persons/fmPrzeglad_dokumenty.h"
#include "persons/fmWyb_dokument.h"

#include <QApplication>

void ZarejestrujModulOsob()
{
    ZarejestrujEdytorDokumentu([](QWidget *wlasciciel) { return new TfmED_dokument(wlasciciel); });
    wyborDokumentow().przegladaj = [](QWidget *wlasciciel, const WarunekDokumentow &warunek) {
        return PrzegladajDokumenty(wlasciciel, warunek, 1);
    };
    wyborDokumentow().filtruj = [](QWidget *wlasciciel) { return FiltrujDokumenty(wlasciciel, 1); };
    ZarejestrujAkcjeMenu(QStringLiteral("Action26"),
                         [] { FiltrujDokumenty(QApplication::activeWindow(), 0); });
    formularzePodgladu().zmiana = PokazPrzegladZmiany;
    formularzeOsob().dokumentyObiektu = OtworzDokumentyObiektu;
}
