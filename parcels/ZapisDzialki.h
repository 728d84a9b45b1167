#pragma once
// How the parcel editor saves a parcel with the fees of its holders, free of
// forms and of the database. The clerk is asked first, with no transaction
// open; then one short transaction locks the holder rows, reads them again
// and writes the fees computed from them. What the clerk agreed to must
// still hold then, or nothing is written.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class OknoRatDzialki;

namespace zapis_dzialki {

using platform::db::Decimal;

// The value the holders without one of their own pay from: the real
// estate's value for a parcel of a real estate (kn above 0) that has one,
// else the parcel's own.
Decimal WartoscDlaPodmiotow(const Decimal &wartoscDzialki, int kn,
                            const std::optional<Decimal> &wartoscNieruchomosci);

// The general discount the holders pay with, by the register's rule
// (V_PODSTAWA_OPLATY): the parcel's, unless the parcel lies in a real estate
// (kn above 0, the real estate found), whose holders pay without it (null).
QVariant ZnizkaDlaPodmiotow(const QVariant &znizkaDzialki, int kn, bool nieruchomoscIstnieje);

// What the question phase decided for one holder row.
struct Decyzja {
    Decimal oplata;     // the new fee as computed then (two decimals)
    bool pytany = false; // the instalment question was put
    int odpowiedz = 0;  // its answer (a modal result)
    std::shared_ptr<OknoRatDzialki> okno; // the instalments shown, stored on "Tak"
};
using Decyzje = std::map<int, Decyzja>; // by holder row key

// What the write phase does with a holder row read again.
enum class Ponownie {
    Zapisz, // the fee as computed now; the answer given, when one was asked
    Odmow   // what the clerk was asked no longer holds: the save is refused
};

// decyzja: the question phase's for the row (null: it was not computed
// then); oplata and pytac: what the row read again comes to now.
Ponownie SprawdzPonownie(const Decyzja *decyzja, const Decimal &oplata, bool pytac);

// A holder row with its row version (the server's xmin as text): as the
// holder list holds it (historia: a superseded version the history mode
// shows) and as the save's lock reads it (wLiscie: the list's condition
// takes it).
struct WersjaWiersza {
    int kod = 0;
    QString wersja;
    bool historia = false;
    bool wLiscie = true;
};

// The list may stand for the rows read again when it holds exactly the rows
// of the parcel the lock took, each in the version locked: nothing another
// clerk wrote since the list was read can then be missed. A list in history
// mode, or a version unknown, asks for the rows to be read again.
bool ListaAktualna(const std::vector<WersjaWiersza> &lista, const std::vector<WersjaWiersza> &zablokowane);

} // namespace zapis_dzialki
