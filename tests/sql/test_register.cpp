// The register tables against the real server: person keys shared by every
// kind, register-change keys, audit stamps and history versions written by the
// database; the demo register and the volume generator produce a consistent
// register in the promised proportions.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Runs scripts/db-create with the arguments; returns its exit code and leaves
// its error output in err.
int dbCreate(const QStringList &args, QString *err = nullptr)
{
    // The script path is one literal joined at build time from ROLVANA_SOURCE_DIR, so the script
    // is run from the source tree whatever the working directory is.
    QProcess p;
    p.start(QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"), args);
    // Waits at most 300000 ms, five minutes, because the volume runs below fill thousands of rows.
    p.waitForFinished(300000);
    // Standard error is read only when the caller asked for it, and standard output is never read.
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    // A crash is reported as -1, so it can never pass for the 0 of success or for the 2 the option
    // test expects.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Rules every register must keep, whoever filled it: each row that breaks one
// is counted under the rule's name.
const std::vector<std::pair<const char *, QString>> registerRules = {
    {"holder of a parcel that does not exist",
     "select count(*) from M_PODMIOT p where p.rodzaj_obiekt = 1 "
     "and not exists (select 1 from M_DZIALKA d where d.kod = p.obiekt)"},
    {"holder whose person is not of the holder's kind",
     "select count(*) from M_PODMIOT p left join M_SLOWNIK k on k.kod = p.rodzaj_osoby and k.typ = 12 "
     "where not coalesce(case when k.kodSIT = 0 then exists (select 1 from M_OSF f where f.kod = p.osoba) "
     "  when k.kodSIT = 1 then (select count(*) from M_GRUPA g where g.kgr = p.osoba) = 2 "
     "  else exists (select 1 from M_OSP o where o.kod = p.osoba and o.rodzaj_osoby = p.rodzaj_osoby) end, "
     "  false)"},
    {"marriage member who is not a natural person",
     "select count(*) from M_GRUPA g where g.kgr not in (select kod from M_OSP) "
     "and not exists (select 1 from M_OSF f where f.kod = g.osoba)"},
    {"current parcel whose owners' shares do not add up to one",
     "select count(*) from M_DZIALKA d where d.kz is null and 1 <> (select sum(p.ul::numeric / p.um) "
     "  from M_PODMIOT p join M_SLOWNIK k on k.kod = p.kch "
     "  where p.obiekt = d.kod and p.kz is null and k.opis = 'WŁASNOŚĆ')"},
    {"current parcel with a usufruct share sum other than none or one",
     "select count(*) from (select sum(p.ul::numeric / p.um) s from M_PODMIOT p "
     "  join M_SLOWNIK k on k.kod = p.kch where p.kz is null and k.opis = 'UŻYTKOWANIE WIECZYSTE' "
     "  group by p.obiekt) x where s <> 1"},
    // The value: the parcel's, or for a parcel in a real estate the real
    // estate's, as the register's fee rule takes it (fees stored before that
    // rule kept the parcel's).
    {"computed fee that is not rate x share x value",
     "select count(*) from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt "
     "left join M_NIE n on n.kod = d.kn and d.kn <> 0 "
     "join M_SLOWNIK s on s.kod = p.stawka where p.kz is null and p.oplaty = 1 and p.wyliczana = 1 "
     "and abs(p.oplata - s.procent::numeric / 100 * p.ul / p.um * d.wartosc) > 0.0001 "
     "and abs(p.oplata - s.procent::numeric / 100 * p.ul / p.um * coalesce(n.wartosc, -1)) > 0.0001"},
    {"person key used by two kinds",
     "select count(*) from M_OSF f where f.kod in (select kod from M_OSP) "
     "or f.kod in (select kgr from M_GRUPA)"},
    {"closed parcel with a current holder",
     "select count(*) from M_DZIALKA d join M_PODMIOT p on p.obiekt = d.kod and p.kz is null "
     "where d.kz is not null"},
};

// Uses EXPECT, not ASSERT, so every rule is counted even after one fails, and each failure prints
// the rule's name. A register that keeps the rules gives 0 for all of them.
void expectRegisterRules(Connection &c)
{
    for (const auto &[rule, sql] : registerRules)
        EXPECT_EQ(intOf(c, sql), 0) << rule;
}

// --- the schema --------------------------------------------------------------

class RegisterSchema : public testsupport::DatabaseSuite<RegisterSchema> {
public:
    // Each suite names its own database, and the other suites below use other names, so their rows
    // stay apart.
    static QString databaseName() { return "t_sql_register"; }
    // Gives the schema one unit and one precinct. The inserts that select kod from M_OBREBY then
    // make exactly one row each, as long as no test adds a precinct.
    static void prepareDatabase()
    {
        sql("insert into M_JE (teryt, nazwa) values ('1234012', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, '0001', 'Próbny' from M_JE;");
    }

protected:
    // Logs in as two distinct operators, both with the m_zmiana role, so the audit tests can tell
    // the creating login (kto1) from the changing one (ktox) by name.
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // When the base class has skipped the test, for instance with no server, the clerks are
        // left unopened and the test body does not run.
        if (IsSkipped())
            return;
        clerkA.setParams(testsupport::createOperator(databaseName(), "rej_urzednik_a", "Haslo-A1",
                                                     {"m_zmiana"}));
        clerkA.open();
        clerkB.setParams(testsupport::createOperator(databaseName(), "rej_urzednik_b", "Haslo-B2",
                                                     {"m_zmiana"}));
        clerkB.open();
    }

    // Inserts one parcel per precinct row, which is one here, and returns its key. The value 1000
    // is what the history test later reads back as 1000.00.
    int newParcel(Connection &c)
    {
        return intOf(c, "insert into M_DZIALKA (ko, n1, numer, pow, wartosc) "
                        "select kod, 12, '12', 0.5, 1000 from M_OBREBY returning kod");
    }

    Connection clerkA;
    Connection clerkB;
};

// Three rounds of the three kinds give nine keys. The set reaches 9 only if no key was handed out
// twice, across both connections and all kinds.
TEST_F(RegisterSchema, personKeysOfEveryKindComeFromOneSequence)
{
    QSet<int> keys;
    for (int i = 0; i < 3; ++i) {
        keys << intOf(clerkA, "insert into M_OSF (plec) values (1) returning kod");
        keys << intOf(clerkB, "insert into M_OSP (nazwa) values ('Spółka') returning kod");
        keys << intOf(clerkA, "select new_person_key()"); // a marriage
    }
    EXPECT_EQ(keys.size(), 9);

    // A loader that brings keys of its own cannot take another kind's key.
    const int natural = intOf(clerkA, "select max(kod) from M_OSF");
    // The newest natural and legal person keys are the targets: each statement below tries to put
    // one kind's row on a key the other kind already holds.
    const int legal = intOf(clerkA, "select max(kod) from M_OSP");
    for (const QString &sql :
         {QString("insert into M_OSP (kod, nazwa) values (%1, 'Kolizja')").arg(natural),
          QString("insert into M_OSF (kod) values (%1)").arg(legal),
          QString("update M_OSF set kod = %1 where kod = %2").arg(legal).arg(natural)}) {
        // Each statement must fail with the server's 'zajęty' message. One that passes is recorded
        // as a failure and the loop goes on to the next.
        try {
            exec(clerkA, sql);
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("zajęty")) << e.message().toStdString();
        }
    }
}

