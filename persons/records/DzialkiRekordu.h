#pragma once
// The parcels of a claim, proceeding or contract in its editor ("Działki"):
// the record's current links (and, for claims, those the open change has
// closed), the pickers of a parcel to add (cadastral unit, then precinct,
// then a parcel of it never linked to the record), "Dopisz" and "Usuń".
// A record not yet saved has no parcels and its buttons are disabled.

#include "persons/records/LinkiRekordow.h"

#include <QGroupBox>

class LookupComboBox;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class DzialkiRekordu : public QGroupBox {
    Q_OBJECT
public:
    // zamknieteWZmianie: the links the open change closed are listed too.
    DzialkiRekordu(linki_rekordow::Rekord rekord, bool zamknieteWZmianie, QWidget *parent = nullptr);

    // The kind of object a parcel link is (1); 0 or less: "Usuń" does nothing.
    int RodzajObiektu = 1;

    platform::db::Query *QDZ;  // kod1 (link), kod (parcel), kz, kz1, nazwa, obreb, dzialka
    platform::db::QueryModel *dsDZ;
    platform::db::Query *QJE;  // cadastral units
    platform::db::Query *QOB;  // precincts of the unit
    platform::db::Query *QDZW; // parcels of the precinct not linked to the record
    platform::ui::DBGrid *DBGrid1;
    LookupComboBox *dblJE, *dblOB, *dblDZ;
    QPushButton *btDopisz, *btUsun;

    // The record shown (0: a new one, not yet saved); reopens its parcels.
    void UstawRekord(int kod);
    int Rekord() const { return rekord_; }
    // Read-only: the buttons and pickers stay disabled.
    void UstawTylkoOdczyt(bool tylkoOdczyt);

    void OtworzJednostki();
    void btDopiszClick();
    void btUsunClick();

private:
    void OtworzDzialki();
    void OtworzWybor();
    void UstawPrzyciski();

    linki_rekordow::Rekord rodzajRekordu_;
    bool zamknieteWZmianie_;
    int rekord_ = 0;
    bool tylkoOdczyt_ = false;
};
