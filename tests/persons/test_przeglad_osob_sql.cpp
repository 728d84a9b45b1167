// The server side of the person search by holdings and of the person browser,
// run by an operator with no right beyond access: the holders found by the
// holding criteria, the parcels of the chosen persons by criteria and area,
// and the land-use statement with and without the "Bez WU" share.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/persons/PrzegladOsobFixture.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

using namespace platform::db;
using sqltest::exec;
using sqltest::intOf;

namespace {

class PrzegladOsobSql : public testsupport::DatabaseSuite<PrzegladOsobSql> {
public:
    static QString databaseName() { return "t_persons_przeglad_sql"; }
    static void prepareDatabase() { sql(QString::fromUtf8(przeglad_osob::kFixture)); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        db.setParams(testsupport::createOperator(databaseName(), "przeglad_osob", "Haslo-P1", {}));
        db.open();
        exec(db, "delete from T_WYBOR");
    }

    std::set<int> rows(int kop, int co)
    {
        Query q(&db);
        q.setSql(QString("select obiekt from T_WYBOR where kop = %1 and co = %2").arg(kop).arg(co));
        q.open();
        std::set<int> s;
        for (q.first(); !q.eof(); q.next())
            s.insert(q.field(0).toInt());
        return s;
    }

    Connection db;
};

TEST_F(PrzegladOsobSql, holdingSearchWritesEachCurrentHolderOnce)
{
    const struct {
        const char *args; // kch, rodzaj, ul, um, udzial, four dates
        std::set<int> found;
    } cases[] = {
        {"'użytkowanie wieczyste', '', 0, 0, '', '', '', '', ''", {9201, 9202, 9210}},
        {"'UŻYTKOWANIE%', 'osoba fiz%', 0, 0, '', '', '', '', ''", {9201, 9202}},
        {"'', 'gmina', 0, 0, '', '', '', '', ''", {9301}},
        {"'', '', 1, 2, '', '', '', '', ''", {9201, 9202}},
        {"'', '', 0, 0, '0/0', '', '', '', ''", {9201}},
        // An upper bound covers its whole day; "-  -" and blanks bound nothing.
        {"'', '', 0, 0, '', '2020-05-10', '2020-05-10', '-  -', '   '", {9202}},
        {"'', '', 0, 0, '', '', '2020-05-09', '', ''", {9201, 9301}},
        {"'', '', 0, 0, '', '', '', '2030-12-31', '2030-12-31'", {9202}},
        // The closed row of KOWALSKI on 9402 is no holding; his own parcel is.
        {"'WŁASNOŚĆ', 'OSOBA FIZYCZNA', 0, 0, '', '', '', '', ''", {9201, 9203}},
    };
    int kop = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        ++kop;
        EXPECT_EQ(intOf(db, QString("select M_LISTA_PODMIOT(%1, %2)").arg(c.args).arg(kop)),
                  int(c.found.size()));
        EXPECT_EQ(rows(kop, 3), c.found);
        // Run again under the same key: nobody is written twice.
        EXPECT_EQ(intOf(db, QString("select M_LISTA_PODMIOT(%1, %2)").arg(c.args).arg(kop)), 0);
        EXPECT_EQ(intOf(db, QString("select count(*) from T_WYBOR where kop = %1").arg(kop)),
                  int(c.found.size()));
    }
}

