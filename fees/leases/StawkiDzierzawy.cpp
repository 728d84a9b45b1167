/*
 * Turns the rows of one rate statement into a list of StawkaCzynszu and answers the dialog's
 * lookups from that list without going back to the database. Wczytaj or Ustaw replaces the whole
 * list. Strefy, Lata and Dzialalnosci take distinct keys from it in the order its rows come.
 * Stawka returns a pointer into the list, which stays valid only until the list is replaced.
 */
#include "fees/leases/StawkiDzierzawy.h"

#include "fees/leases/ZapytaniaDzierzawy.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace fees {

StawkaCzynszu StawkiDzierzawy::Wiersz(const platform::db::Query &q)
{
    StawkaCzynszu s;
    s.kod = q.value(QStringLiteral("kod"));
    s.strefa = q.value(QStringLiteral("kod_strefy")).toInt();
    s.przedmiot = q.value(QStringLiteral("kod_przedmiotu")).toInt();
    s.rok = q.value(QStringLiteral("rok")).toInt();
    s.wartosc = q.value(QStringLiteral("wartosc"));
    s.okres = q.value(QStringLiteral("okres")).toInt();
    s.kodJednostki = q.value(QStringLiteral("kod_jednostki"));
    s.skrot = q.value(QStringLiteral("skrot")).toString();
    // The description columns decide the flags: a zone or activity with no dictionary row has a
    // null description, so the rate gets maStrefe or maDzialalnosc false and an empty text.
    s.maStrefe = !q.value(QStringLiteral("strefa")).isNull();
    s.maDzialalnosc = !q.value(QStringLiteral("dzialalnosc")).isNull();
    s.opisStrefy = q.value(QStringLiteral("strefa")).toString();
    s.opisDzialalnosci = q.value(QStringLiteral("dzialalnosc")).toString();
    return s;
}

void StawkiDzierzawy::Wczytaj(platform::db::Connection *polaczenie)
{
    platform::db::Query q(polaczenie);
    q.setSql(StawkiStrefSql());
    q.open();
    // The rows are read into a local list, so stawki_ is replaced only after every row has been
    // read.
    QList<StawkaCzynszu> stawki;
    for (q.first(); !q.eof(); q.next())
        stawki << Wiersz(q);
    stawki_ = std::move(stawki);
}

QList<std::pair<int, QString>> StawkiDzierzawy::Strefy() const
{
    QList<std::pair<int, QString>> strefy;
    for (const StawkaCzynszu &s : stawki_)
        if (s.maStrefe && std::none_of(strefy.cbegin(), strefy.cend(), [&](const auto &z) { return z.first == s.strefa; }))
            strefy.append({s.strefa, s.opisStrefy});
    return strefy;
}

QList<int> StawkiDzierzawy::Lata() const
{
    QList<int> lata;
    for (const StawkaCzynszu &s : stawki_)
        if (s.maStrefe && !lata.contains(s.rok))
            lata << s.rok;
    std::sort(lata.begin(), lata.end());
    return lata;
}

QList<std::pair<int, QString>> StawkiDzierzawy::Dzialalnosci(int strefa) const
{
    QList<std::pair<int, QString>> dzialalnosci;
    for (const StawkaCzynszu &s : stawki_)
        if (s.strefa == strefa && s.maDzialalnosc
            && std::none_of(dzialalnosci.cbegin(), dzialalnosci.cend(),
                            [&](const auto &d) { return d.first == s.przedmiot; }))
            dzialalnosci.append({s.przedmiot, s.opisDzialalnosci});
    return dzialalnosci;
}

const StawkaCzynszu *StawkiDzierzawy::Stawka(int strefa, int przedmiot, int rok) const
{
    // Returns the first rate that matches all three keys. For zone 2, activity 7 and year 2024
    // with no such row, it returns null.
    for (const StawkaCzynszu &s : stawki_)
        if (s.strefa == strefa && s.przedmiot == przedmiot && s.rok == rok)
            return &s;
    return nullptr;
}

} // namespace fees
