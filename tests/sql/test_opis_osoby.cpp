// The view of person descriptions gives, by joins, exactly the texts of the
// person description procedure for every person of the demo register and for
// the odd persons a clerk can leave behind (no name, no address, a closed
// marriage member, a group entity).
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::intOf;

namespace {

class OpisOsoby : public testsupport::ConnectedSuite<OpisOsoby> {
public:
    static QString databaseName() { return "t_sql_opis_osoby"; }
    static bool demoData() { return true; }
    static void prepareDatabase()
    {
        sql("insert into M_OSF (kod, pesel) values (990001, ' 1234567890');"
            "insert into M_OSF (kod, kn, ka, nrm) select 990002, kn, "
            "  (select min(kod) from M_ADRES where trim(nrd) <> ''), '7' from M_OSF where kn is not null limit 1;"
            "insert into M_OSP (kod, rodzaj_osoby, nazwa, regon, nip) "
            "  select 990003, k.kod, 'Grupa bez adresu', '123', '456' from M_SLOWNIK k "
            "   where k.typ = 12 and k.kodSIT = 33 limit 1;"
            "insert into M_OSP (kod, nazwa, nip) values (990004, 'Firma bez REGON', ' 789 ');"
            // A marriage whose first member left it: the second gives the address.
            "insert into M_GRUPA (kgr, osoba, kz) values (990005, 990002, 5);"
            "insert into M_GRUPA (kgr, osoba) values (990005, 990002), (990005, 990001);");
    }
};

TEST_F(OpisOsoby, givesTheProcedureTextsForEveryPerson)
{
    const QString persons =
        "(select kod from M_OSF union select kod from M_OSP "
        " union select kgr from M_GRUPA where kz is null) o";
    ASSERT_GT(intOf(db, "select count(*) from " + persons), 100);
    EXPECT_EQ(intOf(db, "select count(*) from " + persons + " where o.kod not in (select kod from V_OPIS_OSOBY)"), 0);
    EXPECT_EQ(intOf(db, "select count(*) - count(distinct kod) from V_OPIS_OSOBY"), 0);
    // Each kind of difference counted on its own, so a failure names it.
    for (const char *column : {"opis", "opis_id", "adres"}) {
        const QString diff = QString(
            "select count(*) from V_OPIS_OSOBY v "
            "cross join lateral M_opis_osoba(v.kod, null, false) p "
            "cross join lateral M_opis_osoba(v.kod, null, true) i "
            "where v.%1 is distinct from case '%1' when 'opis' then M_generuj_opis_osoba(v.kod) "
            "  when 'opis_id' then i.nazwa else p.adres end "
            "   or ('%1' = 'opis' and v.opis is distinct from p.nazwa) "
            "   or ('%1' = 'adres' and v.adres is distinct from i.adres)").arg(column);
        EXPECT_EQ(intOf(db, diff), 0) << column;
    }
    // The odd persons are really there with the texts they should have.
    EXPECT_EQ(intOf(db, "select count(*) from V_OPIS_OSOBY where kod = 990001 and opis is null "
                        "and opis_id is null and adres is null"), 1);
    EXPECT_EQ(intOf(db, "select count(*) from V_OPIS_OSOBY where kod = 990003 and opis_id = opis"), 1);
    EXPECT_EQ(intOf(db, "select count(*) from V_OPIS_OSOBY where kod = 990004 "
                        "and opis_id = 'Firma bez REGON NIP: 789'"), 1);
    EXPECT_EQ(intOf(db, "select count(*) from V_OPIS_OSOBY where kod = 990005 and adres like '%/7%'"), 1);
}

} // namespace