TEST_F(PrzegladOsobSql, wrongDatesAreRefusedWithTheirMessageAndWriteNothing)
{
    const struct {
        const char *dates;
        const char *message;
    } cases[] = {
        {"'2020-13-01', '', '', ''", "Zła data okresu początku prawa OD"},
        {"'', '10.05.2020', '', ''", "Zła data okresu początku prawa DO"},
        {"'', '', '2020-02-30', ''", "Zła data okresu końca prawa OD"},
        {"'2020-01-01', '', '', 'x'", "Zła data okresu końca prawa DO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dates);
        try {
            exec(db, QString("select M_LISTA_PODMIOT('', '', 0, 0, '', %1, 200)").arg(c.dates));
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(intOf(db, "select count(*) from T_WYBOR where kop = 200"), 0);
}

TEST_F(PrzegladOsobSql, parcelsOfTheChosenPersonsReplaceTheEarlierOnes)
{
    const QString all = "'', '', 0, 0, '', '', '', '', ''";
    auto parcels = [&](const QString &criteria, int kje, int ko) {
        return intOf(db, QString("select M_LISTA_DZ_OSOBA(%1, 300, false, %2, %3)").arg(criteria).arg(kje).arg(ko));
    };
    // ANNA: 9401 and 9402 held directly; 9403 only through the marriage,
    // 9405 is closed.
    exec(db, "insert into T_WYBOR (kop, co, obiekt) values (300, 4, 9201), (300, 5, 9404)");
    EXPECT_EQ(parcels(all, 0, 0), 2);
    EXPECT_EQ(rows(300, 5), (std::set<int>{9401, 9402}));
    EXPECT_EQ(parcels("'WŁASNOŚĆ', '', 0, 0, '', '', '', '', ''", 0, 0), 1);
    EXPECT_EQ(rows(300, 5), (std::set<int>{9402}));
    // With KOWALSKI too: the unit Beta alone, then the precinct 0001 alone.
    exec(db, "insert into T_WYBOR (kop, co, obiekt) values (300, 4, 9203)");
    EXPECT_EQ(parcels(all, 9002, 0), 1);
    EXPECT_EQ(rows(300, 5), (std::set<int>{9404}));
    EXPECT_EQ(parcels(all, 9001, 9001), 2);
    EXPECT_EQ(rows(300, 5), (std::set<int>{9401, 9402}));
    // Empty date boxes bound nothing; an upper bound covers its day.
    exec(db, "update T_WYBOR set obiekt = 9202 where kop = 300 and co = 4 and obiekt = 9203");
    EXPECT_EQ(parcels("'', '', 0, 0, '', '-  -', '2020-05-10', '-  -', '-  -'", 0, 0), 1);
    EXPECT_EQ(rows(300, 5), (std::set<int>{9401}));
    // No persons chosen: no parcels.
    exec(db, "delete from T_WYBOR where kop = 300 and co = 4");
    EXPECT_EQ(parcels(all, 0, 0), 0);
    EXPECT_TRUE(rows(300, 5).empty());
}

TEST_F(PrzegladOsobSql, landUsesOfTheParcelsWholeAndByTheKindsOwnershipLessUsufruct)
{
    exec(db, "insert into T_WYBOR (kop, co, obiekt) values (400, 5, 9401), (400, 5, 9402), (400, 5, 9403)");
    auto statement = [&](int gm) {
        Query q(&db);
        q.setSql(QString("select krst, nadrz, opis, round(pow, 4)::text, round(wart, 2)::text "
                         "from T_OSOBA_RGR_generuj(400, %1)").arg(gm));
        q.open();
        QStringList lines;
        for (q.first(); !q.eof(); q.next())
            lines << QStringList{q.field(0).toString(), q.field(1).toString(), q.field(2).toString(),
                                 q.field(3).toString(), q.field(4).toString()}.join('|');
        return lines;
    };
    // Whole: GRUNTY ORNE 0.6 + 0.5 = 1.1 ha x 25000 zł/ha; TERENY 0.4 + 0.2
    // = 0.6 ha x 100000 zł/ha.
    EXPECT_EQ(statement(0), (QStringList{"R|UŻYTKI ROLNE|GRUNTY ORNE|1.1000|27500.00",
                                         "B|TERENY MIESZKANIOWE|TERENY MIESZKANIOWE|0.6000|60000.00"}));
    // The municipality owns 9401 and 9403 whole, less the usufruct (1/2 +
    // 1/2 on 9401, 1/1 on 9403): nothing counts; 9402 it does not own.
    const int gm = intOf(db, "select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4");
    EXPECT_EQ(statement(gm), (QStringList{"R|UŻYTKI ROLNE|GRUNTY ORNE|0.0000|0.00",
                                          "B|TERENY MIESZKANIOWE|TERENY MIESZKANIOWE|0.0000|0.00"}));
    // Natural persons own 9402 (0/0 counts as 1/1) and hold no usufruct there.
    const int f = intOf(db, "select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0");
    EXPECT_EQ(statement(f), (QStringList{"R|UŻYTKI ROLNE|GRUNTY ORNE|0.5000|12500.00",
                                         "B|TERENY MIESZKANIOWE|TERENY MIESZKANIOWE|0.0000|0.00"}));
    EXPECT_TRUE(statement(0).size() == 2);
    exec(db, "delete from T_WYBOR where kop = 400");
    EXPECT_TRUE(statement(0).isEmpty());
}

} // namespace
