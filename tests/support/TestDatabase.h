#pragma once
// Fresh databases for database tests, cloned from the template built from
// sql/ on the server named by the PG* environment (the test command's private
// server).

#include "platform/db/Connection.h"
#include <QString>

namespace testsupport {

// Creates (or re-creates) the database NAME and returns the superuser's
// parameters for it. With demo, the demo data is loaded too. Throws
// std::runtime_error when the server cannot be reached.
platform::db::ConnectionParams createDatabase(const QString &name, bool demo = false);

// Runs statements as the superuser on the given database; throws on error.
void execAsAdmin(const QString &database, const QString &sql);

// Creates a login role with a password and the given rights roles (e.g.
// "m_przeglad"), allowed to connect to the database. Returns its parameters.
platform::db::ConnectionParams createOperator(const QString &database, const QString &login,
                                              const QString &password,
                                              const QStringList &rights);

// True when the PG* environment names a server; database tests skip otherwise.
bool serverConfigured();

} // namespace testsupport
