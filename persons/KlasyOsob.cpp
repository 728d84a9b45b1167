/*
 * Sorts person kinds into class letters: KlasaKoduSIT maps a land-register code to a letter, and
 * the two lookup functions go through the coded dictionary dataset dmRolvana->QS. That dataset is
 * opened on first use and then left open for later calls.
 */
#include "persons/KlasyOsob.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"

namespace {

constexpr int TYP_RODZAJ_OSOBY = 12;

platform::db::Query *slownik()
{
    platform::db::Query *qs = dmRolvana->QS;
    if (!qs->isActive())
        qs->open();
    return qs;
}

} // namespace

QChar KlasaKoduSIT(const QVariant &kodSIT)
{
    if (kodSIT.isNull())
        return u'P';
    const int kod = kodSIT.toInt();
    if (kod == KOD_SIT_OSOBA_FIZYCZNA)
        return u'F';
    if (kod == KOD_SIT_MALZENSTWO)
        return u'M';
    // The range is inclusive, so codes 32 to 35 give G; 31 or 36 fall through to P.
    if (kod >= 32 && kod <= 35)
        return u'G';
    return u'P';
}

QChar KlasaRodzajuOsoby(int rodzaj)
{
    // The lookup matches both the key and typ 12, so a key from another dictionary type finds
    // nothing and the code comes out null, giving P.
    return KlasaKoduSIT(slownik()->lookup(QStringLiteral("kod;typ"), {rodzaj, TYP_RODZAJ_OSOBY},
                                          QStringLiteral("kodSIT")));
}

int RodzajOsobyKoduSIT(int kodSIT)
{
    return slownik()
        ->lookup(QStringLiteral("kodSIT;typ"), {kodSIT, TYP_RODZAJ_OSOBY}, QStringLiteral("kod"))
        .toInt();
}
