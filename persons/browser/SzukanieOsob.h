#pragma once
// The person search without its window: the criteria of the two person pages
// and of the holdings, the check of the four dates of the period of a right,
// and the run of the search procedures that put the persons found into
// T_WYBOR under one selection key.

#include <QString>
#include <array>

namespace platform::db {
class Connection;
}

namespace persons {

struct KryteriaOsobyFizycznej {
    QString nazwisko, imie, pesel, dokument, miasto, ulica, kodp, nrd, nrM;
    // A box is a criterion as soon as it holds any character, blanks too.
    bool podane() const;
};

struct KryteriaOsobyPrawnej {
    QString nazwa, nip, regon, miasto, ulica, kodp, nrd, nrM;
    bool podane() const;
};

// The holding criteria as the boxes show them; the dates in the order start
// from, start to, end from, end to.
struct KryteriaWladania {
    QString kch, rodzaj;
    std::array<QString, 4> daty;
};

// The four dates as ISO text ("" for an empty box), or the message of the
// first wrong one ("Zła data okresu ... prawa OD/DO") and its index.
struct DatyPrawa {
    std::array<QString, 4> iso;
    QString blad;
    int zlaData = -1;
    bool poprawne() const { return zlaData < 0; }
};
DatyPrawa SprawdzDatyPrawa(const std::array<QString, 4> &daty);

// Whether any holding criterion is given: a kind not blank, or a date box
// not empty (a wrong date is given too).
bool WladaniePodane(const KryteriaWladania &w);

struct KryteriaOsob {
    KryteriaOsobyFizycznej fizyczna;
    KryteriaOsobyPrawnej prawna;
    KryteriaWladania wladanie;
};

struct WynikSzukania {
    bool znaleziono = false; // some search ran
    bool wladanie = false;   // the holding search ran
    QString blad;            // a wrong date: nothing ran, nothing was written
    int zlaData = -1;
};

// Checks the dates first; then, in one transaction, deletes the key's rows
// and runs the searches whose criteria are given: M_LISTA_OSOBF (co 1),
// M_LISTA_OSOBP (co 2) and M_LISTA_PODMIOT (co 3). A database error rolls
// everything back and passes on.
WynikSzukania SzukajOsob(platform::db::Connection *polaczenie, const KryteriaOsob &k, int kop);

} // namespace persons
