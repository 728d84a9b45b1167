#pragma once
// The lease rates as the lease dialog lists them, read in one statement and
// looked up without another: the zones that have rates, the years, the
// activities of a zone and the rate of a zone, activity and year (unique).
// Free of widgets.

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

namespace fees {

// One rate (M_StawkiCD) with its unit's abbreviation.
struct StawkaCzynszu {
    QVariant kod;
    int strefa = 0;
    int przedmiot = 0;
    int rok = 0;
    QVariant wartosc;
    int okres = 0;           // rodzaj_okresu
    QVariant kodJednostki;
    QString skrot;
    QString opisStrefy;       // empty when the zone is not in the zone dictionary
    QString opisDzialalnosci; // empty when the activity is not in the activity dictionary
    bool maStrefe = false;
    bool maDzialalnosc = false;
};

class StawkiDzierzawy {
public:
    void Wczytaj(platform::db::Connection *polaczenie);
    // The rates read with other rows (SlownikiDzierzawySql).
    void Ustaw(QList<StawkaCzynszu> stawki) { stawki_ = std::move(stawki); }
    // The query's current row, of StawkiStrefSql's columns, as a rate.
    static StawkaCzynszu Wiersz(const platform::db::Query &q);

    // (key, description) of the zones, by description.
    QList<std::pair<int, QString>> Strefy() const;
    // The years of the zones' rates, ascending.
    QList<int> Lata() const;
    // (key, description) of the activities with a rate in the zone, by description.
    QList<std::pair<int, QString>> Dzialalnosci(int strefa) const;
    // The rate of the zone, activity and year; null when there is none.
    const StawkaCzynszu *Stawka(int strefa, int przedmiot, int rok) const;

private:
    QList<StawkaCzynszu> stawki_;
};

} // namespace fees
