#pragma once
// The correspondence address of a person (M_ADRES_KORESP): at most one row
// per person and kind, read, added, changed and deleted with bound
// parameters, so that a postal code, house or flat number is stored exactly
// as typed whatever characters it holds.

#include <QString>
#include <optional>

namespace platform::db {
class Connection;
}

// Kinds of the objects that carry a correspondence address.
enum : int { ADRES_KORESP_OSOBA_FIZYCZNA = 1 };

struct TAdresKoresp {
    int obiekt = 0;                                    // the person's key
    int rodzaj_obiekt = ADRES_KORESP_OSOBA_FIZYCZNA;
    int ku = 0;                                        // street, 0 = none
    int km = 0;                                        // place, 0 = none
    QString kod_p;                                     // at most 6 characters
    QString nrd;                                       // at most 50
    QString nrl;                                       // at most 50

    // A row is stored only for an address with a place.
    bool maMiejscowosc() const { return km > 0; }
    // Anything entered at all.
    bool pusty() const;
};

// A stored correspondence address with the key of its row.
struct WierszAdresuKoresp {
    int kod = 0;
    TAdresKoresp adres;
};

// The row of the object, if it has one.
std::optional<WierszAdresuKoresp> CzytajAdresKoresp(platform::db::Connection *polaczenie, int obiekt,
                                                    int rodzajObiektu = ADRES_KORESP_OSOBA_FIZYCZNA);
// Adds the object's row; returns its key. Texts are cut to the column widths;
// a street 0 is stored as none. Throws DbError.
int WstawAdresKoresp(platform::db::Connection *polaczenie, const TAdresKoresp &adres);
// Rewrites the row of adres.obiekt and adres.rodzaj_obiekt; returns the rows
// changed. Throws DbError.
int ZmienAdresKoresp(platform::db::Connection *polaczenie, const TAdresKoresp &adres);
// Deletes the row by its key. Throws DbError.
void UsunAdresKoresp(platform::db::Connection *polaczenie, int kod);
