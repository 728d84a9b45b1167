/*
 * Hooks the persons module into the application. Each call hands a factory or a handler to a
 * registry of the app or of another module, so code outside this module can open the document
 * editor, the person editors, the marriage, group and change views, the document browser and
 * filter, the SlownikUnik form, and an object's document and record lists without including them.
 * These hooks stay unset until ZarejestrujModulOsob has run. Every lambda here captures nothing;
 * each opens its window over the owner it is given, and menu actions open over the active window.
 */
#include "persons/ModulOsob.h"

#include "app/EdytorDokumentu.h"
#include "app/GlobalProcedures.h"
#include "app/fmMenuG.h"
#include "persons/browser/fmPrzeglad_osoby.h"
#include "persons/documents/ListaDokumentowObiektu.h"
#include "persons/documents/SzukanieDokumentu.h"
#include "persons/editors/fmED_MALZ.h"
#include "persons/editors/fmED_OSOBAF.h"
#include "persons/editors/fmED_OSOBAP.h"
#include "persons/documents/fmED_dokument.h"
#include "persons/fmPrzeglad_Zmiana.h"
#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "persons/editors/OtwarcieOsobyPrawnej.h"
#include "persons/editors/fmSklad_grupy.h"
#include "persons/records/ListaRekordowObiektu.h"
#include "persons/documents/fmWyb_dokument.h"
#include "persons/unique/SlownikUnikForm.h"
#include "parcels/filter/fmFILTR_dzialka.h"

#include <QApplication>

void ZarejestrujModulOsob()
{
    ZarejestrujEdytorDokumentu([](QWidget *wlasciciel) { return new TfmED_dokument(wlasciciel); });
    edytoryOsob().osobaFizyczna = [](int kod) { EdytujOsobeFizyczna(kod); };
    UstawOtwarcieOsobyPrawnej([](int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel) {
        return EdytujOsobePrawna(kod, podmiotGrupowy, tytul, wlasciciel);
    });
    formularzePodgladu().malzenstwo
        = [](int kod, QWidget *wlasciciel) { PokazMalzenstwoWidok(kod, wlasciciel); };
    formularzePodgladu().skladGrupy = [](int kod) { PokazSkladGrupyWidok(kod); };
    // Picking documents from another module passes 1 as the last argument, as the filtering hook
    // below does; the menu action "Action26" passes 0 instead.
    wyborDokumentow().przegladaj = [](QWidget *wlasciciel, const WarunekDokumentow &warunek) {
        return PrzegladajDokumenty(wlasciciel, warunek, 1);
    };
    wyborDokumentow().filtruj = [](QWidget *wlasciciel) { return FiltrujDokumenty(wlasciciel, 1); };
    ZarejestrujAkcjeMenu(QStringLiteral("Action26"),
                         [] { FiltrujDokumenty(QApplication::activeWindow(), 0); });
    formularzePodgladu().zmiana = PokazPrzegladZmiany;
    ZarejestrujAkcjeMenu(QStringLiteral("SlownikUnikAction"),
                         [] { ShowSlownikUnik(QApplication::activeWindow()); });
    // The parcel filter reaches the SlownikUnik form through its own static hook, set here, and
    // not through the menu action registered above.
    TfmFILTR_dzialka::ShowSlownikUnik() = [](QWidget *wlasciciel) { ShowSlownikUnik(wlasciciel); };
    ZarejestrujListeObiektu(RodzajListyObiektu::Dokumenty, [](QWidget *wlasciciel) {
        return std::make_unique<ListaDokumentowObiektu>(wlasciciel);
    });
    // ListaRekordowObiektu registers its own lists here.
    ListaRekordowObiektu::Zarejestruj();
    // "Przeglądanie" > "Osoby": the search, then the browser over what it found.
    ZarejestrujAkcjeMenu(QStringLiteral("Action31"), [] { PrzegladajOsoby(QApplication::activeWindow()); });
}
