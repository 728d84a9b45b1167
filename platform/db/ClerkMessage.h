#pragma once
// The clerk's Polish text of a server error.

#include <QString>
#include <functional>

namespace platform::db {

// The clerk's Polish text of a server error, chosen by its SQLSTATE for the
// common kinds (value too long, invalid date, a text where a number belongs,
// duplicate key, foreign key, check and not-null violations, bad pattern,
// missing rights, a function or table the database lacks, lock conflict, lost
// connection, server out of resources); column and constraint name the field
// or rule when the server gave them (a required field by the name the clerk
// sees, where the form gave one: FieldLabels.h). Any other error keeps the server's
// own text (the program's raised messages among them). The caller logs the
// server's text (logServerError).
QString clerkMessage(const QString &sqlState, const QString &serverText,
                     const QString &column = QString(), const QString &constraint = QString());

// The clerk's Polish text of a failed connection: wrong login or password, a
// login that is no operator of the database (no CONNECT on it), unknown
// database, unknown server, server not answering, refused by the server's
// rules, no free connection. The kind is taken from the SQLSTATE when the
// driver gives one, else from the server's text, English or Polish (the
// server's lc_messages). login and database are those of the attempt; the
// caller logs the driver's text.
QString clerkConnectionMessage(const QString &driverText, const QString &login = QString(),
                               const QString &database = QString(), const QString &sqlState = QString());

// Every error of the server is logged with the server's own text when the
// error is made, so that the log keeps what a Polish message replaced also
// where a form shows the error itself. The line goes to standard error and to
// the log set here: the program sets its event log at start-up; an empty
// function leaves standard error alone. Set it before connecting, not while
// statements run.
void setServerErrorLog(std::function<void(const QString &line)> log);
// A failed statement: its SQLSTATE (empty when none) and the server's text.
void logServerError(const QString &sqlState, const QString &serverText);
// A failed connection: the driver's text.
void logConnectionError(const QString &driverText);

} // namespace platform::db
