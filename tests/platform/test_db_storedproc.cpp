// Server functions called by name: output parameters, the return value,
// result sets and server errors, against the real server.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;

namespace {

// The same name is used by the fixture and by createOperator in the rights test.
const QString dbName = "t_db_storedproc";

class StoredProcTest : public testsupport::DatabaseSuite<StoredProcTest> {
public:
    static QString databaseName() { return dbName; }
    static void prepareDatabase()
    {
        // M_nowy_kod has an inout parameter, out parameters including one named return_value, and
        // a parameter named user, quoted because it is a keyword, with a default. M_sprawdz raises
        // for a negative code, M_suma returns a scalar and M_lista returns rows.
        sql(R"(
            create function M_nowy_kod(inout nazwa varchar(50), ile integer,
                                       out opis text, out brak text,
                                       out return_value integer, "user" text default 'x')
              language plpgsql as $$
            begin
              nazwa := upper(nazwa) || '/' || "user";
              opis := repeat('*', ile);
              brak := null;
              return_value := ile * 10;
            end $$;
            create function M_sprawdz(kod integer) returns void language plpgsql as $$
            begin
              if kod < 0 then
                raise exception 'Nie można usunąć działki o kodzie %: jest w użyciu.', kod;
              end if;
            end $$;
            create function M_suma(a integer, b integer) returns integer
              language sql as $$ select a + b $$;
            create function M_lista(od integer) returns table (nr integer, kwadrat integer)
              language sql as $$ select g, g * g from generate_series(od, od + 2) g $$;)");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skipped test opens no connection.
        if (IsSkipped())
            return;
        connection.setParams(admin());
        connection.open();
    }

    Connection connection;
};

TEST_F(StoredProcTest, outputsAndReturnValueComeBackByName)
{
    StoredProc p(&connection);
    // The "dbo." prefix and the ";1" suffix are stripped, and the case of the name is kept.
    p.setProcName("dbo.M_nowy_kod;1");
    EXPECT_EQ(p.procName(), "M_nowy_kod");
    // Names are matched without regard to case, with or without "@": "@ILE" sets ile, and "Opis"
    // reads opis.
    p.setParameter("@nazwa", QString::fromUtf8("łąka"));
    p.setParameter("@ILE", 3);
    p.execProc();
    // The out parameter return_value is read as @RETURN_VALUE in either case; 3 * 10 gives 30.
    EXPECT_EQ(p.parameter("@RETURN_VALUE").toInt(), 30);
    EXPECT_EQ(p.parameter("@return_value").toInt(), 30);
    // nazwa is inout: upper("łąka") followed by "/" and the default user "x".
    EXPECT_EQ(p.parameter("@nazwa").toString(), QString::fromUtf8("ŁĄKA/x"));
    EXPECT_EQ(p.parameter("Opis").toString(), "***");
    EXPECT_TRUE(p.parameter("@brak").isNull());
    EXPECT_EQ(p.parameter("@ile").toInt(), 3); // an input stays visible
    EXPECT_FALSE(p.parameter("@nieznany").isValid());

    // A parameter whose name is a keyword, and a second call with new inputs.
    p.setParameter("@user", "o'k");
    p.setParameter("@ile", 1);
    // nazwa still holds "ŁĄKA/x" from the first call and goes back in, so it is uppercased to
    // "ŁĄKA/X" and "/o'k" is added. With ile = 1 the return value is 10.
    p.execProc();
    EXPECT_EQ(p.parameter("@nazwa").toString(), QString::fromUtf8("ŁĄKA/X/o'k"));
    EXPECT_EQ(p.parameter("@RETURN_VALUE").toInt(), 10);
}

TEST_F(StoredProcTest, scalarAndVoidFunctions)
{
    StoredProc p(&connection);
    p.setProcName("M_suma");
    p.setParameter("@a", 2);
    p.setParameter("@b", 40);
    p.execProc();
    // A scalar function's result also comes back as @RETURN_VALUE: 2 + 40 gives 42.
    EXPECT_EQ(p.parameter("@RETURN_VALUE").toInt(), 42);

    p.setProcName("M_sprawdz");
    // Clearing drops @a and @b, so they are not passed to M_sprawdz.
    p.clearParameters();
    p.setParameter("@kod", 5);
    EXPECT_NO_THROW(p.execProc());
}

TEST_F(StoredProcTest, serverRaiseGivesItsPolishMessage)
{
    StoredProc p(&connection);
    p.setProcName("M_sprawdz");
    p.setParameter("@kod", -7);
    try {
        // A code of -7 makes the function raise; the message and what() both carry the server's
        // text unchanged, under state P0001.
        p.execProc();
        FAIL() << "the server's error was lost";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Nie można usunąć działki o kodzie -7: jest w użyciu."));
        EXPECT_EQ(e.sqlState(), "P0001");
        EXPECT_STREQ(e.what(), "Nie można usunąć działki o kodzie -7: jest w użyciu.");
    }
}

TEST_F(StoredProcTest, setReturningFunctionOpensAsADataset)
{
    StoredProc p(&connection);
    p.setProcName("M_lista");
    p.setParameter("@od", 3);
    // openProc reads the rows as a dataset: 3, 4 and 5 with their squares, so the last row is 5
    // and 25.
    p.openProc();
    ASSERT_EQ(p.recordCount(), 3);
    p.last();
    EXPECT_EQ(p.field("nr").toInt(), 5);
    EXPECT_EQ(p.field("kwadrat").toInt(), 25);
}

TEST_F(StoredProcTest, rightsFunctionOfTheSchema)
{
    // An operator made with two role names connects on its own connection.
    const ConnectionParams op = testsupport::createOperator(dbName, "op_db_proc", "haslo",
                                                            {"m_przeglad", "m_zmiana"});
    Connection c;
    c.setParams(op);
    c.open();
    StoredProc p(&c);
    p.setProcName("M_uprawnienia;1");
    p.execProc();
    EXPECT_EQ(p.parameter("@nazwa").toString(), "op_db_proc");
    // The return value must equal 0x40 | 0x10, which is 80.
    EXPECT_EQ(p.parameter("@RETURN_VALUE").toInt(), 0x40 | 0x10);
}

} // namespace
