/*
 * Loads the lease dialog's pick lists from one query whose rows carry a group. Rates go to
 * StawkiDzierzawy, activities and VAT rates refill their lists, and units are loaded only while
 * their list is empty. The first Dzialalnosci call after Wczytaj reuses the activities it read;
 * later calls read them again with their own query.
 */
#include "fees/leases/SlownikiDzierzawy.h"

#include "fees/leases/ZapytaniaDzierzawy.h"
#include "platform/db/Query.h"

#include <utility>

namespace fees {

namespace {

// Both queries take the same three parameters from the holder.
void Parametry(platform::db::Query &q, const PodmiotDzierzawy &podmiot)
{
    q.setParam(QStringLiteral("dzialka"), podmiot.dzialka);
    q.setParam(QStringLiteral("osoba"), podmiot.osoba);
    q.setParam(QStringLiteral("kodp"), podmiot.kodp);
}

} // namespace

bool SlownikiDzierzawy::Wczytaj(platform::db::Connection *polaczenie, const PodmiotDzierzawy &podmiot,
                                StawkiDzierzawy &stawki)
{
    platform::db::Query q(polaczenie);
    q.setSql(SlownikiDzierzawySql());
    Parametry(q, podmiot);
    q.open();
    // jednostki_ is filled only while it is empty, so later loads keep the first list; the return
    // value tells the caller whether this call filled it.
    const bool jednostki = jednostki_.isEmpty();
    stawkiVAT_.clear();
    dzialalnosci_.clear();
    QList<StawkaCzynszu> wiersze;
    for (q.first(); !q.eof(); q.next()) {
        // A row is sorted by grupa: 2 is a rate and 3 is an activity. Otherwise dictionary typ 22
        // marks a VAT rate, and every other row is a unit.
        const int grupa = q.value(QStringLiteral("grupa")).toInt();
        if (grupa == 2)
            wiersze << StawkiDzierzawy::Wiersz(q);
        else if (grupa == 3)
            dzialalnosci_.append({q.value(QStringLiteral("kod")).toInt(), q.value(QStringLiteral("opis")).toString()});
        else if (q.value(QStringLiteral("typ")).toInt() == 22)
            stawkiVAT_.append({q.value(QStringLiteral("kod")), q.value(QStringLiteral("procent")).toString(),
                               q.value(QStringLiteral("opis")).toString()});
        else if (jednostki)
            jednostki_.append({q.value(QStringLiteral("skrot")).toString(), q.value(QStringLiteral("kod")).toInt()});
    }
    stawki.Ustaw(std::move(wiersze));
    // Marks the activities as just read, so the next Dzialalnosci call does not query again.
    dzialalnosciSwieze_ = true;
    return jednostki;
}

const QList<std::pair<int, QString>> &SlownikiDzierzawy::Dzialalnosci(platform::db::Connection *polaczenie,
                                                                      const PodmiotDzierzawy &podmiot)
{
    // std::exchange clears the flag as it reads it, so only the first call after Wczytaj reuses
    // the list.
    if (std::exchange(dzialalnosciSwieze_, false))
        return dzialalnosci_;
    platform::db::Query q(polaczenie);
    q.setSql(DzialalnosciDzierzawSql());
    Parametry(q, podmiot);
    q.open();
    dzialalnosci_.clear();
    for (q.first(); !q.eof(); q.next())
        dzialalnosci_.append(
            {q.value(QStringLiteral("kod_przedmiotu")).toInt(), q.value(QStringLiteral("dzialalnosc")).toString()});
    return dzialalnosci_;
}

} // namespace fees
