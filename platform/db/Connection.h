#pragma once
// A connection to the PostgreSQL server: its parameters, handlers run after it
// opens and closes, transactions and savepoints, and what happens when the
// server goes away.

#include "platform/db/ConnectionParams.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlError;

namespace platform::db {

class DbError;
class LockWatch;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setParams(const ConnectionParams &params);
    const ConnectionParams &params() const { return params_; }
    // Kept for the callers' sake: a connection here always stays open until
    // closed.
    void setKeepConnection(bool keep) { keepConnection_ = keep; }
    bool keepConnection() const { return keepConnection_; }

    // Opens the connection, then runs AfterConnect. An error of the server or
    // of the handler closes the connection again and is thrown as DbError.
    void open();
    // Runs AfterDisconnect and closes; does nothing when closed.
    void close();
    bool isOpen() const;

    // Handlers, assigned by the owner.
    std::function<void(Connection &)> AfterConnect;
    std::function<void(Connection &)> AfterDisconnect;
    // Run when a statement found the session ended by the server and the
    // connection was opened again (after AfterConnect), before that
    // statement: what the program held on the lost session is taken back
    // here. An error it throws fails the statement, which then is not run.
    std::function<void(Connection &)> AfterReconnect;
    // Run on each error the server reports for a statement (not a lost
    // server), before it is thrown: what the error means for what the
    // program holds is handled here, and the handler may replace the
    // clerk's message. It runs no statement of its own.
    std::function<void(Connection &, DbError &)> AfterServerError;

    // One transaction at a time: a begin while one is open is refused (work
    // nested in a transaction uses savepoints, see TransactionGuard).
    void beginTrans();
    // A transaction the server has aborted is rolled back and its first
    // error thrown.
    void commitTrans();
    // Does nothing when no transaction is open.
    void rollbackTrans();
    bool inTransaction() const { return inTransaction_; }

    // Savepoints of the open transaction, innermost last. A name is the
    // layer's own identifier; an empty one is made up. Rolling back to a
    // savepoint keeps it and undoes the error that aborted the transaction
    // after it, so that the run can go on.
    QString setSavepoint(const QString &name = QString());
    void releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    QStringList savepoints() const { return savepoints_; }

    // The driver connection, for the layer's own classes.
    QSqlDatabase database() const;
    // For the layer's own classes, before each statement: opens the
    // connection again when the server was lost outside a transaction (one
    // attempt per call); otherwise throws DbError when it is not open.
    void ensureOpen();
    // Before work that the session decides (a row about to be stamped with
    // what the program holds on it): a session the server ended is replaced
    // now, as the next statement would replace it. Nothing on a connection
    // closed on purpose, or whose transaction was lost.
    void ensureSession();
    // For the layer's own classes, after each failed statement: the error to
    // throw. A lost server closes the connection and is reported as such; the
    // first error of a transaction is kept for its commit.
    DbError statementFailed(const QSqlError &error);
    // The same for an error already in the clerk's words (a statement run
    // through libpq): its text is kept, never told over again.
    DbError statementFailed(const DbError &error);
    QString connectionName() const { return name_; }
    // For the layer's own classes, around each statement (LockWatch::Scope):
    // how long the session waits for others' locks, and for whom.
    LockWatch *lockWatch() const { return watch_.get(); }

    // The server's name of the connected role (session_user).
    QString sessionUser();

signals:
    void opened();
    void closed();

private:
    void openDriver();
    void closeDriver();
    static void setSessionTimeZone(const QSqlDatabase &db);
    void exec(const QString &sql);
    bool serverGone(const QSqlError &error);
    void endTransaction();
    int savepointIndex(const QString &name) const;

    ConnectionParams params_;
    QString name_;
    std::unique_ptr<LockWatch> watch_;
    bool keepConnection_ = true;
    bool inTransaction_ = false;
    bool driverOpen_ = false; // opened and not closed by us since
    QStringList savepoints_;
    int savepointCounter_ = 0;
    QString firstError_;      // the first error of the open transaction
    QString firstErrorState_;
    bool lost_ = false;            // the server went away; closed since
    bool lostTransaction_ = false; // ... while a transaction was open
};

// The text of a lost server.
QString connectionLostMessage();

// How long a save of the program waits, in all, for locks other sessions
// hold (the session's lock_timeout for each, LockWatch for all), and the
// clerk's text when it waited so long: holders names what it waited for and
// who holds it (m_kto_trzyma), empty when unknown.
int lockWaitSeconds();
QString lockWaitMessage(const QString &holders);
// The same wait, when the upgrade of the database to a new version holds its
// tables (upgrade: its session and since when).
QString upgradeWaitMessage(const QString &database, const QString &upgrade);
// The same save, stopped because the program could not see what it waited
// for (lookError: why, as LockWatch says it).
QString lookFailedMessage(const QString &lookError);

// The one routine that quotes a text as an SQL string literal ('O''Brien'),
// read the same whatever the server's standard_conforming_strings.
QString quote(const QString &text);

} // namespace platform::db
