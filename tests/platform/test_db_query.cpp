// Reading datasets: parameters, navigation, typed fields, locate, calculated
// fields and requery, against the real server.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;

namespace {

class QueryTest : public testsupport::ConnectedSuite<QueryTest> {
public:
    static QString databaseName() { return QStringLiteral("t_db_query"); }
    static void prepareDatabase()
    {
        // Row 4 has nulls in every column but numer and uwagi, and uwagi spells "las" in three
        // cases, so tests can tell exact from case-blind matches.
        sql(R"(
            create table dzialka (
              id integer primary key, numer varchar(20), kodSIT integer,
              powierzchnia numeric(16,4), wartosc numeric(16,2), sprzedana smallint,
              data_nabycia date, uwagi text);
            insert into dzialka values
              (1, '12/1', 10, 0.1234, 12345678901234.57, 0, '2020-01-31', 'Łąka'),
              (2, '12/2', 10, 1.5, 100.10, 1, null, null),
              (3, '7', 20, 2, 0.01, 0, '1999-12-31', 'las'),
              (4, '8', null, null, null, null, null, 'LAS'),
              (5, '9', 20, 3, 5, 1, '2024-02-29', 'Las');
            create table zapis (nr integer, tekst text);
            create procedure dopisz(n integer, t text) language sql
              as $$ insert into zapis values (n, t) $$;)");
    }

protected:
    // Walks from the first record until eof and collects ids, leaving the query at its end.
    QList<int> ids(Query &q)
    {
        QList<int> result;
        for (q.first(); !q.eof(); q.next())
            result << q.field("id").toInt();
        return result;
    }
};

TEST_F(QueryTest, parametersAreBoundEachTimeAndLookalikesStay)
{
    Query q(&db);
    // The quoted ':nie', the dollar-quoted text, the ::int casts, the array slice and the comment
    // must not be read as parameters; :n appears twice and :Kod and :kod are one parameter.
    q.setSql("select id, ':nie' as tekst, $$ :nie ' $$ as d, :n::int * 2 as podwojone, "
             "((array[10,20,30])[kodSIT/10:3])::text as wycinek "
             "from dzialka -- :komentarz\n"
             "where (kodSIT = :Kod or id = :kod) and numer <> :n::text order by id");
    // Each parameter is listed once, by its first spelling, in order of first appearance.
    EXPECT_EQ(q.paramNames(), QStringList({"n", "Kod"}));
    q.setParam("kod", 20);
    // Names are matched without regard to case, and a leading colon is accepted.
    q.setParam(":N", 7);
    q.open();
    // kodSIT = 20 selects rows 3 and 5, id = 20 none, and numer <> '7' then drops row 3.
    EXPECT_EQ(ids(q), QList<int>({5})); // 3 has numer '7'
    q.first();
    EXPECT_EQ(q.field("tekst").toString(), ":nie");
    EXPECT_EQ(q.field("d").toString(), " :nie ' ");
    EXPECT_EQ(q.field("podwojone").toInt(), 14);
    // Row 5 has kodSIT 20, so the slice is [2:3] of the array, {20,30}.
    EXPECT_EQ(q.field("wycinek").toString(), "{20,30}");

    // A null parameter makes both comparisons null, so no row matches; open binds the parameters
    // again each time.
    q.setParam("kod", QVariant(QMetaType::fromType<int>())); // NULL
    q.open();
    EXPECT_TRUE(q.isEmpty());

    q.setSql("select id from dzialka where data_nabycia < :d and uwagi ilike :wzorzec order by id");
    q.setParam("d", QDate(2021, 1, 1));
    q.setParam("wzorzec", "%a%");
    q.open();
    // Rows 1 and 3 are dated before 2021 and their uwagi contain an 'a'; row 5 is dated 2024.
    EXPECT_EQ(ids(q), QList<int>({1, 3}));
}

TEST_F(QueryTest, statementsTheServerCannotPrepareGetLiterals)
{
    Query q(&db);
    // A call statement cannot be prepared by the server, so its parameters are put into the text
    // as quoted literals.
    q.setSql("call dopisz(:n, :t)");
    q.setParam("n", 1);
    q.setParam("t", "O'Brien \\ ; :x");
    q.execSql();
    q.setSql("select tekst from zapis where nr = 1");
    q.open();
    // The quote, backslash, semicolon and colon come back unchanged, so the literal was quoted
    // whole.
    EXPECT_EQ(q.field("tekst").toString(), "O'Brien \\ ; :x");
}

TEST_F(QueryTest, navigationFollowsTheOriginalRules)
{
    Query q(&db);
    int scrolls = 0;
    q.AfterScroll = [&](Query &) { ++scrolls; };
    q.setSql("select id from dzialka order by id");
    q.open();
    // Opening counts as one scroll.
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.recordCount(), 5);

