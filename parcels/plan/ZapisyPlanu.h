#pragma once
// The rows that the spatial-plan forms write besides the ones their datasets
// post: parcels assigned to plan entries (M_DZ_PLAN) and the deletions of
// use-plan rows (M_DZ_PLAN_WYK) and of a parcel's links to contours. The
// deletions follow the register-change rules of reguly_zmian; what each list
// does outside a change is said at its routine.

#include "parcels/changes/RegulyZmian.h"

#include <QVariant>

namespace platform::db {
class Connection;
}

// What the plan forms stamp into kz1 and kz2: the open change, or 1 when
// none is open.
inline int StempelZmiany(int kodZmiany) { return kodZmiany > 0 ? kodZmiany : 1; }

// Assigns the parcel kd to the plan entry kp, created by the stamp of
// kodZmiany. Returns the key of the assignment, or 0 when the parcel is
// assigned to the entry already (a current assignment is never doubled).
int PrzypiszDzialkeDoPlanu(platform::db::Connection *polaczenie, int kp, int kd, int kodZmiany);

// Removes an assignment of a parcel to a plan entry ("Usuń" of the plan
// editor): inside a change by the rules of a change; outside a change a
// current assignment is removed and a closed one stays as it is.
reguly_zmian::Czynnosc UsunPrzypisanieDoPlanu(platform::db::Connection *polaczenie, int kod,
                                              int kodZmiany);

// Deletes a parcel's link to a contour (the parcel's contour list): inside a
// change by the rules of a change; outside a change a current link is closed
// with kz 1 and a closed link is removed (the contour stays).
reguly_zmian::Czynnosc UsunPowiazanieZKonturem(platform::db::Connection *polaczenie, int kod,
                                               int kodZmiany);

// Deletes a use-plan row: inside a change by the rules of a change; outside
// a change a current row is closed with kz 1, a row closed outside any change
// is removed, and a row that a change has closed stays as that change left it.
reguly_zmian::Czynnosc UsunWierszPlanuWykorzystania(platform::db::Connection *polaczenie, int kod,
                                                    int kodZmiany);
