#pragma once
// The clerk's Polish text of a server error.

#include <QString>

namespace platform::db {

// The clerk's Polish text of a server error, chosen by its SQLSTATE for the
// common kinds (value too long, invalid date, a text where a number belongs,
// duplicate key, foreign key, check and not-null violations, bad pattern,
// missing rights, a function or table the database lacks, lock conflict, lost
// connection, server out of resources); column and constraint name the field
// or rule when the server gave them. Any other error keeps the server's
// own text (the program's raised messages among them). The server's text
// goes to the log.
QString clerkMessage(const QString &sqlState, const QString &serverText,
                     const QString &column = QString(), const QString &constraint = QString());

// The clerk's Polish text of a failed connection: the driver gives no
// SQLSTATE then, so the kind is read from the driver's own text (wrong login
// or password, unknown database, unknown server, server not answering, refused
// by the server's rules, no free connection). The driver's text goes to the log.
QString clerkConnectionMessage(const QString &driverText);

} // namespace platform::db
