// The upgrade of an existing register database to this version, in place,
// in one transaction of a session of the database's owner role:
//   rolvana-db upgrade NAME [--end-sessions] [--check]
#pragma once

#include "dbadmin/Run.h"

namespace dbadmin {

int upgrade(const Settings &settings);

// The database's binding to this server's logins after a restore from
// another server's copy: rolvana-db restored NAME.
int restored(const Settings &settings);

// Who may run the administrator's work on NAME, and whether NAME is the
// register's: refused by name otherwise, before anything in it is read.
struct Ownership {
    std::string admin;        // the administrator running this
    bool superuser = false;
    bool createRole = false;
    bool adminOwned = false;  // a version before the owner role: the database is his own
};
// The same checks serve an upgrade (and --restored) and a database made
// anew over an existing one (--replace): only the refusal's words differ.
enum class Purpose { Upgrade, Replace };
Ownership checkOwnership(Connection &admin, const std::string &database, Purpose purpose = Purpose::Upgrade);
// Inside NAME, by its catalogue alone: its schema serwer is the administrator's.
void checkDatabase(Connection &inside, const Ownership &who, const std::string &database,
                   Purpose purpose = Purpose::Upgrade);

} // namespace dbadmin
