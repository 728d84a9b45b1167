#pragma once
// What a connection to the PostgreSQL server is opened with. Apart from the
// connection itself, so that a small program reading its server from a
// settings file needs no more than Qt's core.

#include <QString>

namespace platform::db {

struct ConnectionParams {
    QString host;      // server address; empty = the local socket
    int port = 0;      // 0 = the driver's default
    QString user;
    QString password;
    QString database;
    QString applicationName; // shown in pg_stat_activity (the workstation)

    // PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE of the environment.
    static ConnectionParams fromEnvironment();
    // "host[:port]" as typed in the login dialog's server field.
    void setServer(const QString &server);
};

} // namespace platform::db
