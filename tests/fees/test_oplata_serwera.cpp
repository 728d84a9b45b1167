// The annual fee rule on the server (M_wylicz_oplate, used by the fee update
// after share changes) gives the holder list's fee (fees::OplataRoczna) for a
// table of holder rows: rates and VAT as dictionary texts, own and default
// values, parcels in and out of a real estate, general and own discounts,
// typed fees, shares with zero and odd parts, and an override of the value.
#include "fees/rules/OplataRoczna.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using fees::FeeInputs;
using platform::db::Connection;
using platform::db::Decimal;
using platform::db::Query;

namespace {

Decimal liczba(const QVariant &v)
{
    return v.isNull() ? Decimal() : Decimal::fromUserText(v.toString()).value_or(Decimal());
}

class OplataSerwera : public testsupport::DatabaseSuite<OplataSerwera> {
public:
    static QString databaseName() { return "t_fees_oplata_serwera"; }
    static void prepareDatabase()
    {
        // Parcels: 1 value 100 000 with no discount, 2 value 33 333.33 with a
        // general discount of 12.5 %, 3 in a real estate valued 250 000 (its
        // own general discount does not count), 4 without a value.
        sql("insert into M_SLOWNIK (kod, typ, opis, procent) values "
            "  (9001, 21, '1%', '1'), (9002, 21, '3%', '3'), (9003, 21, '2,5%', '2,5'), (9004, 21, 'zw', 'zw'), "
            "  (9005, 22, 'VAT 23%', '23'), (9006, 22, 'VAT 8%', '8'), (9007, 22, 'zw', 'zw'); "
            "insert into M_JE (kod, teryt, nazwa) values (1, '1', 'J'); "
            "insert into M_OBREBY (kod, kje, numer) values (1, 1, '1'); "
            "insert into M_NIE (kod, ko, wartosc) values (1, 1, 250000); "
            "insert into M_DZIALKA (kod, ko, n1, wartosc, znizka_generalna, kn) values "
            "  (1, 1, 1, 100000, null, null), (2, 1, 2, 33333.33, 12.5, null), "
            "  (3, 1, 3, 80000, 40, 1), (4, 1, 4, null, null, null); "
            // Every combination of the fee columns over the four parcels.
            "insert into M_PODMIOT (obiekt, osoba, oplaty, wyliczana, stawka, vat, wartosc, znizka, "
            "                       oplata, ul, um) "
            "select d, 1, o, w, st, v, wa, zn, op, ul, um "
            "  from unnest(array[1, 2, 3, 4]) d, unnest(array[0, 1]) o, unnest(array[0, 1]) w, "
            "       unnest(array[9001, 9002, 9003, 9004, null]) st, unnest(array[9005, 9007, null]) v, "
            "       unnest(array[null, 0.003, 0.004, 7777.77]::numeric[]) wa, "
            "       unnest(array[null, 0.004, 0.005, 33.33]::numeric[]) zn, "
            "       unnest(array[null, 1234.5678]::numeric[]) op, "
            "       (values (1, 2), (0, 0), (null, 3), (2, 7)) s(ul, um) "
            " where o = 1 or (st = 9001 and v = 9005 and wa is null and zn is null);");
    }
};

TEST_F(OplataSerwera, ServerFeeEqualsTheHolderListsFeeForEveryRow)
{
    Connection db;
    db.setParams(admin());
    db.open();
    // The holder list's inputs as the parcel editor fills them: the default
    // value of a parcel in a real estate is the real estate's, and then the
    // parcel's general discount is not passed.
    Query q(&db);
    q.setSql("select p.kod, p.oplaty, p.wyliczana, st.procent as stawka, v.procent as vat, p.wartosc, "
             "       p.znizka, p.oplata, p.ul, p.um, "
             "       case when n.kod is not null then n.wartosc else d.wartosc end as domyslna, "
             "       case when n.kod is null then d.znizka_generalna end as generalna, "
             "       s.ul as nowy_ul, s.um as nowy_um, s.wartosc as nadpisana, "
             "       M_wylicz_oplate(p.kod, s.ul, s.um, s.wartosc) as serwer "
             "  from M_PODMIOT p "
             "  join M_DZIALKA d on d.kod = p.obiekt "
             "  left join M_NIE n on n.kod = d.kn "
             "  left join M_SLOWNIK st on st.kod = p.stawka "
             "  left join M_SLOWNIK v on v.kod = p.vat "
             " cross join (values (1, 3, null::numeric), (5, 0, null), (0, 4, 90000.01), "
             "                    (3, 1, 0), (7, 9, null)) s(ul, um, wartosc) "
             " order by p.kod, s.ul");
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
        in.wartoscNadpisana = liczba(q.value("nadpisana"));
        in.ul = q.value("nowy_ul").toLongLong();
        in.um = q.value("nowy_um").toLongLong();
        in.oplata = liczba(q.value("oplata"));
        in.znizka = liczba(q.value("znizka"));
        in.ZnizkaGeneralna = liczba(q.value("generalna"));
        const Decimal klient = fees::OplataRoczna(in).oplata;
        const Decimal serwer = liczba(q.value("serwer"));
        ASSERT_TRUE(klient == serwer)
            << "holder " << q.value("kod").toInt() << " share " << in.ul << "/" << in.um << ": client "
            << klient.toString(4).toStdString() << ", server " << serwer.toString(4).toStdString();
    }
    EXPECT_GT(wiersze, 5000);
}

} // namespace