    // prior on the first record does not move, keeps bof and fires no scroll.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(scrolls, 1);
    q.next();
    EXPECT_FALSE(q.bof());
    EXPECT_EQ(q.field("ID").toInt(), 2);
    EXPECT_EQ(scrolls, 2);

    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 5);
    // next on the last record does not move and fires no scroll; open, next and last give the
    // three counted.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 5);
    EXPECT_EQ(scrolls, 3);

    q.setRecNo(3);
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field("id").toInt(), 3);
    // Setting the current record number again fires no scroll, and a number past the end stops at
    // the last record.
    q.setRecNo(3);
    EXPECT_EQ(scrolls, 4);
    q.setRecNo(99);
    EXPECT_EQ(q.recNo(), 5);

    QList<int> backwards;
    // bof turns true only when prior is tried on the first record, so record 1 is still collected.
    for (q.last(); !q.bof(); q.prior())
        backwards << q.field("id").toInt();
    EXPECT_EQ(backwards, QList<int>({5, 4, 3, 2, 1}));

    q.setSql("select id from dzialka where false");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    // An empty result is at both ends, has record number 0 and null fields.
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.field("id").isNull());
    q.close();
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(q.eof());
    // A closed query reports eof, and moving it throws.
    EXPECT_THROW(q.next(), DbError);
}

TEST_F(QueryTest, fieldsAreTypedCaseInsensitiveAndNullSafe)
{
    Query q(&db);
    q.setSql("select * from dzialka order by id");
    q.open();
    // Field positions count from 0, and names match without regard to case.
    EXPECT_EQ(q.fieldIndex("KODsit"), 2);
    EXPECT_EQ(q.field("kodSIT").toInt(), 10);
    // Numeric values keep every digit as decimal text.
    EXPECT_EQ(q.field("wartosc").toDecimalString(), "12345678901234.57");
    EXPECT_EQ(q.field("powierzchnia").toDecimalString(), "0.1234");
    EXPECT_EQ(q.field("data_nabycia").toDate(), QDate(2020, 1, 31));
    EXPECT_EQ(q.field("uwagi").toString(), QString::fromUtf8("Łąka"));
    EXPECT_FALSE(q.field("sprzedana").toBool());
    EXPECT_EQ(q.value("numer").toString(), "12/1");

    q.next();
    EXPECT_TRUE(q.field("sprzedana").toBool());
    // 100.10 gives 100.
    EXPECT_EQ(q.field("wartosc").toInt(), 100);
    EXPECT_EQ(q.field("powierzchnia").toInt(), 2); // 1.5 rounds as the original did

    q.setRecNo(4);
    // Each accessor on a null field gives its empty value: "", 0, false or an invalid date.
    for (const char *name : {"kodsit", "powierzchnia", "wartosc", "sprzedana", "data_nabycia"}) {
        SCOPED_TRACE(name);
        const Field f = q.field(name);
        EXPECT_TRUE(f.isNull());
        EXPECT_EQ(f.toString(), "");
        EXPECT_EQ(f.toDecimalString(), "");
        EXPECT_EQ(f.toInt(), 0);
        EXPECT_FALSE(f.toBool());
        EXPECT_FALSE(f.toDate().isValid());
    }
    try {
        q.field("brak");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("brak"));
    }
    // A missing field name throws from field and from value alike, with the name in the message.
    EXPECT_THROW(q.value("brak"), DbError);

    // Names asked for before are found where the new statement has them.
    q.close();
    q.setSql("select numer, kodSIT from dzialka order by id");
    q.open();
    // The same name is looked up again in the new statement, and a dropped column gives -1.
    EXPECT_EQ(q.fieldIndex("KODsit"), 1);
    EXPECT_EQ(q.fieldIndex("powierzchnia"), -1);
    EXPECT_EQ(q.value("kodSIT").toInt(), 10);
}