// The program finds person kinds and kinds of holding by code; a database
// made without demo data has them too, each code once, or nothing can be entered.
TEST_F(RegisterSchema, aDatabaseWithoutDemoDataHasTheDictionariesOfTheRules)
{
    // Each listed kodSIT of dictionary type 12 must occur exactly once, so a missing code and a
    // repeated code both fail.
    for (int kodSIT : {0, 1, 3, 4, 32, 36, 37, 40})
        EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_SLOWNIK where typ = 12 and kodSIT = %1").arg(kodSIT)), 1)
            << "person kind " << kodSIT;
    // Type 6 needs exactly one row for each of odliczac 1 and 2.
    for (int odliczac : {1, 2})
        EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_SLOWNIK where typ = 6 and odliczac = %1").arg(odliczac)), 1)
            << "kind of holding " << odliczac;
    // Only the first three type 31 rows by key are read, and string_agg joins them in key order,
    // so both the abbreviations and their order must match.
    EXPECT_EQ(valueOf(clerkA, "select string_agg(skrot, ',' order by kod) from (select kod, skrot from M_SLOWNIK "
                              "where typ = 31 order by kod limit 3) u").toString(), "m2,ha,ar");
    // Two rows in all must carry procent '23' or 'zw'.
    EXPECT_EQ(intOf(clerkA, "select count(*) from M_SLOWNIK where typ = 22 and procent in ('23', 'zw')"), 2);
}

