// The filter's conditions on a real register: every condition of the table
// runs in the parcel list on the demo and on a generated volume register;
// patterns, values per square metre and person searches select what they say;
// two clerks searching by person at once keep their own work rows.

#include "app/GlobalProcedures.h"
#include "parcels/filter/ParcelFilter.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/parcels/FilterCases.h"
#include "tests/support/TestText.h"

#include <QProcess>
#include <QSet>

using namespace parcels;
using platform::db::Connection;
using platform::db::Query;

namespace {

// Runs the same list statement the editor would build from the result's condition and sort, and
// collects the kod of every row.
QSet<int> parcelsOf(Connection *connection, const ParcelFilterResult &r)
{
    Query q(connection);
    q.setSql(parcelListStatement(r.warunek, r.sortowanie));
    q.open();
    QSet<int> keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.field("kod").toInt();
    return keys;
}

// Collects the first column of any statement as integer keys.
QSet<int> keysOf(Connection *connection, const QString &sql)
{
    Query q(connection);
    q.setSql(sql);
    q.open();
    QSet<int> keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.field(0).toInt();
    return keys;
}

// Every case of the table that gives a condition runs without an error; a
// case the builder refuses is a failure unless the table expects that.
void runEveryCase(Connection *connection, int kop)
{
    // Counts the runs of every case and sort order that got as far as the list. The final check on
    // it catches a table where most cases stop early.
    int ran = 0;
    for (const auto &fc : testsupport::filterCases()) {
        SCOPED_TRACE(fc.name);
        ParcelFilterCriteria c;
        fc.set(c);
        for (int sort = 0; sort < 4; ++sort) {
            c.sort = sort;
            const ParcelFilterResult r = buildParcelFilter(c, kop, fc.kodZmiany);
            // A refusal ends the case. It is a failure only when the table gives that case no
            // expected error.
            if (r.failed()) {
                EXPECT_FALSE(fc.error.isEmpty()) << "sort " << sort << ": " << r.error.toStdString();
                break;
            }
            // An empty result has no condition to run, so the remaining sort orders of that case
            // are skipped.
            if (r.empty)
                break;
            // The work rows come first because a person search's condition reads them under the
            // same key.
            EXPECT_NO_THROW({
                prepareFilterWorkRows(connection, r, kop);
                parcelsOf(connection, r);
            }) << r.warunek.toStdString();
            ++ran;
        }
    }
    EXPECT_GT(ran, 100);
}

} // namespace

class FilterOnDemo : public testsupport::AppDatabaseSuite<FilterOnDemo> {
public:
    static QString databaseName() { return "t_parcels_filter_demo"; }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
};

TEST_F(FilterOnDemo, everyConditionOfTheTableRuns)
{
    // A fresh key keeps this run's work rows apart from any other.
    runEveryCase(dm->ADO, NowyKod(2));
}

TEST_F(FilterOnDemo, numberPatternsMatchTheWholeNumberWithoutLeadingBlanks)
{
    // Parcel 21 gets a number with leading blanks, 22 a letter suffix, and 23 a longer number that
    // starts with the same digits.
    sql("update M_DZIALKA set numer = '  12' where kod = 21;"
        "update M_DZIALKA set numer = '12A' where kod = 22;"
        "update M_DZIALKA set numer = '120' where kod = 23;");
    ParcelFilterCriteria c;
    c.number = "12";
    // A plain pattern must match the whole number after the leading blanks: "12" finds '  12' but
    // neither '12A' nor '120'.
    EXPECT_EQ(parcelsOf(dm->ADO, buildParcelFilter(c, 2, 0)), QSet<int>({21}));
    c.number = "12%";
    EXPECT_EQ(parcelsOf(dm->ADO, buildParcelFilter(c, 2, 0)),
              keysOf(dm->ADO, "select kod from M_DZIALKA where kz is null and ltrim(numer) like '12%'"));
    // A bracket class matches '12A' through the lowercase class a–c.
    c.number = "12[a-c]";
    EXPECT_EQ(parcelsOf(dm->ADO, buildParcelFilter(c, 2, 0)), QSet<int>({22}));
    // "_" stands for exactly one character, so the expectation is the anchored regular expression
    // ^1.0$.
    c.number = "1_0";
    EXPECT_EQ(parcelsOf(dm->ADO, buildParcelFilter(c, 2, 0)),
              keysOf(dm->ADO, "select kod from M_DZIALKA where kz is null and ltrim(numer) ~ '^1.0$'"));
}

