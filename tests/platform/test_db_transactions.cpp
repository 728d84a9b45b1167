// Transactions, savepoints and their guards, a server that goes away, and
// literals that read the same whatever the server's settings, against the
// real server.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Savepoint.h"
#include "platform/db/SqlExecutor.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::db;
using testsupport::messageOf;

namespace {

const QString dbName = "t_db_transactions";

class TransactionTest : public testsupport::DatabaseSuite<TransactionTest> {
public:
    static QString databaseName() { return dbName; }
    static void prepareDatabase()
    {
        sql("create table t (id integer primary key, nazwa text);"
            // The setting the quoting must not depend on, as a server may have it.
            "alter database " + dbName + " set standard_conforming_strings = off;");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        sql("truncate t;");
        connection.setParams(admin());
        connection.open();
    }

    QVariant scalar(const QString &statement, Connection *on = nullptr)
    {
        Query q(on ? on : &connection);
        q.setSql(statement);
        q.open();
        return q.valueAt(0, 0);
    }
    void run(const QString &statement)
    {
        Command c(&connection);
        c.setCommandText(statement);
        c.execute();
    }
    void insert(int id) { run(QString("insert into t values (%1, 'x')").arg(id)); }
    QString ids()
    {
        return scalar("select coalesce(string_agg(id::text, ',' order by id), '') from t")
            .toString();
    }
    // Ends the connection's session from another one, as an administrator
    // or a restarted server would.
    void terminateSession()
    {
        const int pid = scalar("select pg_backend_pid()").toInt();
        Connection other;
        other.setParams(admin());
        other.open();
        ASSERT_TRUE(scalar(QString("select pg_terminate_backend(%1, 5000)").arg(pid), &other)
                        .toBool());
    }

    Connection connection;
};

// ---- Literals ---------------------------------------------------------------

TEST_F(TransactionTest, quotedTextsReadBackWhateverStandardConformingStrings)
{
    EXPECT_EQ(scalar("select current_setting('standard_conforming_strings')").toString(), "on")
        << "the session sets the server's default";
    const QString texts[] = {
        "O'Brien", "a\\b", "\\", "x\\", "\\'", "\\\\''", "\\'; select 1; --", "C:\\nowy\\tekst",
        QString::fromUtf8("zażółć \\ gęślą"), "",
    };
    for (const char *setting : {"off", "on"}) {
        run(QString("set standard_conforming_strings = %1").arg(setting));
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(setting) + ": " + text.toStdString());
            EXPECT_EQ(scalar("select " + quote(text)).toString(), text);
            EXPECT_EQ(scalar("select " + SqlExecutor::literal(QVariant(text))).toString(), text);
        }
        EXPECT_EQ(scalar("select " + SqlExecutor::literal(QByteArray("\\'\0x", 4)) + " = decode('5c270078', 'hex')")
                      .toBool(),
                  true);
    }
    // A negative number after a minus stays a number, not a comment.
    for (const QVariant &n : {QVariant(-1), QVariant(qlonglong(-7)), QVariant(-2.5), QVariant(3)})
        EXPECT_EQ(scalar("select 10-" + SqlExecutor::literal(n)).toDouble(), 10 - n.toDouble()) << n.toString().toStdString();
    EXPECT_EQ(scalar("select " + quote(QString("a") + QChar(0) + "'b")).toString(), "a'b")
        << "NUL cannot reach the server; it must not cut the statement";
}

// ---- Transactions -----------------------------------------------------------

TEST_F(TransactionTest, nestedBeginIsRefusedAndLeavesTheOuterOne)
{
    connection.beginTrans();
    insert(1);
    try {
        connection.beginTrans();
        FAIL() << "a nested begin was accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Transakcja jest już otwarta")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(connection.inTransaction());
    insert(2);
    connection.commitTrans();
    EXPECT_EQ(ids(), "1,2");
    EXPECT_THROW(connection.commitTrans(), DbError) << "nothing left to commit";
    EXPECT_NO_THROW(connection.rollbackTrans());
}

