#pragma once
// The fee work set of a parcel list under one selection key: the parcels as
// T_WYBOR rows of kind 9, the kinds of holding that pay on them as kind 10,
// and the fee list T_WIECZYSCI that T_WIECZYSCI_generuj computes from both.
// "Raport opłaty" and the Excel export of the parcel editor build it the same
// way. The object owns the key's rows: it deletes them before they are filled
// and again on every way out, so that no later command under the same key
// takes them for its own.

#include <QString>

namespace platform::db {
class Connection;
}

namespace parcels {

// Every parcel of the list's condition (its whole statement, which may name
// the precinct and unit tables) as a row of kind co under kop, obiekt1 the
// parcel's real estate.
void WypelnijWyborListy(platform::db::Connection *polaczenie, const QString &warunek, int co, int kop);

class ZestawOplatListy {
public:
    ZestawOplatListy(platform::db::Connection *polaczenie, int kop);
    ~ZestawOplatListy();
    ZestawOplatListy(const ZestawOplatListy &) = delete;
    ZestawOplatListy &operator=(const ZestawOplatListy &) = delete;

    int kop() const { return kop_; }
    // The kinds of holding of the current holders of the set's parcels that
    // pay a fee, and with zDzierzawami also those with a lease rent.
    void DodajRodzajePraw(bool zDzierzawami);
    // T_WIECZYSCI_generuj over the set (120 s at most); the number of fee rows
    // the key holds afterwards.
    int GenerujOplaty();
    int IloscOplat() const;
    // Deletes the key's fee list and parcel and kind rows.
    void Usun();

private:
    platform::db::Connection *polaczenie_;
    int kop_;
};

} // namespace parcels