TEST_F(RegisterSchema, registerChangeKeysAreNeverZeroOrOne)
{
    // The first change opened in this database must get key 2. This holds only while no earlier
    // test of the suite has inserted into M_ZMIANA. The next key must then be larger.
    const int first = intOf(clerkA, "insert into M_ZMIANA (stan) values (1) returning kod");
    EXPECT_EQ(first, 2);
    EXPECT_GT(intOf(clerkA, "insert into M_ZMIANA (stan) values (1) returning kod"), first);
    // Giving key 0 or 1 explicitly is refused by the server; the sequence does not merely skip
    // them.
    for (int key : {0, 1})
        EXPECT_THROW(exec(clerkA, QString("insert into M_ZMIANA (kod, stan) values (%1, 1)").arg(key)),
                     DbError);

    // Who opened it, and when it started and ended, come from the server.
    EXPECT_EQ(valueOf(clerkA, QString("select kto from M_ZMIANA where kod = %1").arg(first)).toString(),
              "rej_urzednik_a");
    // An open change (stan 1) has its start stamped at insert and no end yet.
    EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_ZMIANA where kod = %1 "
                                    "and data_start is not null and data_end is null").arg(first)), 1);
    // Moving the change to stan 2 is what makes the server stamp data_end.
    exec(clerkA, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(first));
    EXPECT_FALSE(valueOf(clerkA, QString("select data_end from M_ZMIANA where kod = %1").arg(first)).isNull());
}

TEST_F(RegisterSchema, auditColumnsAreFilledByTheDatabase)
{
    // One insert per register table; the client even sends the creation stamp
    // empty on purpose.
    const std::vector<std::pair<QString, QString>> tables = {
        {"M_DZIALKA", "insert into M_DZIALKA (ko, n1, numer, pow, kto1, data1) "
                      "select kod, 7, '7', 0.1, null, null from M_OBREBY returning kod"},
        {"M_OSF", "insert into M_OSF (plec, kto1) values (0, null) returning kod"},
        {"M_OSP", "insert into M_OSP (nazwa, data1) values ('Urząd', null) returning kod"},
        {"M_GRUPA", "insert into M_GRUPA (kgr, osoba) values (new_person_key(), 1) returning kod"},
        {"M_PODMIOT", "insert into M_PODMIOT (obiekt, osoba, ul, um) values (1, 1, 1, 1) returning kod"},
    };
    // One change of clerk B serves every table, and its key goes into kz2 of each row B updates.
    const int zmianaB = intOf(clerkB, "insert into M_ZMIANA (stan) values (1) returning kod");
    for (const auto &[table, insert] : tables) {
        SCOPED_TRACE(table.toStdString());
        // The key comes from the returning clause, so the checks read exactly the row just
        // inserted, in its own table.
        const int kod = intOf(clerkA, insert);
        const QString row = QString(" from %1 where kod = %2").arg(table).arg(kod);
        // Exactly one row passes only when the server has replaced the empty kto1 and data1 the
        // inserts sent with A's login and a fresh time, and has left both change columns empty.
        EXPECT_EQ(intOf(clerkA, "select count(*)" + row + " and kto1 = 'rej_urzednik_a' "
                        "and data1 > localtimestamp - interval '1 minute' "
                        "and datax is null and ktox is null"), 1);

        // Another clerk changes the row and tries to rewrite who created it.
        exec(clerkB, QString("update %1 set kz2 = %3, kto1 = 'ktos', data1 = '2000-01-01' where kod = %2")
                         .arg(table).arg(kod).arg(zmianaB));
        // B's attempt to overwrite kto1 and data1 must have been ignored, while ktox names B and
        // datax is no earlier than the creation time.
        EXPECT_EQ(intOf(clerkA, "select count(*)" + row + " and kto1 = 'rej_urzednik_a' "
                        "and data1 > localtimestamp - interval '1 minute' "
                        "and ktox = 'rej_urzednik_b' and datax >= data1"), 1);
    }
}

