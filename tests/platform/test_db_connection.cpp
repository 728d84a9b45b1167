// Connections, their handlers and transactions, and ad-hoc commands with a
// time-out, against the real server.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;

namespace {

// One name serves both databaseName and createOperator, so the operator is made in the database
// the suite uses.
const QString dbName = "t_db_connection";

class ConnectionTest : public testsupport::DatabaseSuite<ConnectionTest> {
public:
    static QString databaseName() { return dbName; }
    // Table t is created when the database is prepared; SetUp empties it before each test.
    static void prepareDatabase() { sql("create table t (id integer primary key, nazwa text);"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // Emptying t first means rowsOfT starts at 0 in every test, whatever an earlier test
        // inserted.
        sql("truncate t;");
        connection.setParams(admin());
        connection.open();
    }

    // Runs sql on the fixture's connection and returns the value in the first column of the first
    // row.
    QVariant scalar(const QString &sql)
    {
        Query q(&connection);
        q.setSql(sql);
        q.open();
        return q.valueAt(0, 0);
    }
    int rowsOfT() { return scalar("select count(*) from t").toInt(); }

    Connection connection;
};

TEST_F(ConnectionTest, passwordWithSeparatorsAndQuotesConnects)
{
    // The password holds a semicolon, an equals sign, a space, both kinds of quote and a
    // backslash, so it only connects if each is passed through intact.
    const QString password = "a;b=c 'd\"e\\f";
    const ConnectionParams op =
        testsupport::createOperator(dbName, "op_db_conn", password, {"m_przeglad"});
    Connection c;
    c.setParams(op);
    c.open();
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.sessionUser(), "op_db_conn");

