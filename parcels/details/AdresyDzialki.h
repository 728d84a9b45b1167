#pragma once
// The addresses of a parcel. Addresses (M_ADRES: street, house number,
// postal code) are shared by every parcel and person that uses them; a
// parcel reaches its addresses through links (M_DZ_ADR), and only the links
// follow the register change. So an address a parcel uses is never changed:
// editing re-points the parcel's link, deleting closes or removes the link,
// both by the row rules of register changes (reguly_zmian).
//
// Widget-free: the address form calls it from its dataset handlers. Each
// routine writes in one transaction (or a savepoint of the caller's).

#include "parcels/changes/RegulyZmian.h"

#include <QString>
#include <QVariant>

namespace platform::db {
class Connection;
}

namespace adresy_dzialki {

// What the clerk typed: street (NULL = none chosen), house number, postal code.
struct Adres {
    QVariant ku;
    QString nrd;
    QString kodP;
};

// A new address of the parcel: always a new M_ADRES row, even when the same
// street and number exist, and a link stamped with the open change (none
// outside a change). Returns the key of the link.
int DodajAdres(platform::db::Connection *polaczenie, int kodDzialki, const Adres &adres, int kodZmiany);

// The parcel's link `kodLinku` edited to this address: the address of this
// street, number and postal code is found or created (a change of the postal
// code alone is a change of address too); the old link goes by the rules of
// deletion (inside a change: closed by the change, or removed when the change
// created it; outside: removed) and the parcel is linked to the address (a
// current link to it is kept, one the change closed is reopened). Outside a
// change the link and a new address carry kz1 -1. Nothing happens when the
// address stays the same. Returns the key of the parcel's link afterwards.
int ZmienAdres(platform::db::Connection *polaczenie, int kodLinku, const Adres &adres, int kodZmiany);

// The parcel's link deleted by the rules of register changes: inside a change
// a link it created is removed, one it closed reopened, any other closed by
// it; outside a change the link is removed. The address row stays.
reguly_zmian::Czynnosc UsunAdres(platform::db::Connection *polaczenie, int kodLinku, int kodZmiany);

// The address as one line: "12A Mickiewicza Borowice 05-120".
QString OpisAdresu(const QString &nrd, const QString &ulica, const QString &miasto, const QString &kodP);

} // namespace adresy_dzialki
