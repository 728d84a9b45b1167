#pragma once
// Unlinking a document, claim, proceeding or contract from an object in the
// lists of an object's links (M_DOKUMENT_OBIEKT, M_SPRAWA_OBIEKT,
// M_UMOWA_OBIEKT), by the rules of register changes for link rows:
//  - a link taken over from the land register (ewid) is never unlinked;
//  - a current link is closed: kz := the open change, or 1 outside any
//    change, with datax and ktox stamped; the row stays for the history;
//  - a closed link stays as it is while a change is open;
//  - a closed link is deleted outside any change (the linked record stays).

#include "parcels/changes/RegulyZmian.h"

#include <QVariant>

namespace platform::db {
class Connection;
}

namespace odlaczanie_linkow {

// The link tables; only M_DOKUMENT_OBIEKT carries the land-register flag.
enum class TabelaLinkow { Dokumenty, Sprawy, Umowy };

enum class Odlaczenie {
    Zabronione, // a land-register link: "Operacja zabroniona !"
    Brak,       // nothing changes
    Zamknij,    // the link is closed
    Usun        // the link row is deleted
};

// What unlinking a link with this kz (NULL or 0: current) and land-register
// flag comes to while the change kodZmiany (0 = none) is open.
Odlaczenie RegulaOdlaczenia(int kodZmiany, const QVariant &kz, bool ewid);

// Unlinks the link row kodLinku by the rules, reading it locked on the
// server, in one transaction of its own (or a savepoint of the caller's).
// Returns what was done; a link that is gone is an error.
Odlaczenie Odlacz(platform::db::Connection *polaczenie, TabelaLinkow tabela, int kodLinku,
                  int kodZmiany);

} // namespace odlaczanie_linkow
