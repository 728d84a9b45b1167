#include "platform/db/Connection.h"

#include "platform/db/ClerkMessage.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWatch.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimeZone>
#include <libpq-fe.h>
#include <poll.h>

namespace platform::db {

namespace {

const char *const driverName = "QPSQL";

QString noConnectionMessage() { return QStringLiteral("Brak połączenia z bazą danych."); }

QString lostTransactionMessage()
{
    return connectionLostMessage() +
           QStringLiteral(" Otwarta transakcja została wycofana, zmiany nie zostały zapisane.");
}

// The SQLSTATE of a lost server: a connection exception, or the server ending
// the session (pg_terminate_backend, shutdown, crash recovery).
bool lostServerState(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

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

// Whether the server has ended the session since the last statement: what
// it sent meanwhile is read without waiting, and a closed socket says so.
bool sessionEnded(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || !handle.data())
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return false;
    // The server's farewell and the end of the stream come as two reads.
    for (int read = 0; read < 4 && PQstatus(conn) == CONNECTION_OK; ++read) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (socket.fd < 0 || ::poll(&socket, 1, 0) <= 0)
            return false;
        if (PQconsumeInput(conn) == 0)
            break;
    }
    if (PQstatus(conn) == CONNECTION_OK)
        return false;
    logServerError(QString(), QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    return true;
}

QString connectOptions(const ConnectionParams &params)
{
    // Literals are written by quote() so that the setting cannot matter; the
    // statements of the program assume the server's default all the same.
    // A statement waits for another's lock no longer than lockWaitSeconds():
    // the clerk is then told whose session holds it (lockWaitMessage).
    QString options = QStringLiteral("client_encoding=UTF8;options='-c standard_conforming_strings=on "
                                     "-c lock_timeout=%1s'")
                          .arg(lockWaitSeconds());
    if (!params.applicationName.isEmpty())
        options += ";application_name=" + optionValue(params.applicationName);
    return options;
}

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent), name_(uniqueConnectionName()), watch_(std::make_unique<LockWatch>(lockWaitSeconds() * 1000))
{
}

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
        throw DbError::fromSqlError(db.lastError(), params_.user, params_.database);
    endTransaction();
    driverOpen_ = true;
    lost_ = false;
    lostTransaction_ = false;
    setSessionTimeZone(db);
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && handle.data())
        watch_->attach(params_, PQbackendPID(*static_cast<PGconn *const *>(handle.constData())));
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
    watch_->detach();
    if (QSqlDatabase::contains(name_))
        database().close();
    driverOpen_ = false;
    endTransaction();
}

