// A register database made anew from the administrator's template:
//   rolvana-db create NAME SQLHASH SQLHASH_DEMO [--replace] [--demo] [--volume N]
//   rolvana-db template SQLHASH      the template alone
// The administrator's session makes the roles and the database and hands
// it over; everything that reads or writes the register's objects in it
// (the operators' rights, the demo and volume rows, what it was made from)
// runs in the owner role's own session.
#pragma once

#include "dbadmin/Run.h"

namespace dbadmin {

int create(const Settings &settings);

} // namespace dbadmin
