#pragma once
// What the benchmarks of the program's forms share: the program's modules
// on the volume database, a settings file with the fee year in a directory of
// their own, no message box expected, and one value through libpq.

#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "bench/BenchSupport.h"
#include "fees/ModulOplat.h"
#include "persons/ModulOsob.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bench {

// The first value of a statement's first row ("" without rows).
inline QString one(PGconn *conn, const QString &sql)
{
    PGresult *r = plainExec(conn, sql);
    const QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
}

// Works in `work` with the fee year given, connects the program's modules
// and a plain libpq connection (PG* of the environment); null on failure,
// said on stderr. A message box ends the run.
inline PGconn *startProgram(const QTemporaryDir &work, int rokOplaty)
{
    QDir::setCurrent(work.path());
    QFile ini(QStringLiteral("KXVVelta.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return nullptr;
    ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(rokOplaty).toUtf8());
    ini.close();
    PGconn *conn = PQconnectdb("");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return nullptr;
    }
    dmRolvana = new TdmRolvana;
    dmRolvana->ADO->setParams(platform::db::ConnectionParams::fromEnvironment());
    dmRolvana->ADO->open();
    DMsp = new TDMsp;
    ZarejestrujModulOsob();
    ZarejestrujModulOplat();
    platform::ui::setResponder([](const platform::ui::MessageRequest &m) {
        std::fprintf(stderr, "box: %s\n", m.text.toUtf8().constData());
        std::exit(1);
        return 0;
    });
    return conn;
}

} // namespace bench