void Connection::close()
{
    // Closed on purpose: no reconnecting on the next statement.
    lost_ = false;
    lostTransaction_ = false;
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

void Connection::ensureOpen()
{
    if (isOpen()) {
        if (!sessionEnded(database()))
            return;
        // Ended while idle (an administrator, a restarted server): nothing
        // of the statement to come was sent, so outside a transaction it
        // runs on a new session as if nothing had happened.
        lost_ = true;
        lostTransaction_ = inTransaction_;
        closeDriver();
    }
    if (!lost_)
        throw DbError(noConnectionMessage());
    // Statements of a transaction the server dropped must not run on their own
    // in a new session; the caller rolls back (or begins anew) first.
    if (lostTransaction_)
        throw DbError(lostTransactionMessage(), QStringLiteral("08006"));
    try {
        open(); // the same parameters, and AfterConnect sets the session up again
    } catch (const DbError &) {
        throw DbError(connectionLostMessage(), QStringLiteral("08006"));
    }
    if (AfterReconnect)
        AfterReconnect(*this);
}

void Connection::ensureSession()
{
    if (isOpen() || (lost_ && !lostTransaction_))
        ensureOpen();
}

bool Connection::serverGone(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    if (lostServerState(state))
        return true;
    if (!state.isEmpty() || !driverOpen_)
        return false;
    if (!isOpen()) // the driver saw the connection break
        return true;
    // Every error of the server carries an SQLSTATE; one without comes from
    // the client side, maybe from a connection that broke. Ask the server.
    QSqlQuery probe(database());
    if (probe.exec(QStringLiteral("select 1")))
        return false;
    return probe.lastError().nativeErrorCode().isEmpty() ||
           lostServerState(probe.lastError().nativeErrorCode());
}

DbError Connection::statementFailed(const QSqlError &error)
{
    if (serverGone(error)) {
        logServerError(error.nativeErrorCode(), error.text().trimmed());
        const bool wasInTransaction = inTransaction_;
        closeDriver();
        lost_ = true;
        lostTransaction_ = wasInTransaction;
        return DbError(wasInTransaction ? lostTransactionMessage() : connectionLostMessage(),
                       QStringLiteral("08006"));
    }
    return statementFailed(DbError::fromSqlError(error));
}

DbError Connection::statementFailed(const DbError &error)
{
    const QSqlError asDriver(QString(), error.message(), QSqlError::StatementError, error.sqlState());
    if (serverGone(asDriver))
        return statementFailed(asDriver);
    DbError e = error;
    // A wait for a lock that the server ended (lock_timeout) or this
    // program (the waits of the save came to its limit in all, or it waited
    // for an update run's step).
    if (e.sqlState() == u"55P03" || (e.sqlState() == u"57014" && watch_->cancelledLast())) {
        const QString upgrade = watch_->upgradeUnderWay();
        QString text;
        if (!upgrade.isEmpty()) {
            text = upgradeWaitMessage(params_.database, upgrade);
        } else {
            const QString holders = watch_->holdersOfLast();
            const QString lookError = watch_->lookErrorOfLast();
            if (holders.isEmpty() && !lookError.isEmpty())
                text = lookFailedMessage(lookError);
            else
                text = watch_->runHeldLast() && !holders.isEmpty() ? holders : lockWaitMessage(holders);
        }
        e = DbError(text, QStringLiteral("55P03"));
    }
    if (AfterServerError && !e.sqlState().isEmpty())
        AfterServerError(*this, e);
    // Any server error aborts the transaction; its commit reports the first.
    if (inTransaction_ && firstError_.isEmpty() && !e.sqlState().isEmpty()) {
        firstError_ = e.message();
        firstErrorState_ = e.sqlState();
    }
    return e;
}

void Connection::exec(const QString &sql)
{
    ensureOpen();
    QSqlQuery query(database());
    if (!query.exec(sql))
        throw statementFailed(query.lastError());
}

void Connection::endTransaction()
{
    watch_->transactionEnded();
    inTransaction_ = false;
    savepoints_.clear();
    firstError_.clear();
    firstErrorState_.clear();
}

void Connection::beginTrans()
{
    if (inTransaction_)
        throw DbError(QStringLiteral("Transakcja jest już otwarta; zagnieżdżona transakcja "
                                     "wymaga punktu zapisu."));
    lostTransaction_ = false; // the caller starts afresh after a lost one
    ensureOpen();
    if (!database().transaction())
        throw statementFailed(database().lastError());
    endTransaction();
    inTransaction_ = true;
}

void Connection::commitTrans()
{
    if (lostTransaction_) {
        lostTransaction_ = false;
        throw DbError(lostTransactionMessage(), QStringLiteral("08006"));
    }
    if (!inTransaction_)
        throw DbError(QStringLiteral("Brak otwartej transakcji do zatwierdzenia."));
    if (!firstError_.isEmpty()) {
        // The server has aborted the transaction: end it, and tell why.
        const DbError first(firstError_, firstErrorState_);
        database().rollback();
        endTransaction();
        throw first;
    }
    bool committed;
    {
        // Deferred checks at the commit may wait for rows, too.
        LockWatch::Scope watched(watch_.get(), true);
        committed = database().commit();
    }
    if (committed) {
        endTransaction();
        return;
    }
    // A deferred check failing at the commit, or a lost server. The driver's
    // text of a commit that the server turned into a rollback is empty ("()").
    DbError e = statementFailed(database().lastError());
    const bool lost = lost_;
    const QString first = firstError_;
    const QString firstState = firstErrorState_;
    endTransaction();
    lostTransaction_ = false; // the caller is told now
    if (lost)
        throw e;
    if (!first.isEmpty())
        throw DbError(first, firstState);
    throw DbError(QStringLiteral("Transakcja została wycofana przez serwer."), e.sqlState());
}

void Connection::rollbackTrans()
{
    if (lostTransaction_) { // the server dropped it with the connection
        lostTransaction_ = false;
        return;
    }
    if (!inTransaction_)
        return;
    if (!isOpen()) {
        endTransaction();
        return;
    }
    if (database().rollback()) {
        endTransaction();
        return;
    }
    DbError e = statementFailed(database().lastError());
    endTransaction();
    if (lost_) { // gone with the server all the same
        lostTransaction_ = false;
        return;
    }
    throw e;
}

namespace {

bool validSavepointName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return identifier.match(name).hasMatch();
}

} // namespace

