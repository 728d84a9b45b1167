#include "platform/db/Connection.h"

#include "platform/db/DbError.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace platform::db {

namespace {

const char *const driverName = "QPSQL";

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("rolvana_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A value in the driver's connection-option syntax. The driver turns every
// ";" of the options into a blank, so none may remain in a value.
QString optionValue(QString value)
{
    value.replace(u';', u' ');
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

QString connectOptions(const ConnectionParams &params)
{
    QString options = QStringLiteral("client_encoding=UTF8");
    if (!params.applicationName.isEmpty())
        options += ";application_name=" + optionValue(params.applicationName);
    return options;
}

} // namespace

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
    if (text.count(u':') != 1) { // a name, or a bare IPv6 address
        host = text;
        return;
    }
    const int colon = text.indexOf(u':');
    host = text.left(colon);
    port = text.mid(colon + 1).toInt();
}

Connection::Connection(QObject *parent) : QObject(parent), name_(uniqueConnectionName()) {}

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the driver connection goes anyway.
    }
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

void Connection::setParams(const ConnectionParams &params) { params_ = params; }

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(name_) && database().isOpen();
}

void Connection::open()
{
    if (isOpen())
        return;
    openDriver();
    try {
        if (AfterConnect)
            AfterConnect(*this);
    } catch (...) {
        closeDriver();
        throw;
    }
    emit opened();
}

void Connection::openDriver()
{
    // Created here, not in the constructor: the driver connection belongs to
    // the thread that opens it.
    QSqlDatabase db = QSqlDatabase::contains(name_) ? database()
                                                    : QSqlDatabase::addDatabase(driverName, name_);
    // Each parameter goes to the driver on its own, which quotes it into the
    // connection string; passwords may hold any character.
    db.setHostName(params_.host);
    db.setPort(params_.port > 0 ? params_.port : -1);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    db.setDatabaseName(params_.database);
    db.setConnectOptions(connectOptions(params_));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open())
        throw DbError::fromSqlError(db.lastError());
    inTransaction_ = false;
    setSessionTimeZone(db);
}

// The driver writes date-times as UTC instants and reads timestamps as local
// time; both agree only when the session's zone is the workstation's. A zone
// the server does not know leaves the server's own.
void Connection::setSessionTimeZone(const QSqlDatabase &db)
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        return;
    QSqlQuery query(db);
    query.exec("set timezone to " + quote(QString::fromLatin1(zone)));
}

void Connection::closeDriver()
{
    if (QSqlDatabase::contains(name_))
        database().close();
    inTransaction_ = false;
}

void Connection::close()
{
    if (!isOpen())
        return;
    try {
        if (AfterDisconnect)
            AfterDisconnect(*this);
    } catch (...) {
        closeDriver();
        emit closed();
        throw;
    }
    closeDriver();
    emit closed();
}

void Connection::beginTrans()
{
    requireOpen();
    if (!database().transaction())
        throw DbError::fromSqlError(database().lastError());
    inTransaction_ = true;
}

void Connection::commitTrans()
{
    requireOpen();
    const bool ok = database().commit();
    inTransaction_ = false; // a failed COMMIT ends the transaction too
    if (!ok)
        throw DbError::fromSqlError(database().lastError());
}

void Connection::rollbackTrans()
{
    requireOpen();
    const bool ok = database().rollback();
    inTransaction_ = false;
    if (!ok)
        throw DbError::fromSqlError(database().lastError());
}

QString Connection::sessionUser()
{
    requireOpen();
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("select session_user")) || !query.next())
        throw DbError::fromSqlError(query.lastError());
    return query.value(0).toString();
}

void Connection::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."));
}

QString quote(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

} // namespace platform::db
