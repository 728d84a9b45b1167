// Stock shares of a selection's parcels against the real server, with figures
// worked out by hand: the owner's ownership, usufruct of anyone, ownership
// less usufruct, the owner's other holdings and other owners' ownership; the
// parcels of a selected real estate outside the selection; a second run with
// another owner; the stock filter; an operator with no right beyond access.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Parcel 1 (estate 1): municipality owns 1/2, a natural person 1/2, a third
// person holds usufruct 1/4, the municipality holds managed trust 1/3 and a
// closed ownership row 1/1 that must not count. Parcel 2 (estate 1, not
// selected): municipality owns 0/0 (a zero part counts as 1, so 1/1) and
// usufruct 3/4. Parcel 3 (no estate): treasury owns 1/1, a person whose kind
// has no land-register code owns 1/2; outside the stock (zasob 0).
// Parcel 4 (closed, estate 1) is not current and gets nothing.
const char *kFixture = R"SQL(
insert into M_JE (kod, teryt, nazwa) values (1, '0986282', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (1, 1, 'M', '0001', 'Zielonka');
insert into M_NIE (kod, oznacz, ko, wartosc) values (1, 'N1', 1, null);
insert into M_SLOWNIK (kod, typ, opis, kodSIT) values (900, 12, 'BEZ KODU', null);
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, wartosc, zasob, kz) values
  (1, 1, 1, '1', 1, 0.1200, 10000, 1, null), (2, 1, 2, '2', 1, 0.0500, 4000, 1, null),
  (3, 1, 3, '3', null, 0.3000, 2000, 0, null), (4, 1, 4, '4', 1, 0.1000, 1000, 1, 1);
create temp table s as
select (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4) as gm,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 3) as sp,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0) as f,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 2) as w,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 1) as uw,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 0) as tz;
insert into M_PODMIOT (obiekt, osoba, rodzaj_osoby, kch, ul, um, kz)
select 1, 1, gm, w, 1, 2, null::integer from s union all
select 1, 2, f, w, 1, 2, null from s union all
select 1, 3, f, uw, 1, 4, null from s union all
select 1, 1, gm, tz, 1, 3, null from s union all
select 1, 1, gm, w, 1, 1, 1 from s union all
select 2, 1, gm, w, 0, 0, null from s union all
select 2, 3, f, uw, 3, 4, null from s union all
select 3, 4, sp, w, 1, 1, null from s union all
select 3, 5, 900, w, 1, 2, null from s union all
select 4, 1, gm, w, 1, 1, null from s;
)SQL";

class ParcelShares : public testsupport::DatabaseSuite<ParcelShares> {
public:
    static QString databaseName() { return "t_sql_parcel_shares"; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // The printout runs it as an operator with no right beyond access.
        db.setParams(testsupport::createOperator(databaseName(), "szcz_udzialy", "Haslo-U1", {}));
        db.open();
        // Its selections are its own work rows.
        exec(db, "delete from T_WYBOR; "
                 "insert into T_WYBOR (kop, co, obiekt) values (77, 5, 1), (77, 5, 3), (77, 4, 2), (78, 5, 2)");
    }

    int kindOf(int kodSIT)
    {
        return intOf(db, QString("select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = %1")
                             .arg(kodSIT));
    }
    int generate(int kind, int kop, const QString &zasob = "false, null")
    {
        return intOf(db, QString("select T_DZIALKI_UDZIAL_generuj(%1, %2, %3)")
                             .arg(kind).arg(kop).arg(zasob));
    }
    // kd:wl:wu:wl_wu:u_in_gm:u_wl_in per row of the key, by parcel; shares to 4 places.
    QString rows(int kop)
    {
        return valueOf(db, QString("select coalesce(string_agg(concat_ws(':', kd, rodzaj, round(u_wl_gm, 4), "
                                   "round(u_wu, 4), round(u_wl_wu_gm, 4), round(u_in_gm, 4), "
                                   "round(u_wl_in, 4)), ' | ' order by kd), '') from T_DZIALKA_UDZIAL "
                                   "where kop = %1 and wl = u_wl_gm and wu = u_wu and wl_wu = u_wl_wu_gm")
                               .arg(kop))
            .toString();
    }

    Connection db;
};

} // namespace

TEST_F(ParcelShares, SharesOfTheOwnerPerParcelAndOfTheirEstates)
{
    struct Case {
        int kodSIT;
        const char *expected;
    } cases[] = {
        // Municipality: parcel 1 owns 1/2, usufruct 1/4 -> 1/4 left, trust 1/3, others own 1/2;
        // parcel 2 (same estate, not selected) owns 1/1 (0/0), usufruct 3/4 -> 1/4;
        // parcel 3: the treasury's 1 and the uncoded kind's 1/2 are others' ownership.
        {4, "1:1:0.5000:0.2500:0.2500:0.3333:0.5000 | 2:1:1.0000:0.7500:0.2500:0.0000:0.0000"
            " | 3:1:0.0000:0.0000:0.0000:0.0000:1.5000"},
        // Treasury: its 1/1 on parcel 3; usufruct above ownership leaves 0, never below.
        {3, "1:1:0.0000:0.2500:0.0000:0.0000:1.0000 | 2:1:0.0000:0.7500:0.0000:0.0000:1.0000"
            " | 3:1:1.0000:0.0000:1.0000:0.0000:0.5000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kodSIT);
        EXPECT_EQ(generate(kindOf(c.kodSIT), 77), 3);
        EXPECT_EQ(rows(77), c.expected);
    }
    // The kind without a land-register code counts as the owner.
    generate(900, 77);
    EXPECT_EQ(rows(77), "1:1:0.0000:0.2500:0.0000:0.0000:1.0000 | 2:1:0.0000:0.7500:0.0000:0.0000:1.0000"
                        " | 3:1:0.5000:0.0000:0.5000:0.0000:1.0000");
}

TEST_F(ParcelShares, RunsKeepToTheirKeyAndTheStockFilter)
{
    generate(kindOf(4), 78);
    EXPECT_EQ(rows(78), "1:1:0.5000:0.2500:0.2500:0.3333:0.5000 | 2:1:1.0000:0.7500:0.2500:0.0000:0.0000");
    // Only parcels in the stock: parcel 3 is left out; the other key is untouched.
    EXPECT_EQ(generate(kindOf(4), 77, "true, 1"), 2);
    EXPECT_EQ(rows(77), rows(78));
    EXPECT_EQ(generate(kindOf(4), 77, "true, 0"), 1);
    EXPECT_EQ(rows(77), "3:1:0.0000:0.0000:0.0000:0.0000:1.5000");
    EXPECT_EQ(intOf(db, "select count(*) from T_DZIALKA_UDZIAL where kop = 78"), 2);
    // An empty selection leaves no rows behind.
    EXPECT_EQ(generate(kindOf(4), 79), 0);
    exec(db, "delete from T_DZIALKA_UDZIAL where kop in (77, 78)");
}