QString Connection::setSavepoint(const QString &name)
{
    if (!inTransaction_)
        throw DbError(QStringLiteral("Punkt zapisu wymaga otwartej transakcji."));
    const QString savepoint =
        name.isEmpty() ? QStringLiteral("rv_punkt_%1").arg(++savepointCounter_) : name;
    if (!validSavepointName(savepoint))
        throw DbError(QStringLiteral("Niepoprawna nazwa punktu zapisu: %1").arg(savepoint));
    exec(QStringLiteral("savepoint ") + savepoint);
    savepoints_ << savepoint;
    return savepoint;
}

int Connection::savepointIndex(const QString &name) const
{
    const int index = savepoints_.lastIndexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("Nie ma punktu zapisu %1.").arg(name));
    return index;
}

void Connection::releaseSavepoint(const QString &name)
{
    const int index = savepointIndex(name);
    exec(QStringLiteral("release savepoint ") + name);
    savepoints_.resize(index);
}

void Connection::rollbackToSavepoint(const QString &name)
{
    const int index = savepointIndex(name);
    exec(QStringLiteral("rollback to savepoint ") + name);
    savepoints_.resize(index + 1);
    // The transaction is sound again: an error before the savepoint would
    // have refused the savepoint itself.
    firstError_.clear();
    firstErrorState_.clear();
}

QString Connection::sessionUser()
{
    ensureOpen();
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("select session_user")))
        throw statementFailed(query.lastError());
    query.next();
    return query.value(0).toString();
}

int lockWaitSeconds() { return 5; }

QString lockWaitMessage(const QString &holders)
{
    if (holders.isEmpty())
        return QStringLiteral("Zapis czekał ponad %1 s na dane, których używała inna sesja, i został przerwany; "
                              "nic nie zapisano. Spróbuj ponownie.")
            .arg(lockWaitSeconds());
    return QStringLiteral("Zapis czekał ponad %1 s na dane, które trzyma inna sesja: %2. Przerwano go; nic nie "
                          "zapisano. Spróbuj ponownie, gdy tamta sesja skończy pracę, albo poproś administratora "
                          "bazy o jej zakończenie.")
        .arg(lockWaitSeconds())
        .arg(holders);
}

QString lookFailedMessage(const QString &lookError)
{
    return QStringLiteral("%1. Zapis, który czekał na dane innej sesji, przerwano; nic nie zapisano. Spróbuj "
                          "ponownie, a gdy błąd się powtórzy, powiadom administratora bazy.")
        .arg(lookError);
}

QString upgradeWaitMessage(const QString &database, const QString &upgrade)
{
    return QStringLiteral("Baza danych %1 jest właśnie aktualizowana do nowej wersji programu (%2): do końca "
                          "aktualizacji jej dane są zajęte. Polecenie czekało ponad %3 s i zostało przerwane; nic "
                          "nie zapisano. Spróbuj ponownie po zakończeniu aktualizacji.")
        .arg(database, upgrade)
        .arg(lockWaitSeconds());
}

QString connectionLostMessage()
{
    return QStringLiteral("Utracono połączenie z serwerem bazy danych.");
}

// Without a backslash a plain literal reads the same under either setting of
// standard_conforming_strings; with one, an escape string literal (E'...')
// does, its backslashes doubled. NUL cannot be sent in a statement at all.
QString quote(const QString &text)
{
    QString body = text;
    body.remove(QChar(u'\0'));
    body.replace(u'\'', QStringLiteral("''"));
    if (!body.contains(u'\\'))
        return u'\'' + body + u'\'';
    body.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("E'") + body + u'\'';
}

} // namespace platform::db
