#pragma once
// The operations on whole operators behind the exports KXUCreateOrUpdateUser
// and KXUDeleteUser: saving one operator in its three places (server login,
// database user with its roles, sealed users-table row), creating, updating,
// renaming and merging operators, deleting or only deactivating one. Each
// operation writes in one transaction. Results: 0 done, 1 failed or
// cancelled, the reason in OstatniBlad.
//
// The operator administration window is not part of this version: where it
// would be shown for the administrator to confirm, a question box asks.

#include "operators/KXVeltaUserRec.h"
#include "operators/StanOperatora.h"

#include <QString>
#include <cstdint>

namespace platform::db {
class Connection;
}

// Saves one operator: its server login (created with the row's password
// when missing; given the row's password when that no longer opens it), its
// database user here, its database roles (when ustawRole: the roles of
// maskaRolBD that can be granted here, the others left as they are), its
// administrator flag, and its users-table row with the login's id and the
// roles it now holds. In one transaction, or inside the caller's. 1 saved, 0
// failed (reported).
int ZapiszOperatora(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz, bool ustawRole,
                    int64_t maskaRolBD);

// stary: the operator's login so far (null or empty for a new operator).
// Same login (any letter case): an update. Another login without a row: the
// login is renamed. Another login with a row: the operator of stary is merged
// into that one and removed.
int UtworzLubAktualizujOperatora(platform::db::Connection *polaczenie, const QString &stary,
                                 const TUserRec *rekord);
// Deletes the operator, or only marks it inactive when register changes name
// its login.
int UsunLubDezaktywujOperatora(platform::db::Connection *polaczenie, const QString &login);