TEST_F(RegisterSchema, supersededVersionsOfParcelsAndHoldersAreKept)
{
    const int parcel = newParcel(clerkA);
    // The holder points at the new parcel and at person 1, with ul = um = 1 and fee 10. The fee is
    // the column the second case changes.
    const int holder = intOf(clerkA, QString("insert into M_PODMIOT (obiekt, osoba, ul, um, oplaty, oplata) "
                                             "values (%1, 1, 1, 1, 1, 10) returning kod").arg(parcel));
    struct Case {
        QString table, history;
        int kod;
        QString change, column, oldValue;
    };
    // The expected old values are the columns' text forms at their scale: 1000 reads back as
    // 1000.00 and 10 as 10.0000.
    for (const Case &c : {Case{"M_DZIALKA", "S_DZIALKA", parcel, "wartosc = 2500", "wartosc", "1000.00"},
                          Case{"M_PODMIOT", "S_PODMIOT", holder, "oplata = 12.5", "oplata", "10.0000"}}) {
        SCOPED_TRACE(c.table.toStdString());
        const QString versions = QString("select count(*) from %1 where kod = %2").arg(c.history).arg(c.kod);
        // Each case opens its own change by B, so the kz read from history names that case's
        // change.
        const int zmiana = intOf(clerkB, "insert into M_ZMIANA (stan) values (1) returning kod");

        // A change of contents inside B's register change keeps the old row.
        exec(clerkB, QString("update %1 set %2, kz2 = %4 where kod = %3").arg(c.table, c.change).arg(c.kod).arg(zmiana));
        // One update of contents must give exactly one history row for the key.
        EXPECT_EQ(intOf(clerkA, versions), 1);
        // The history row carries the old value, the change key as kz, usun 0 and B as ktox; with
        // change 5 the parcel case would read 1000.00/5/0/rej_urzednik_b. A null in any part makes
        // the whole concatenation null, and the comparison then fails.
        EXPECT_EQ(valueOf(clerkA, QString("select %1::text || '/' || kz || '/' || usun || '/' || ktox "
                                          "from %2 where kod = %3")
                                      .arg(c.column, c.history).arg(c.kod)).toString(),
                  c.oldValue + QString("/%1/0/rej_urzednik_b").arg(zmiana));

        // Closing the row, or touching nothing, is no new version.
        exec(clerkB, QString("update %1 set kz = %3 where kod = %2").arg(c.table).arg(c.kod).arg(zmiana));
        // Setting a column to itself changes no contents, and closing the row adds no version
        // either, so the count stays at 1.
        exec(clerkB, QString("update %1 set %2 = %2 where kod = %3").arg(c.table, c.column).arg(c.kod));
        EXPECT_EQ(intOf(clerkA, versions), 1);

        // Removal, once the change that closed the row ended, leaves a
        // version marked as removed.
        exec(clerkB, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
        // The delete comes after the change has ended. Exactly one history row must then be marked
        // usun 1 with kz 1.
        exec(clerkB, QString("delete from %1 where kod = %2").arg(c.table).arg(c.kod));
        EXPECT_EQ(intOf(clerkA, versions + " and usun = 1 and kz = 1"), 1);
    }
}

TEST_F(RegisterSchema, peselCheckDigitWeighsTheFirstTenDigits)
{
    // The expected digits follow the PESEL weights 1,3,7,9,1,3,7,9,1,3 and the formula (10 - sum
    // mod 10) mod 10. For 0207080362 the sum is 132, giving 10 - 2 = 8. 9912310001 sums to 70, and
    // the final mod 10 turns 10 into 0, as it does for all zeros.
    for (const auto &[digits, check] : {std::pair{"0207080362", "8"}, {"8503150123", "4"},
                                        {"9912310001", "0"}, {"0000000000", "0"}})
        EXPECT_EQ(valueOf(clerkA, QString("select pesel_check_digit('%1')").arg(digits)).toString(),
                  check) << digits;
}

TEST_F(RegisterSchema, aParcelNeedsAnExistingPrecinct)
{
    // Precinct 999999 is not among the rows prepareDatabase made, since it made a single precinct,
    // so the insert must raise DbError.
    EXPECT_THROW(exec(clerkA, "insert into M_DZIALKA (ko, n1, numer, pow) values (999999, 1, '1', 1)"),
                 DbError);
}

// A suite reading its database as the administrator.
template <class Suite>
class FilledRegister : public testsupport::DatabaseSuite<Suite> {
protected:
    void SetUp() override
    {
        testsupport::DatabaseSuite<Suite>::SetUp();
        // When the base class skipped the test, the connection stays closed.
        if (this->IsSkipped())
            return;
        // Connects with the administrator's parameters, so the checks can read every table
        // whatever rights the operators have.
        db.setParams(this->admin());
        db.open();
    }
    Connection db;
};

// --- the demo register -----------------------------------------------------

class DemoRegister : public FilledRegister<DemoRegister> {
public:
    static QString databaseName() { return "t_sql_register_demo"; }
    // Asks for the database to be created with demo data.
    static bool demoData() { return true; }
};

TEST_F(DemoRegister, holdsASmallBelievableRegister)
{
    // Parcels must come from precincts of exactly two units and from at least five precincts.
    // There must be about 300 parcels, so anything from 285 to 315 passes.
    EXPECT_EQ(intOf(db, "select count(distinct o.kje) from M_DZIALKA d join M_OBREBY o on o.kod = d.ko"), 2);
    EXPECT_GE(intOf(db, "select count(distinct ko) from M_DZIALKA"), 5);
    EXPECT_NEAR(intOf(db, "select count(*) from M_DZIALKA"), 300, 15);
    // Every parcel number must be digits, optionally followed by a slash and more digits, like 12
    // or 12/3. More than 20 parcels must use the slash form.
    EXPECT_EQ(intOf(db, "select count(*) from M_DZIALKA where numer !~ '^[0-9]+(/[0-9]+)?$'"), 0);
    EXPECT_GT(intOf(db, "select count(*) from M_DZIALKA where numer like '%/%'"), 20);
    EXPECT_GT(intOf(db, "select count(*) from M_DZIALKA where wartosc > 0 and pow > 0"), 200);
    EXPECT_GT(intOf(db, "select count(*) from M_OSF"), 50);
    EXPECT_GT(intOf(db, "select count(*) from M_OSP"), 5);
    EXPECT_GT(intOf(db, "select count(*) from M_PODMIOT where oplaty = 1 and oplata > 0"), 50);
    // More than 10 holders must have um = 2.
    EXPECT_GT(intOf(db, "select count(*) from M_PODMIOT where um = 2"), 10);
    // Register changes ended, abandoned and open, and the rows they stamped.
    EXPECT_EQ(intOf(db, "select count(distinct stan) from M_ZMIANA where stan in (1, 2, 11)"), 3);
    // Each stamp column must carry a change key of at least 2 on some parcel, since keys 0 and 1
    // are refused to changes.
    for (const char *stamp : {"kz", "kz1", "kz2"})
        EXPECT_GT(intOf(db, QString("select count(*) from M_DZIALKA where %1 >= 2").arg(stamp)), 0) << stamp;
    // History rows must exist for both parcels and holders.
    EXPECT_GT(intOf(db, "select count(*) from S_DZIALKA"), 0);
    EXPECT_GT(intOf(db, "select count(*) from S_PODMIOT"), 0);
}

// The demo register must break none of the shared rules.
TEST_F(DemoRegister, keepsTheRulesOfTheRegister) { expectRegisterRules(db); }

// --- the volume generator --------------------------------------------------

class VolumeRegister : public FilledRegister<VolumeRegister> {
public:
    static QString databaseName() { return "t_sql_register_vol"; }
    static void prepareDatabase()
    {
        QString err;
        // Builds a fresh database of 6000 parcels with the script. Any nonzero exit throws with
        // the script's error output.
        if (dbCreate({databaseName(), "--replace", "--volume", "6000"}, &err) != 0)
            throw std::runtime_error(err.toStdString());
    }
};

TEST_F(VolumeRegister, fillsTheProportionsOfTheRequestedSize)
{
    // The counts are fixed proportions of 6000 parcels: 2700 natural persons is 0.45 per parcel,
    // and 360 marriage keys is 6 percent, plus 6 more keys.
    EXPECT_EQ(intOf(db, "select count(*) from M_DZIALKA"), 6000);
    EXPECT_EQ(intOf(db, "select count(*) from M_OBREBY"), 3);   // one per 2 000 parcels
    EXPECT_EQ(intOf(db, "select count(*) from M_JE"), 2);
    EXPECT_EQ(intOf(db, "select count(*) from M_OSF"), 2700);
    EXPECT_EQ(intOf(db, "select count(distinct kgr) from M_GRUPA"), 360 + 6);
    // Holders come to 1.65 per parcel, which is 9900 with 600 either way. Fee payers are half the
    // parcels, 3000 with 300 either way.
    EXPECT_NEAR(intOf(db, "select count(*) from M_PODMIOT"), 6000 * 1.65, 6000 * 0.1);
    EXPECT_NEAR(intOf(db, "select count(*) from M_PODMIOT where oplaty = 1"), 6000 * 0.5, 6000 * 0.05);
    // Exactly 6 changes must exist for the 6000 parcels.
    EXPECT_EQ(intOf(db, "select count(*) from M_ZMIANA"), 6);
    // Parcel history is 6 percent, 360, with 180 either way, so 180 to 540 rows pass.
    EXPECT_NEAR(intOf(db, "select count(*) from S_DZIALKA"), 6000 * 0.06, 6000 * 0.03);
    EXPECT_GT(intOf(db, "select count(*) from S_PODMIOT"), 100);
    // Closed parcels are 120 with 60 either way, so 60 to 180 pass.
    EXPECT_NEAR(intOf(db, "select count(*) from M_DZIALKA where kz is not null"), 120, 60);
    // The parcel list of the editor reads every parcel with its precinct and unit.
    EXPECT_EQ(intOf(db, "select count(*) from (select d.numer, d.arkusz, o.nd_ark, d.kodSIT, d.kod, d.pow, "
                        "d.wartosc, d.znizka_generalna, je.nazwa from M_dzialka d join M_obreby o "
                        "join M_je je on je.kod = o.kje on d.ko = o.kod) x"), 6000);
    // Statistics are there for the planner.
    EXPECT_GT(intOf(db, "select count(*) from pg_stats where tablename = 'm_dzialka'"), 0);
}

TEST_F(VolumeRegister, keepsTheRulesOfTheRegister) { expectRegisterRules(db); }

TEST_F(VolumeRegister, aDemoDatabaseTakesVolumeBesideItsOwnRegister)
{
    const QString name = "t_sql_register_vol_demo";
    QString err;
    // Builds a second database with both demo data and 2000 volume parcels. ASSERT stops the test
    // here if the script fails.
    ASSERT_EQ(dbCreate({name, "--replace", "--demo", "--volume", "2000"}, &err), 0) << err.toStdString();
    Connection both;
    // Takes the administrator's parameters and swaps only the database name.
    ConnectionParams params = admin();
    params.database = name;
    both.setParams(params);
    both.open();
    // The 294 demo parcels lie in kodSIT 100001 to 100294, and the 2000 volume parcels lie above
    // 20000000, so the two fills use separate ranges.
    EXPECT_EQ(intOf(both, "select count(*) from M_DZIALKA where kodSIT between 100001 and 100294"), 294);
    EXPECT_EQ(intOf(both, "select count(*) from M_DZIALKA where kodSIT > 20000000"), 2000);
    // Both fills together must still hold a single legal person named 'SKARB PAŃSTWA'.
    EXPECT_EQ(intOf(both, "select count(*) from M_OSP where nazwa = 'SKARB PAŃSTWA'"), 1);
    // The combined register must still keep every shared rule.
    expectRegisterRules(both);
}

TEST(VolumeOption, refusesAMissingOrBadSize)
{
    // This test needs only the server, not a fixture database. Without a server it is skipped.
    if (!testsupport::serverConfigured())
        GTEST_SKIP() << "no database server";
    // The four argument lists cover a missing size, a non-numeric size, zero and a negative
    // number.
    for (const QStringList &args : {QStringList{"t_sql_register_bad", "--volume"},
                                    QStringList{"t_sql_register_bad", "--volume", "dużo"},
                                    QStringList{"t_sql_register_bad", "--volume", "0"},
                                    QStringList{"t_sql_register_bad", "--volume", "-5"}}) {
        QString err;
        // Each list must exit with code 2, not 0 and not the -1 of a crash, and the error output
        // must name the option.
        EXPECT_EQ(dbCreate(args, &err), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains("--volume")) << err.toStdString();
    }
}

} // namespace
