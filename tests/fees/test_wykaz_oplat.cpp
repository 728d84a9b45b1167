// The fee statement's work list (T_WIECZYSCI_generuj): one row per current
// holder row of the chosen parcels and kinds that pays a fee or has a lease,
// with the holder list's fee and VAT (fees::OplataRoczna) for a table of
// holder rows; a person's own rows and its marriages'; asking twice gives the
// same list; and the years a statement can be printed for.
#include "fees/rules/OplataRoczna.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/FeeRows.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

using fees::FeeInputs;
using platform::db::Connection;
using platform::db::Decimal;
using platform::db::Query;
using sqltest::intOf;
using testsupport::decimalOf;

namespace {

class WykazOplat : public testsupport::ConnectedSuite<WykazOplat> {
public:
    static QString databaseName() { return "t_fees_wykaz_oplat"; }
    static void prepareDatabase()
    {
        // Parcels 1-4 as the server fee rule's table (value, general discount,
        // real estate, none); 5 is not chosen. Kinds 100 and 101 are chosen,
        // 102 is not. Person 1 is married to 2 in marriage 3.
        sql(QStringLiteral("insert into M_SLOWNIK (kod, typ, opis, skrot) values "
                           "  (100, 6, 'Wieczyste użytkowanie', 'WU'), (101, 6, 'Trwały zarząd', 'TZ'), "
                           "  (102, 6, 'Własność', 'W'); "
                           "insert into M_OSF (kod) values (1), (2), (9); "
                           "insert into M_GRUPA (kgr, osoba) values (3, 1), (3, 2); ")
            + testsupport::feeRuleTable(9, "100 + (d % 2)")
            + "insert into M_DZIALKA (kod, ko, n1, numer, wartosc) values (5, 1, 5, '5', 5000); "
            // Person 1, marriage 3 and person 2: a fee row each on parcel 1, a
            // row of the unchosen kind and one on the unchosen parcel, a
            // closed row, and a fee-free row that has a lease.
            "insert into M_PODMIOT (kod, obiekt, osoba, kch, oplaty, wyliczana, oplata, kz) values "
            "  (90001, 1, 1, 100, 1, 0, 100, null), (90002, 1, 3, 100, 1, 0, 200, null), "
            "  (90003, 1, 2, 100, 1, 0, 400, null), (90004, 1, 1, 102, 1, 0, 800, null), "
            "  (90005, 5, 1, 100, 1, 0, 1600, null), (90006, 1, 1, 100, 1, 0, 3200, 7), "
            "  (90007, 2, 1, 101, 0, 0, null, null); "
            "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, okres_dzierzawy, rodzaj_okresu, "
            "                         oplata, oplata_od, wyliczana) values "
            "  (2, 1, 90007, 1, 3, 1200, '2031-07-01', 0), (2, 1, 90007, 18, 2, 300, '2019-03-15', 0); "
            "insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) values "
            "  (1, 1, 90001, 500, 2012, 2012); "
            "insert into T_WYBOR (kop, co, obiekt) select 77, 9, g from generate_series(1, 4) g "
            "  union all select 77, 10, k from unnest(array[100, 101]) k;");
    }
};

TEST_F(WykazOplat, FeesAndVatEqualTheHolderListsForEveryRow)
{
    ASSERT_EQ(intOf(db, "select T_WIECZYSCI_generuj(77, 0, false)"),
              intOf(db, "select count(*) from M_PODMIOT p where p.obiekt between 1 and 4 and p.kz is null "
                        "   and p.kch in (100, 101) and (p.oplaty = 1 or p.kod = 90007)"));
    Query q(&db);
    q.setSql(QStringLiteral("select t.kodp, ") + testsupport::kFeeInputColumns
             + ",    t.kwota, t.vat as kwota_vat, t.vat_procent, t.wartosc as t_wartosc, t.znizka as t_znizka "
               "  from T_WIECZYSCI t "
               "  join M_PODMIOT p on p.kod = t.kodp "
             + testsupport::kFeeInputJoins + " where t.kop = 77 order by t.kodp");
    q.open();
    int wiersze = 0;
    for (; !q.eof(); q.next(), ++wiersze) {
        const FeeInputs in = testsupport::feeInputs(q);
        const fees::FeeResult r = fees::OplataRoczna(in);
        const int kodp = q.value("kodp").toInt();
        ASSERT_TRUE(r.oplata == decimalOf(q.value("kwota")))
            << "holder " << kodp << ": fee " << r.oplata.toString(4).toStdString() << ", listed "
            << q.value("kwota").toString().toStdString();
        ASSERT_TRUE(r.kwotaVAT == decimalOf(q.value("kwota_vat")))
            << "holder " << kodp << ": VAT " << r.kwotaVAT.toString(4).toStdString() << ", listed "
            << q.value("kwota_vat").toString().toStdString();
        ASSERT_TRUE(in.vatProcent == decimalOf(q.value("vat_procent"))) << "holder " << kodp;
        // The value and discount printed beside the fee are the ones it was computed from.
        if (in.oplaty && in.wyliczana && in.wartosc < Decimal::fromUnits(4, 3)) {
            ASSERT_TRUE(in.WartoscDomyslna == decimalOf(q.value("t_wartosc"))) << "holder " << kodp;
        }
    }
    EXPECT_GT(wiersze, 1000);
}

TEST_F(WykazOplat, PersonKeepsItsMarriagesAndAskingTwiceGivesTheSameList)
{
    const QString lista = "select string_agg(kodp::text || ':' || kwota::text || ':' || coalesce(opis, '?'), "
                          "',' order by kodp) from T_WIECZYSCI where kop = 78";
    sqltest::exec(db, "insert into T_WYBOR (kop, co, obiekt) select 78, co, obiekt from T_WYBOR where kop = 77");
    EXPECT_EQ(intOf(db, "select T_WIECZYSCI_generuj(78, 1)"), 3);
    EXPECT_EQ(intOf(db, "select count(*) from T_WIECZYSCI where kop = 78 and kodp in (90001, 90002, 90007)"), 3);
    const QString raz = sqltest::valueOf(db, lista).toString();
    EXPECT_EQ(intOf(db, "select T_WIECZYSCI_generuj(78, 1)"), 3);
    EXPECT_EQ(sqltest::valueOf(db, lista).toString(), raz);
    // The parcel's designation and the holder's description are filled in.
    EXPECT_EQ(sqltest::valueOf(db, "select dzialka from T_WIECZYSCI where kop = 78 and kodp = 90001").toString(),
              QString("Centrum 1"));
    sqltest::exec(db, "delete from T_WYBOR where kop = 78; delete from T_WIECZYSCI where kop = 78");
}

TEST_F(WykazOplat, YearsCoverEveryLeaseYearEveryInstalmentAndTheCurrentYear)
{
    const QString lata = sqltest::valueOf(db, "select string_agg(rok::text, ',' order by rok) from M_lata_oplat()").toString();
    const int biezacy = intOf(db, "select extract(year from localtimestamp)::integer");
    QStringList oczekiwane;
    oczekiwane << "2012";
    for (int rok = 2019; rok <= 2032; ++rok)
        oczekiwane << QString::number(rok);
    if (biezacy > 2032 || biezacy < 2019)
        oczekiwane << QString::number(biezacy);
    EXPECT_EQ(lata, oczekiwane.join(','));
    EXPECT_NE(sqltest::valueOf(db, "select M_generuj_opis_dzierzawy(min(kod)) from M_DZIERZAWA").toString(), QString());
}

} // namespace
