/*
 * Opens the person editors and viewers that the holder list needs, chosen by the SIT code of the
 * person kind: 0 a natural person, 1 a marriage, any other code a legal person, treated as a group
 * for 32 to 35.
 */
#include "fees/holders/OsobyListyPodmiotow.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "persons/editors/fmED_MALZ.h"
#include "persons/editors/fmED_OSOBAP.h"

#include <QString>

namespace fees {

namespace {

bool Grupowy(int kodSIT) { return kodSIT >= 32 && kodSIT <= 35; }

} // namespace

NowaOsoba EdytujNowaOsobe(RodzajNowejOsoby rodzaj, QWidget *wlasciciel)
{
    // Reset first, so n.kod holds only what the editor opened here leaves in WybranyKod, and 0
    // when it leaves nothing.
    WybranyKod = 0;
    NowaOsoba n;
    switch (rodzaj) {
    case RodzajNowejOsoby::Fizyczna: OtworzOsobeFizyczna(0); break;
    case RodzajNowejOsoby::Malzenstwo: EdytujMalzenstwo(0, wlasciciel); break;
    case RodzajNowejOsoby::Instytucja:
        n.rodzajOsoby = EdytujOsobePrawna(0, false, QStringLiteral("Nowa INSTYTUCJA/OSOBA PRAWNA"), nullptr);
        break;
    case RodzajNowejOsoby::Grupowy:
        n.rodzajOsoby = EdytujOsobePrawna(0, true, QStringLiteral("Nowy podmiot grupowy"), nullptr);
        break;
    }
    n.kod = WybranyKod;
    return n;
}

void EdytujOsobe(int osoba, int kodSIT, QWidget *wlasciciel)
{
    if (kodSIT == 0)
        OtworzOsobeFizyczna(osoba);
    else if (kodSIT == 1)
        EdytujMalzenstwo(osoba, wlasciciel);
    else
        EdytujOsobePrawna(osoba, Grupowy(kodSIT), QString(), wlasciciel);
}

void PokazSklad(int osoba, int kodSIT, QWidget *wlasciciel)
{
    // Kinds other than a marriage or a group have no members to show, so nothing opens.
    if (kodSIT == 1)
        PokazMalzenstwo(osoba, wlasciciel);
    else if (Grupowy(kodSIT))
        PokazSkladGrupy(osoba);
}

} // namespace fees
