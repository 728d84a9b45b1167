#pragma once
// Saving one operator in its three places (server login, database user with
// its roles, sealed users-table row), as the operator panel decides it, in
// one transaction (or inside the caller's). The windows that decide which
// operators are saved, merged or removed are TUserBDDlg's (UserBDDlg.h).
//
// Over PostgreSQL a database user is its login role itself, so some states
// of a login and a database user bound to each other cannot occur: a login
// bound to another database user, a database user bound to a login of
// another name, a database user named apart from its login. Binding an
// existing database user to a login of another name that does not exist yet
// renames the user's role to that login (it keeps its id, roles and
// password); where both roles exist the save is refused.
//
// No password is built in: a login created without one gets a random
// password, shown once to the administrator.

#include "operators/StanOperatora.h"

#include <QString>
#include <cstdint>

namespace platform::db {
class Connection;
}

// What the panel sets beside the row: the database roles and the
// application roles, when given.
struct TOpcjeZapisu {
    bool ustawRoleBD = false;
    int64_t maskaRolBD = 0;
    bool ustawRoleApl = false;
    int64_t maskaRolApl = 0;
};

// The decisions of the last save.
struct TDecyzjeZapisu {
    bool utworzLogin = false;
    bool utworzUzytkownikaBD = false;
    bool dodajWiersz = false;
    // The chosen database user's role takes the operator's login.
    bool zmienNazweLoginu = false;
    bool zmienHaslo = false;
};

// The panel save. stan is what the panel was filled with: the stored row
// (its seal status), the password check, and the chosen database user
// (WybranyUzytkownikBD, state scWybrany; none: the login's own). 1 saved, 0
// failed (reported). When a login had to be created without a password, the
// random one is handed to *noweHaslo, or, without it, shown once after the
// commit.
int ZapiszOperatora(platform::db::Connection *polaczenie, const TStanOperatora &stan,
                    const TWierszUzytkownika &wiersz, const TOpcjeZapisu &opcje,
                    TDecyzjeZapisu *decyzje = nullptr, QString *noweHaslo = nullptr);
// The same for the operator of the row's login as stored now, without a
// panel: its roles of maskaRolBD when ustawRole.
int ZapiszOperatora(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz, bool ustawRole,
                    int64_t maskaRolBD);

// A random password of 14 letters and digits from the system's generator.
QString LosoweHaslo();
// Shows the administrator, once, the password a new operator got.
void PokazNoweHaslo(const QString &login, const QString &haslo);
