#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStringList>
#include <stdexcept>

namespace testsupport {

namespace {

void runPsql(const QString &database, const QString &sql, const QStringList &vars = {})
{
    QProcess p;
    QStringList args{"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", database};
    for (const QString &v : vars)
        args << "-v" << v;
    p.start("psql", args);
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(("psql failed: " + QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
}

} // namespace

bool serverConfigured() { return !qEnvironmentVariableIsEmpty("PGHOST"); }

QString serverAddress(const platform::db::ConnectionParams &params)
{
    return params.host + ":" + QString::number(params.port);
}

platform::db::ConnectionParams createDatabase(const QString &name, bool demo)
{
    QProcess p;
    QStringList args{name};
    if (demo)
        args << "--demo";
    p.start(QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"), args);
    // A busy machine (several suites building demo databases at once) may
    // take minutes; a hung server still ends the suite.
    if (!p.waitForFinished(500000))
        throw std::runtime_error("db-create did not finish within 500 s");
    if (p.exitCode() != 0)
        throw std::runtime_error(("db-create failed: " + QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
    platform::db::ConnectionParams params = platform::db::ConnectionParams::fromEnvironment();
    params.database = name.toLower();
    return params;
}

void execAsAdmin(const QString &database, const QString &sql) { runPsql(database, sql); }

platform::db::ConnectionParams createOperator(const QString &database, const QString &login,
                                              const QString &password, const QStringList &rights)
{
    QString array = "array[]::text[]";
    if (!rights.isEmpty())
        array = "array['" + rights.join("','") + "']";
    runPsql(database, "select db_create_operator(:'login', :'pw', " + array + ");",
            {"login=" + login, "pw=" + password});
    platform::db::ConnectionParams params = platform::db::ConnectionParams::fromEnvironment();
    params.database = database.toLower();
    params.user = login;
    params.password = password;
    return params;
}

} // namespace testsupport
