#pragma once
// One lease row as the clerk typed and chose it on the lease dialog's first
// page: the inputs the rent is computed from, the checks before a save, and
// the values the save writes.

#include "fees/leases/CzynszDzierzawny.h"
#include "fees/leases/ZapisDzierzawy.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace fees {

struct WejscieDzierzawy {
    QString powierzchnia, okres, oplata;   // the edits' texts
    bool wyliczana = true;
    // The rate found for the zone, activity and year (computed row).
    QVariant kodStawki;                    // null: none
    std::optional<Decimal> stawka;
    QString skrotStawki;                   // its unit's abbreviation
    int okresStawki = -1;                  // its period kind 0..3, -1 none
    // The typed fee's own period and unit, once their groups exist.
    bool grupyWlasne = false;
    int okresWlasny = -1;                  // 0..3, -1 none
    std::optional<int> jednostkaWlasna;    // the unit's key
    QString skrotWlasny;                   // its abbreviation
    QString procentVAT;                    // dictionary text; empty for "(brak)"
    QVariant kodStawkiVAT;
    QDate oplataOd;
    QString uwagi;
};

// The inputs of the rent computation.
DaneCzynszu DaneCzynszuWiersza(const WejscieDzierzawy &w);

// The first check that fails: its message and the input it is about.
struct OdmowaWiersza {
    enum Pole { Brak, Powierzchnia, Okres, Oplata, Stawka, JednostkaWlasna };
    Pole pole = Brak;
    QString komunikat;
};

// The numbers typed: each a number, within what the register holds (a
// period of at most 99 years in its kind). The form asks it as the clerk
// leaves an edit, the save before anything else.
OdmowaWiersza SprawdzWpisane(const WejscieDzierzawy &w);

// Checks the row before a save: the area, the number of periods and the
// rent, when given, are above zero (as the database's checks on M_DZIERZAWA
// require); a leased area is checked against the area of the parcel
// kodDzialki, read from the database.
OdmowaWiersza SprawdzWiersz(const WejscieDzierzawy &w, int kodDzialki);

// The values a save writes; kod 0 for a new row.
TDzierzawaRec RekordWiersza(const WejscieDzierzawy &w, int kod, int kodDzialki, int kodOsoby);

} // namespace fees