    ConnectionParams wrong = op;
    // Adding one character makes the password wrong; open must then throw a DbError with the
    // message below and leave the connection closed.
    wrong.password = password + "x";
    Connection bad;
    bad.setParams(wrong);
    try {
        bad.open();
        FAIL() << "opened with a wrong password";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Niepoprawny identyfikator lub hasło."));
    }
    EXPECT_FALSE(bad.isOpen());
}

TEST_F(ConnectionTest, handlersRunWhileTheConnectionIsOpen)
{
    QStringList log;
    Connection c;
    c.setParams(admin());
    c.AfterConnect = [&](Connection &self) { log << "connect:" + self.sessionUser(); };
    // isOpen is formatted as a number, so the "1" expected below means this handler runs while the
    // connection is still open.
    c.AfterDisconnect = [&](Connection &self) {
        log << QString("disconnect:%1").arg(self.isOpen());
    };
    QObject::connect(&c, &Connection::opened, [&] { log << "opened"; });
    QObject::connect(&c, &Connection::closed, [&] { log << "closed"; });
    c.open();
    // A second open or close on a connection already in that state runs no handler and emits no
    // signal, so the log holds four entries.
    c.open(); // already open: nothing runs again
    c.close();
    c.close();
    // AfterConnect runs before the opened signal and AfterDisconnect before the closed signal.
    EXPECT_EQ(log, QStringList({"connect:" + admin().user, "opened", "disconnect:1", "closed"}));
}

TEST_F(ConnectionTest, failingAfterConnectLeavesTheConnectionClosed)
{
    Connection c;
    c.setParams(admin());
    bool disconnected = false;
    c.AfterDisconnect = [&](Connection &) { disconnected = true; };
    // An error thrown by AfterConnect reaches the caller of open with its message, the connection
    // stays closed, and AfterDisconnect does not run.
    c.AfterConnect = [](Connection &) { throw DbError("Brak uprawnień."); };
    try {
        c.open();
        FAIL() << "the handler's error was lost";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Brak uprawnień."));
    }
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(disconnected);

    // Exceptions other than DbError also pass through open unchanged.
    c.AfterConnect = [](Connection &) { throw std::logic_error("inny"); };
    EXPECT_THROW(c.open(), std::logic_error);
    EXPECT_FALSE(c.isOpen());

    // With the handler removed, the same object opens, so failed opens leave it fit for another
    // try.
    c.AfterConnect = nullptr;
    c.open();
    EXPECT_TRUE(c.isOpen());
}

TEST_F(ConnectionTest, sessionCarriesApplicationNameAndUtf8)
{
    ConnectionParams params = admin();
    params.applicationName = "Stanowisko 'A;1' \\ 2"; // the server keeps ASCII only
    Connection c;
    c.setParams(params);
    c.open();
    Query q(&c);
    // Reads back the application name, the client encoding under its canonical name, and a bound
    // text joined with a non-ASCII literal.
    q.setSql("select current_setting('application_name') a, "
             "pg_encoding_to_char(pg_char_to_encoding(current_setting('client_encoding'))) e, "
             ":t || 'ś' t");
    q.setParam("t", QString::fromUtf8("zażółć"));
    q.open();
    EXPECT_EQ(q.field("a").toString(), "Stanowisko 'A 1' \\ 2"); // the driver drops ";"
    EXPECT_EQ(q.field("e").toString(), "UTF8");
    // Text survives the round trip in both directions only if the session talks UTF-8.
    EXPECT_EQ(q.field("t").toString(), QString::fromUtf8("zażółćś"));
}

TEST_F(ConnectionTest, rollbackUndoesAndCommitKeeps)
{
    // One Command is reused: n is set once and keeps its value across both executes, while id
    // changes.
    Command insert(&connection);
    insert.setCommandText("insert into t values (:id, :n)");
    insert.setParam("n", "x");

    connection.beginTrans();
    EXPECT_TRUE(connection.inTransaction());
    insert.setParam("id", 1);
    insert.execute();
    connection.rollbackTrans();
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(rowsOfT(), 0);

    connection.beginTrans();
    insert.setParam("id", 2);
    insert.execute();
    connection.commitTrans();
    EXPECT_EQ(rowsOfT(), 1);
}

TEST_F(ConnectionTest, commitOfAFailedTransactionIsAnError)
{
    connection.beginTrans();
    Command c(&connection);
    // The second insert repeats key 1, so the batch fails and the server aborts the transaction.
    c.setCommandText("insert into t values (1, 'a'); insert into t values (1, 'b')");
    EXPECT_THROW(c.execute(), DbError);
    // Commit of the aborted transaction throws, yet the transaction is over afterwards and the
    // first insert was not kept.
    EXPECT_THROW(connection.commitTrans(), DbError);
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(rowsOfT(), 0);
}

TEST_F(ConnectionTest, commandRunsEveryStatementAndReportsTheLast)
{
    Command c(&connection);
    c.setCommandText("insert into t values (1,'a'),(2,'b'),(3,'c'); "
                     "update t set nazwa = 'z' where id < 3");
    // Both statements run; the count returned is that of the last, the update of ids 1 and 2, so
    // 2.
    EXPECT_EQ(c.execute(), 2);

    // An error in a later statement must not be lost.
    c.setCommandText("update t set nazwa = 'y'; insert into t values (1, 'dup')");
    try {
        c.execute();
        FAIL() << "the duplicate key went unnoticed";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Taki wpis już istnieje")))
            << e.message().toStdString();
        // 23505 is the SQLSTATE for a unique violation.
        EXPECT_EQ(e.sqlState(), "23505");
    }
}

TEST_F(ConnectionTest, commandTimeoutStopsTheStatementAndIsUndoneAfterwards)
{
    // The check runs once outside and once inside a transaction, on the same connection.
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        if (inTransaction)
            connection.beginTrans();
        Command sleep(&connection);
        sleep.setCommandText("select pg_sleep(10)");
        // A one-second time-out against a ten-second sleep.
        sleep.setTimeout(1);
        QElapsedTimer timer;
        timer.start();
        try {
            sleep.execute();
            FAIL() << "the time-out did not fire";
        } catch (const DbError &e) {
            // 57014 is the SQLSTATE for a cancelled statement.
            EXPECT_EQ(e.sqlState(), "57014");
        }
        EXPECT_GE(timer.elapsed(), 900);
        // Well before the statement's own ten seconds: the time-out ended it.
        EXPECT_LT(timer.elapsed(), 9000);
        // The transaction is aborted by the cancel, so it is rolled back before the session is
        // queried again.
        if (inTransaction)
            connection.rollbackTrans();
        // statement_timeout reads "0" afterwards in both cases, so the time-out applied only to
        // the cancelled statement.
        EXPECT_EQ(scalar("select current_setting('statement_timeout')").toString(), "0");
    }
    Command quick(&connection);
    quick.setCommandText("select pg_sleep(0.1)");
    quick.setTimeout(1);
    // A statement finishing within its time-out runs normally.
    EXPECT_NO_THROW(quick.execute());
}

TEST_F(ConnectionTest, closedConnectionIsAClearError)
{
    // The connection is never opened, so execute must report the missing connection with this
    // message.
    Connection c;
    Command cmd(&c);
    cmd.setCommandText("select 1");
    try {
        cmd.execute();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Brak połączenia z bazą danych."));
    }
}

} // namespace