TEST_F(FilterOnDemo, valuePerSquareMetreLeavesOutParcelsOfAreaZero)
{
    // Parcel 2 has 0.01 ha = 100 m² and a value of 5000, giving 50 zł/m², inside 49,5–50,5. The
    // bounds mix a comma and a dot, so both are accepted. Parcel 1's area of 0 would divide by
    // zero.
    sql("update M_DZIALKA set pow = 0, wartosc = 5000 where kod = 1;"
        "update M_DZIALKA set pow = 0.01, wartosc = 5000 where kod = 2;");
    ParcelFilterCriteria c;
    c.valueM2From = "49,5";
    c.valueM2To = "50.5";
    const QSet<int> found = parcelsOf(dm->ADO, buildParcelFilter(c, 2, 0));
    EXPECT_TRUE(found.contains(2));
    EXPECT_FALSE(found.contains(1));
}

TEST_F(FilterOnDemo, personSearchesFindTheirHoldersParcels)
{
    const int kop = NowyKod(2);
    ParcelFilterCriteria c;
    c.natural.surname = "nowak"; // letter case ignored
    ParcelFilterResult r = buildParcelFilter(c, kop, 0);
    prepareFilterWorkRows(dm->ADO, r, kop);
    // The holders are Nowak directly, or an open group that has a Nowak as a member. Only holders
    // of current parcels count, as the list shows only those.
    const QString held =
        "select obiekt from M_PODMIOT p where kz is null and rodzaj_obiekt = 1 and (osoba in"
        " (select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.kn where s.opis = 'Nowak')"
        " or osoba in (select g.kgr from M_GRUPA g join M_OSF o on o.kod = g.osoba join M_SLOWNIK s"
        " on s.kod = o.kn where s.opis = 'Nowak' and g.kz is null))";
    const QSet<int> expected = keysOf(dm->ADO, held + " and exists (select 1 from M_DZIALKA d where"
                                                      " d.kod = p.obiekt and d.kz is null)");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(parcelsOf(dm->ADO, r), expected);

    // "Bez nazwy unikalnej"-style negation and the legal-person alternative:
    // a surname or the State Treasury, in one alternative.
    c.legal.name = "SKARB PAŃSTWA";
    r = buildParcelFilter(c, kop, 0);
    prepareFilterWorkRows(dm->ADO, r, kop);
    const QSet<int> either = parcelsOf(dm->ADO, r);
    EXPECT_TRUE(either.contains(expected));
    EXPECT_GT(either.size(), expected.size());

    // A fresh search replaces the rows of the key; nothing else is left.
    prepareFilterWorkRows(dm->ADO, ParcelFilterResult{}, kop);
    EXPECT_TRUE(keysOf(dm->ADO, "select obiekt from T_WYBOR where kop=" + QString::number(kop)).isEmpty());
}

TEST_F(FilterOnDemo, twoClerksSearchingByPersonKeepTheirOwnRows)
{
    // A second session plays the other clerk. Each builds its search under its own key, and both
    // prepare their rows before either runs its list.
    Connection second;
    second.setParams(admin());
    second.open();
    const int kop1 = NowyKod(2), kop2 = NowyKod(2);
    ASSERT_NE(kop1, kop2);
    ParcelFilterCriteria nowak, kowalczyk;
    nowak.natural.surname = "Nowak";
    kowalczyk.natural.surname = "Kowalczyk";
    const ParcelFilterResult r1 = buildParcelFilter(nowak, kop1, 0);
    const ParcelFilterResult r2 = buildParcelFilter(kowalczyk, kop2, 0);
    // Both search before either runs its list.
    prepareFilterWorkRows(dm->ADO, r1, kop1);
    prepareFilterWorkRows(&second, r2, kop2);
    const QSet<int> first = parcelsOf(dm->ADO, r1);
    const QSet<int> other = parcelsOf(&second, r2);
    ParcelFilterResult alone = buildParcelFilter(nowak, kop1, 0);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(other.isEmpty());
    EXPECT_NE(first, other);
    // Preparing key 1's rows again must give the same parcels and must leave key 2's rows alone.
    prepareFilterWorkRows(dm->ADO, alone, kop1);
    EXPECT_EQ(parcelsOf(dm->ADO, alone), first);
    EXPECT_EQ(parcelsOf(&second, r2), other);
}

class FilterOnVolume : public testsupport::AppDatabaseSuite<FilterOnVolume> {
public:
    static QString databaseName() { return "t_parcels_filter_vol"; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // The volume register comes from the project's db-create script with 4000 as its volume. A
        // run that exceeds the five-minute wait or exits non-zero fails the setup with the
        // script's error output.
        QProcess p;
        p.start(QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"),
                {databaseName(), "--replace", "--volume", "4000"});
        if (!p.waitForFinished(300000) || p.exitCode() != 0)
            throw std::runtime_error(p.readAllStandardError().toStdString());
    }
};

TEST_F(FilterOnVolume, everyConditionOfTheTableRuns)
{
    runEveryCase(dm->ADO, NowyKod(2));
}
