/*
 * Fills ConnectionParams from the environment variables libpq reads, or from the server field as
 * typed. An unset or non-numeric port comes out as 0, the driver's default.
 */
#include "platform/db/ConnectionParams.h"

namespace platform::db {

ConnectionParams ConnectionParams::fromEnvironment()
{
    ConnectionParams params;
    params.host = qEnvironmentVariable("PGHOST");
    params.port = qEnvironmentVariableIntValue("PGPORT");
    params.user = qEnvironmentVariable("PGUSER");
    params.password = qEnvironmentVariable("PGPASSWORD");
    params.database = qEnvironmentVariable("PGDATABASE");
    params.applicationName = qEnvironmentVariable("PGAPPNAME");
    return params;
}

void ConnectionParams::setServer(const QString &server)
{
    const QString text = server.trimmed();
    port = 0;
    if (text.startsWith(u'[')) { // [IPv6]:port
        const int close = text.indexOf(u']');
        host = text.mid(1, close - 1);
        if (close >= 0 && text.mid(close + 1, 1) == QLatin1String(":"))
            port = text.mid(close + 2).toInt();
        return;
    }
    // For example, "db:5433" gives host "db" and port 5433, and "[::1]:5433" is handled above.
    // "fe80::1" has more than one colon, so the whole text becomes the host.
    if (text.count(u':') != 1) { // a name, or a bare IPv6 address
        host = text;
        return;
    }
    const int colon = text.indexOf(u':');
    host = text.left(colon);
    port = text.mid(colon + 1).toInt();
}

} // namespace platform::db