TEST_F(TransactionTest, commitOfAnAbortedTransactionRollsBackWithTheFirstError)
{
    connection.beginTrans();
    insert(1);
    const QString first = messageOf([&] { insert(1); });
    const QString later = messageOf([&] { insert(2); }); // refused: the transaction is aborted
    ASSERT_NE(first, later);
    try {
        connection.commitTrans();
        FAIL() << "the commit of an aborted transaction succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), first);
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(ids(), "");
    // The connection goes on as before.
    connection.beginTrans();
    insert(3);
    connection.commitTrans();
    EXPECT_EQ(ids(), "3");
}

// The clerk is told in Polish what the server refused.
TEST_F(TransactionTest, commitFailingAtADeferredCheckReportsTheRefusal)
{
    run("create temporary table a (id integer primary key);"
        "create temporary table b (a integer references a deferrable initially deferred)");
    connection.beginTrans();
    run("insert into b values (7)");
    try {
        connection.commitTrans();
        FAIL() << "the deferred check passed";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlState(), "23503");
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Operacja narusza powiązania danych")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(connection.inTransaction());
}

TEST_F(TransactionTest, savepointsNestAndGoOnAfterAToleratedError)
{
    EXPECT_THROW(connection.setSavepoint(), DbError) << "no transaction is open";
    connection.beginTrans();
    insert(1);
    connection.setSavepoint("przed_2");
    insert(2);
    const QString inner = connection.setSavepoint();
    EXPECT_EQ(connection.savepoints(), QStringList({"przed_2", inner}));
    EXPECT_THROW(insert(1), DbError);
    connection.rollbackToSavepoint(inner); // the duplicate is tolerated
    insert(3);
    connection.rollbackToSavepoint("przed_2"); // undoes 2, 3 and the inner savepoint
    EXPECT_EQ(connection.savepoints(), QStringList({"przed_2"}));
    insert(4);
    connection.releaseSavepoint("przed_2");
    EXPECT_TRUE(connection.savepoints().isEmpty());
    EXPECT_THROW(connection.rollbackToSavepoint("przed_2"), DbError) << "released";
    EXPECT_THROW(connection.setSavepoint("x; rollback"), DbError) << "not an identifier";
    connection.commitTrans();
    EXPECT_EQ(ids(), "1,4");
}

TEST_F(TransactionTest, savepointObjectUndoesItsStepUnlessReleased)
{
    connection.beginTrans();
    for (int id : {1, 1, 2}) {
        Savepoint step(&connection);
        try {
            insert(id);
            step.release();
        } catch (const DbError &) {
            step.rollback();
        }
    }
    {
        Savepoint left(&connection);
        insert(5);
    } // neither released nor rolled back: undone
    EXPECT_TRUE(connection.savepoints().isEmpty());
    connection.commitTrans();
    EXPECT_EQ(ids(), "1,2");
}

// ---- The transaction guard --------------------------------------------------

TEST_F(TransactionTest, guardRollsBackUnlessCommitted)
{
    struct Case {
        const char *name;
        std::function<void()> end; // how the guarded block ends
    } cases[] = {
        {"exception", [] { throw std::runtime_error("przerwano"); }},
        {"abort", [] { throw platform::Abort(); }},
        {"database error", [this] { insert(1); }},
        {"early return", [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TransactionGuard transaction(&connection);
            EXPECT_TRUE(connection.inTransaction());
            EXPECT_FALSE(transaction.nested());
            insert(1);
            c.end();
        } catch (...) {
        }
        EXPECT_FALSE(connection.inTransaction());
        EXPECT_EQ(ids(), "");
    }
    {
        TransactionGuard transaction(&connection);
        insert(1);
        insert(2);
        transaction.commit();
    }
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(ids(), "1,2");
}

TEST_F(TransactionTest, guardFailingToCommitHasRolledBack)
{
    try {
        TransactionGuard transaction(&connection);
        insert(1);
        EXPECT_THROW(insert(1), DbError); // caught by the form, which saves anyway
        transaction.commit();
        FAIL() << "the commit of an aborted transaction succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(ids(), "");
}

TEST_F(TransactionTest, guardInsideAnOpenTransactionWorksOnASavepoint)
{
    {
        TransactionGuard outer(&connection);
        insert(1);
        try {
            TransactionGuard inner(&connection);
            EXPECT_TRUE(inner.nested());
            insert(2);
            insert(1); // fails: only the inner work is undone
            inner.commit();
        } catch (const DbError &) {
        }
        {
            TransactionGuard inner(&connection);
            insert(3);
            inner.commit();
        }
        EXPECT_TRUE(connection.inTransaction());
        outer.commit();
    }
    EXPECT_EQ(ids(), "1,3");
    {
        TransactionGuard outer(&connection);
        TransactionGuard inner(&connection);
        insert(4);
        inner.commit();
    } // the outer one was not committed: the inner work goes too
    EXPECT_EQ(ids(), "1,3");
}

// ---- A lost server ----------------------------------------------------------

TEST_F(TransactionTest, lostServerIsSaidAndTheNextStatementReconnects)
{
    int connects = 0;
    connection.AfterConnect = [&](Connection &) { ++connects; };
    const int pid = scalar("select pg_backend_pid()").toInt();

    // A session ended while idle is found before the next statement is sent:
    // the statement runs on a new session with the same parameters, unasked.
    terminateSession();
    EXPECT_NE(scalar("select pg_backend_pid()").toInt(), pid);
    EXPECT_EQ(connects, 1) << "AfterConnect sets the new session up";
    EXPECT_EQ(scalar("select session_user").toString(), admin().user);
    // A command, with its time-out, the same way.
    terminateSession();
    insert(1);
    EXPECT_EQ(ids(), "1");
    EXPECT_EQ(connects, 2);

    // A session ended while its statement runs: said, and the next statement
    // reconnects.
    EXPECT_EQ(messageOf([&] { scalar("select pg_terminate_backend(pg_backend_pid())"); }),
              connectionLostMessage());
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.inTransaction());
    insert(2);
    EXPECT_EQ(ids(), "1,2");
    EXPECT_EQ(connects, 3);

    // Closed on purpose stays closed.
    connection.close();
    EXPECT_EQ(messageOf([&] { scalar("select 1"); }),
              QString::fromUtf8("Brak połączenia z bazą danych."));
}

// What the program held on an ended session is taken back before the
// statement that found the session ended: AfterReconnect runs on the new
// session, never on opening; its error fails that statement, which is not
// run. A row about to be posted finds the session ended before its
// BeforePost fills it in.
TEST_F(TransactionTest, afterReconnectRunsOnTheNewSessionBeforeTheStatement)
{
    QList<int> sessions;
    bool refuse = false;
    connection.AfterReconnect = [&](Connection &) {
        sessions << scalar("select pg_backend_pid()").toInt();
        if (refuse)
            throw DbError("Zmiana nr 7 jest teraz otwarta w innym programie.");
    };
    connection.close();
    connection.open();
    EXPECT_TRUE(sessions.isEmpty()) << "run on opening";

    terminateSession();
    insert(1);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(scalar("select pg_backend_pid()").toInt(), sessions[0]);
    refuse = true;
    terminateSession();
    EXPECT_EQ(messageOf([&] { insert(2); }), "Zmiana nr 7 jest teraz otwarta w innym programie.");
    refuse = false;
    insert(3);
    EXPECT_EQ(ids(), "1,3");
    EXPECT_EQ(sessions.size(), 2) << "the statement after the refusal runs on the same new session";

    Query q(&connection);
    q.setSql("select id, nazwa from t where id = 3");
    q.setUpdateTable("t", {"id"});
    q.open();
    qsizetype reconnectsBeforeFilling = -1;
    q.BeforePost = [&](Query &) { reconnectsBeforeFilling = sessions.size(); };
    q.edit();
    q.field("nazwa").setValue("y");
    terminateSession();
    q.post();
    EXPECT_EQ(reconnectsBeforeFilling, 3);
    EXPECT_EQ(scalar("select nazwa from t where id = 3").toString(), "y");
}

TEST_F(TransactionTest, lostTransactionIsNotContinuedOnANewSession)
{
    connection.beginTrans();
    insert(1);
    terminateSession();
    const QString lost = messageOf([&] { insert(2); });
    EXPECT_TRUE(lost.startsWith(connectionLostMessage())) << lost.toStdString();
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_FALSE(connection.isOpen());
    // The rest of the transaction's statements must not run on their own.
    EXPECT_EQ(messageOf([&] { insert(3); }), lost);
    EXPECT_NO_THROW(connection.rollbackTrans()); // the server dropped it already
    insert(4);
    EXPECT_EQ(ids(), "4");

    // A guard ends the same way, and the next one starts on a new session.
    try {
        TransactionGuard transaction(&connection);
        insert(5);
        terminateSession();
        insert(6);
        transaction.commit();
        FAIL() << "a statement ran on a terminated session";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(connectionLostMessage()));
    }
    {
        TransactionGuard transaction(&connection);
        insert(7);
        transaction.commit();
    }
    EXPECT_EQ(ids(), "4,7");

    // A commit that finds the server gone is said to be lost, not done.
    connection.beginTrans();
    insert(8);
    terminateSession();
    EXPECT_TRUE(messageOf([&] { connection.commitTrans(); }).startsWith(connectionLostMessage()));
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(ids(), "4,7");
}

} // namespace
