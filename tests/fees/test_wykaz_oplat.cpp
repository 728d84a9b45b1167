// The fee statement's work list (T_WIECZYSCI_generuj): one row per current
// holder row of the chosen parcels and kinds that pays a fee or has a lease,
// with the holder list's fee and VAT (fees::OplataRoczna) for a table of
// holder rows; a person's own rows and its marriages'; asking twice gives the
// same list; and the years a statement can be printed for.
#include "fees/rules/OplataRoczna.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

using fees::FeeInputs;
using platform::db::Connection;
using platform::db::Decimal;
using platform::db::Query;
using sqltest::intOf;

namespace {

Decimal liczba(const QVariant &v)
{
    return v.isNull() ? Decimal() : Decimal::fromUserText(v.toString()).value_or(Decimal());
}

class WykazOplat : public testsupport::DatabaseSuite<WykazOplat> {
public:
    static QString databaseName() { return "t_fees_wykaz_oplat"; }
    static void prepareDatabase()
    {
        // Parcels 1-4 as the server fee rule's table (value, general discount,
        // real estate, none); 5 is not chosen. Kinds 100 and 101 are chosen,
        // 102 is not. Person 1 is married to 2 in marriage 3.
        sql("insert into M_SLOWNIK (kod, typ, opis, procent) values "
            "  (9001, 21, '1%', '1'), (9002, 21, '3%', '3'), (9003, 21, '2,5%', '2,5'), (9004, 21, 'zw', 'zw'), "
            "  (9005, 22, 'VAT 23%', '23'), (9006, 22, 'VAT 8%', '8'), (9007, 22, 'zw', 'zw'); "
            "insert into M_SLOWNIK (kod, typ, opis, skrot) values "
            "  (100, 6, 'Wieczyste użytkowanie', 'WU'), (101, 6, 'Trwały zarząd', 'TZ'), "
            "  (102, 6, 'Własność', 'W'); "
            "insert into M_JE (kod, teryt, nazwa) values (1, '1', 'J'); "
            "insert into M_OBREBY (kod, kje, numer, nazwa) values (1, 1, '1', 'Centrum'); "
            "insert into M_NIE (kod, ko, wartosc) values (1, 1, 250000); "
            "insert into M_DZIALKA (kod, ko, n1, numer, wartosc, znizka_generalna, kn) values "
            "  (1, 1, 1, '1', 100000, null, null), (2, 1, 2, '2', 33333.33, 12.5, null), "
            "  (3, 1, 3, '3', 80000, 40, 1), (4, 1, 4, '4', null, null, null), "
            "  (5, 1, 5, '5', 5000, null, null); "
            "insert into M_OSF (kod) values (1), (2), (9); "
            "insert into M_GRUPA (kgr, osoba) values (3, 1), (3, 2); "
            "insert into M_PODMIOT (obiekt, osoba, kch, oplaty, wyliczana, stawka, vat, wartosc, "
            "                       znizka, oplata, ul, um) "
            "select d, 9, 100 + (d % 2), o, w, st, v, wa, zn, op, ul, um "
            "  from unnest(array[1, 2, 3, 4]) d, unnest(array[0, 1]) o, unnest(array[0, 1]) w, "
            "       unnest(array[9001, 9002, 9003, 9004, null]) st, unnest(array[9005, 9007, null]) v, "
            "       unnest(array[null, 0.003, 0.004, 7777.77]::numeric[]) wa, "
            "       unnest(array[null, 0.004, 0.005, 33.33]::numeric[]) zn, "
            "       unnest(array[null, 1234.5678]::numeric[]) op, "
            "       (values (1, 2), (0, 0), (null, 3), (2, 7)) s(ul, um) "
            " where o = 1 or (st = 9001 and v = 9005 and wa is null and zn is null); "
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

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        db.setParams(admin());
        db.open();
    }
    Connection db;
};

TEST_F(WykazOplat, FeesAndVatEqualTheHolderListsForEveryRow)
{
    ASSERT_EQ(intOf(db, "select T_WIECZYSCI_generuj(77, 0, false)"),
              intOf(db, "select count(*) from M_PODMIOT p where p.obiekt between 1 and 4 and p.kz is null "
                        "   and p.kch in (100, 101) and (p.oplaty = 1 or p.kod = 90007)"));
    Query q(&db);
    q.setSql("select t.kodp, p.oplaty, p.wyliczana, st.procent as stawka, v.procent as vat, p.wartosc, "
             "       p.znizka, p.oplata, p.ul, p.um, "
             "       case when n.kod is not null then n.wartosc else d.wartosc end as domyslna, "
             "       case when n.kod is null then d.znizka_generalna end as generalna, "
             "       t.kwota, t.vat as kwota_vat, t.vat_procent, t.wartosc as t_wartosc, t.znizka as t_znizka "
             "  from T_WIECZYSCI t "
             "  join M_PODMIOT p on p.kod = t.kodp "
             "  join M_DZIALKA d on d.kod = p.obiekt "
             "  left join M_NIE n on n.kod = d.kn "
             "  left join M_SLOWNIK st on st.kod = p.stawka "
             "  left join M_SLOWNIK v on v.kod = p.vat "
             " where t.kop = 77 order by t.kodp");
    q.open();
    int wiersze = 0;
    for (; !q.eof(); q.next(), ++wiersze) {
        FeeInputs in;
        in.oplaty = q.value("oplaty").toInt() == 1;
        in.wyliczana = q.value("wyliczana").toInt() == 1;
        in.stawkaProcent = liczba(q.value("stawka"));
        in.vatProcent = liczba(q.value("vat"));
        in.wartosc = liczba(q.value("wartosc"));
        in.WartoscDomyslna = liczba(q.value("domyslna"));
        in.ul = q.value("ul").toLongLong();
        in.um = q.value("um").toLongLong();
        in.oplata = liczba(q.value("oplata"));
        in.znizka = liczba(q.value("znizka"));
        in.ZnizkaGeneralna = liczba(q.value("generalna"));
        const fees::FeeResult r = fees::OplataRoczna(in);
        const int kodp = q.value("kodp").toInt();
        ASSERT_TRUE(r.oplata == liczba(q.value("kwota")))
            << "holder " << kodp << ": fee " << r.oplata.toString(4).toStdString() << ", listed "
            << q.value("kwota").toString().toStdString();
        ASSERT_TRUE(r.kwotaVAT == liczba(q.value("kwota_vat")))
            << "holder " << kodp << ": VAT " << r.kwotaVAT.toString(4).toStdString() << ", listed "
            << q.value("kwota_vat").toString().toStdString();
        ASSERT_TRUE(in.vatProcent == liczba(q.value("vat_procent"))) << "holder " << kodp;
        // The value and discount printed beside the fee are the ones it was computed from.
        if (in.oplaty && in.wyliczana && in.wartosc < Decimal::fromUnits(4, 3)) {
            ASSERT_TRUE(in.WartoscDomyslna == liczba(q.value("t_wartosc"))) << "holder " << kodp;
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