TEST_F(QueryTest, locateFindsByOneOrSeveralFields)
{
    Query q(&db);
    int scrolls = 0;
    q.setSql("select id, numer, kodSIT, uwagi from dzialka order by id");
    q.open();
    q.AfterScroll = [&](Query &) { ++scrolls; };

    // A key given as text finds the integer row; locate moves there and fires one scroll.
    EXPECT_TRUE(q.locate("id", {QString("3")})); // a key typed as text
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(scrolls, 1);
    // Several field names are separated by semicolons, with or without spaces, and the values
    // follow in the same order.
    EXPECT_TRUE(q.locate("KODsit; uwagi", {20, "Las"}));
    EXPECT_EQ(q.recNo(), 5);
    // By default the comparison heeds case, so no row matches and the position stays.
    EXPECT_FALSE(q.locate("kodsit;uwagi", {20, "LAS"}));
    EXPECT_EQ(q.recNo(), 5);
    // With the third argument true the case is ignored, and the first match is row 3.
    EXPECT_TRUE(q.locate("kodsit;uwagi", {20, "LAS"}, true));
    EXPECT_EQ(q.recNo(), 3);
    // A null value finds the row whose field is null.
    EXPECT_TRUE(q.locate("kodsit", {QVariant()}));
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_FALSE(q.locate("uwagi", {"pole"}, true));
    EXPECT_THROW(q.locate("nieznane", {1}), DbError);
    // An unknown field, or a count of values that differs from the count of fields, throws.
    EXPECT_THROW(q.locate("id;numer", {1}), DbError);
}

TEST_F(QueryTest, calculatedFieldsAreFilledForEveryRow)
{
    Query q(&db);
    q.setSql("select id, numer from dzialka order by id");
    q.addCalcField("opis");
    // OnCalcFields fills calculated fields for each row; only calculated fields may be written
    // there.
    q.OnCalcFields = [](Query &self) {
        self.field("opis").setValue(self.field("id").toString() + ":" +
                                    self.field("numer").toString());
    };
    q.open();
    // Calculated fields come after the statement's columns.
    EXPECT_EQ(q.fieldNames(), QStringList({"id", "numer", "opis"}));
    EXPECT_EQ(q.field("opis").toString(), "1:12/1");
    // valueAt takes a row and column counted from 0, so row 4 is id 5.
    EXPECT_EQ(q.valueAt(4, 2).toString(), "5:9");
    EXPECT_EQ(q.recNo(), 1); // calculation does not move the record

    q.OnCalcFields = [](Query &self) { self.field("numer").setValue("x"); };
    // Writing a non-calculated field in OnCalcFields makes open throw and leaves the query closed.
    EXPECT_THROW(q.open(), DbError);
    EXPECT_FALSE(q.isActive());
}

TEST_F(QueryTest, requerySeesNewDataAndKeepsThePosition)
{
    Query q(&db);
    q.setSql("select id, uwagi from dzialka where id >= 3 order by id");
    q.open();
    // Record 2 of ids 3, 4, 5 is id 4.
    q.setRecNo(2);
    Command c(&db);
    c.setCommandText("update dzialka set uwagi = 'nowe' where id = 4");
    c.execute();
    // requery runs the statement again and returns to the same record number, where the changed
    // value shows.
    q.requery();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.field("uwagi").toString(), "nowe");
    // Puts row 4 back as it was prepared, for the tests that read it.
    c.setCommandText("update dzialka set uwagi = null where id = 4");
    c.execute();
}

TEST_F(QueryTest, hundredThousandRowsOpen)
{
    Query q(&db);
    q.setSql("select g as id, 'działka ' || g as numer, g * 1.25 as pow, "
             "date '2020-01-01' + g % 365 as data, g % 2 as znak "
             "from generate_series(1, 100000) g");
    q.open();
    EXPECT_EQ(q.recordCount(), 100000);
    EXPECT_EQ(q.fieldCount(), 5);
    // Row 99998 is g = 99999, and 99999 * 1.25 = 124998.75.
    EXPECT_EQ(q.valueAt(99998, 2).toString(), "124998.75");
    EXPECT_TRUE(q.locate("id", {99999}));
    EXPECT_EQ(q.field("numer").toString(), QString::fromUtf8("działka 99999"));
}

} // namespace
