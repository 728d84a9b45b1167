#include "update/repStanDzialki.h"

TrepStanDzialki::TrepStanDzialki(platform::db::Connection *connection, int stan, const QString &dataStanu)
    : TrepDzialki(connection, ZapytaniaRapDzialki::Stan())
{
    title = QStringLiteral("Raport działki - stan bazy");
    Stan = stan;
    StanNaDzien = dataStanu;
    // What a snapshot does not keep is never printed from it.
    for (Sekcja s : {Umowy, PlanWykorzystania, OgraniczonePrawa, WartoscKsiegowa, AdresKorespondencyjny})
        UstawSekcje(s, false);
    SposobPozyskania = false;
}
