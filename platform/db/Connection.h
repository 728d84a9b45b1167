#pragma once
// A connection to the PostgreSQL server: its parameters, handlers run after it
// opens and closes, and transactions.

#include <QObject>
#include <QString>
#include <functional>

class QSqlDatabase;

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

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return inTransaction_; }

    // The driver connection, for the layer's own classes.
    QSqlDatabase database() const;
    QString connectionName() const { return name_; }

    // The server's name of the connected role (session_user).
    QString sessionUser();

signals:
    void opened();
    void closed();

private:
    void openDriver();
    void closeDriver();
    static void setSessionTimeZone(const QSqlDatabase &db);
    void requireOpen() const;

    ConnectionParams params_;
    QString name_;
    bool keepConnection_ = true;
    bool inTransaction_ = false;
};

// The one routine that quotes a text as an SQL string literal ('O''Brien').
QString quote(const QString &text);

} // namespace platform::db
