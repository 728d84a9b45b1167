#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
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

// A database of its own collation: a clone takes the template's, so it is
// made from template0 and sql/ with the administrator's part (sql/admin/)
// is applied to it file by file, as the template is built.
void createCollatedDatabase(const QString &name, const QString &collation)
{
    static const QRegularExpression valid("^[A-Za-z_]+(\\.[A-Za-z0-9-]+)?$");
    if (!valid.match(collation).hasMatch())
        throw std::runtime_error("not a collation: " + collation.toStdString());
    runPsql("postgres", "drop database if exists " + name + " with (force);\n"
                        "create database " + name + " template template0 encoding 'UTF8' locale '" + collation + "';\n");
    for (const char *part : {"/sql", "/sql/admin"}) {
        const QDir dir(QStringLiteral(ROLVANA_SOURCE_DIR) + part);
        for (const QString &file : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + file.toStdString());
            runPsql(name, "begin;\n" + QString::fromUtf8(f.readAll()) + "\ncommit;\n");
        }
    }
    runPsql(name, "select db_setup_access();");
}

// Runs one of the project's scripts; its error output in the exception.
void runScript(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ROLVANA_SOURCE_DIR "/") + script, args);
    // A busy machine (several suites building demo databases at once) may
    // take minutes; a hung server still ends the suite.
    if (!p.waitForFinished(500000))
        throw std::runtime_error((script + " did not finish within 500 s").toStdString());
    if (p.exitCode() != 0)
        throw std::runtime_error((script + " failed: " + QString::fromUtf8(p.readAllStandardError())).toStdString());
}

} // namespace

bool serverConfigured() { return !qEnvironmentVariableIsEmpty("PGHOST"); }

QString serverAddress(const platform::db::ConnectionParams &params)
{
    return params.host + ":" + QString::number(params.port);
}

platform::db::ConnectionParams createDatabase(const QString &name, bool demo, const QString &collation)
{
    if (!collation.isEmpty()) {
        createCollatedDatabase(name.toLower(), collation);
        platform::db::ConnectionParams params = platform::db::ConnectionParams::fromEnvironment();
        params.database = name.toLower();
        return params;
    }
    // ROLVANA_TEST_UPGRADED_FROM=VERSION: the database an older version
    // left (tests/upgrade/vVERSION, demo data included), upgraded as an
    // office's is, so that a suite runs against an upgraded database.
    const QString from = qEnvironmentVariable("ROLVANA_TEST_UPGRADED_FROM");
    if (!from.isEmpty()) {
        runScript("tests/upgrade/restore-fixture", {from, name.toLower()});
        runScript("scripts/db-create", {name, "--upgrade"});
    } else {
        // The suite's database is made anew each run.
        QStringList args{name, "--replace"};
        if (demo)
            args << "--demo";
        runScript("scripts/db-create", args);
    }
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
    platform::db::ConnectionParams params = platform::db::ConnectionParams::fromEnvironment();
    {
        // Logins belong to the server, not to one database: suites running
        // side by side make the same login at once, and the server refuses the
        // second change of its row ("tuple concurrently updated").
        const QString server = QString(serverAddress(params)).replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        QLockFile serverLogins(QDir::temp().filePath("rolvana-logins-" + server + ".lock"));
        serverLogins.setStaleLockTime(0);
        if (!serverLogins.lock())
            throw std::runtime_error("cannot lock the server's logins");
        runPsql(database, "select serwer.db_create_operator(:'login', :'pw', " + array + ");",
                {"login=" + login, "pw=" + password});
    }
    params.database = database.toLower();
    params.user = login;
    params.password = password;
    return params;
}

} // namespace testsupport
