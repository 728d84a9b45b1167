#pragma once
// Server logins, database users and roles: what the connection routines need
// of them. On PostgreSQL a server administrator (sysadmin) is a role with
// CREATEROLE, or a superuser.

#include <QString>

namespace platform::db {
class Connection;
}

// The major part of the server's version ("15"); set by CzytajNumerWersji.
extern QString WersjaSerwera;

// 1 read, 0 error (reported).
int CzytajNumerWersji(platform::db::Connection *polaczenie);

// 1 the connection's own login is a server administrator, -1 not, 0 error.
int CzyJestemAdminem(platform::db::Connection *polaczenie);
// 1 the login is a server administrator, -1 not (or no such login), 0 error.
int CzyLoginJestAdminem(platform::db::Connection *polaczenie, const QString &login);
