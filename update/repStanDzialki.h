#pragma once
// The parcel printout of a snapshot: the register printout's layout over the
// snapshot's copies (A_ tables), titled with the snapshot's date, each parcel
// named by its full identifier. The caller fills the key's shares from the
// snapshot first (A_DZIALKI_UDZIAL_generuj).

#include "parcels/register/repDzialki.h"

class TrepStanDzialki : public TrepDzialki {
public:
    // stan: the snapshot's key; dataStanu: its date as printed.
    TrepStanDzialki(platform::db::Connection *connection, int stan, const QString &dataStanu);
};
