#pragma once
// Links of claims, proceedings (M_SPRAWA_OBIEKT, ksp) and contracts
// (M_UMOWA_OBIEKT, kum) to the objects they concern, as the record editors
// and the record lists write them. Every value goes to the server as a
// parameter.

#include <QVariant>

namespace platform::db {
class Connection;
}

namespace linki_rekordow {

enum class Rekord { Sprawa, Umowa };

// Links the record to the object unless a current link of the two exists
// already: the new link gets kz1 of the open change, or 1 outside any change.
// One statement, so that two clerks linking the same record to the same
// object at once leave one current link. Returns whether a link was added.
bool Polacz(platform::db::Connection *polaczenie, Rekord rekord, int kodRekordu, int rodzajObiektu,
            int obiekt, int kodZmiany);

enum class Usuniecie {
    Brak,     // nothing changed: a link already closed by the open change
    Zamkniety, // closed (kz := the change, or 1), kept for the history
    Usuniety  // the link was made by the open change and is gone
};

// What the record editor's "Usuń" comes to for a link with these kz and kz1
// while the change kodZmiany (0 = none) is open: a current link made by the
// open change goes, any other current link is closed; a closed one stays.
Usuniecie RegulaUsuniecia(int kodZmiany, const QVariant &kz, const QVariant &kz1);

// The record editor's "Usuń" of the link kodLinku of the record, locked and
// read again on the server: a link that is gone, belongs to another record or
// was closed or reopened since the editor read it (kzWidziany) is refused
// with rowChangedMessage() and nothing is written.
Usuniecie Usun(platform::db::Connection *polaczenie, Rekord rekord, int kodRekordu, int kodLinku,
               const QVariant &kzWidziany, int kodZmiany);

} // namespace linki_rekordow
