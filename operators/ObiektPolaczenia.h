#pragma once
// A connection object with the library's settings and its opening with the
// server, login, password and database given separately: what every part of
// the library that connects uses.

#include <QString>
#include <memory>

namespace platform::db {
class Connection;
}

// The database the library connects to for work on the server as a whole
// (the list of databases, the check of a login).
inline const QString BazaSerwera = QStringLiteral("postgres");

// A connection object with the library's settings: kept open, statements
// limited to 300 s.
std::unique_ptr<platform::db::Connection> NowyObiektPolaczenia();
// Opens the connection with the parameters given separately; false and the
// reason when the server refuses. The connection is closed first.
bool OtworzObiekt(platform::db::Connection &polaczenie, const QString &serwer, const QString &login,
                  const QString &haslo, const QString &baza, QString *blad = nullptr);
