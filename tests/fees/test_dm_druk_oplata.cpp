// The fee data of the fee-document generator on a small register: one
// person holding two selected parcels of one real estate (one of them with
// two addresses), a third parcel of that real estate outside the selection,
// and a parcel elsewhere that only counts in the person's total.
#include "fees/documents/dmDrukOplata.h"

#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/fees/DecimalText.h"
#include "tests/support/FeeRows.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using platform::db::Decimal;
using testsupport::d;

namespace {

// Drives the fee-document data module TdmDrukOplata against the register seeded in
// prepareDatabase. OtworzOsoby opens the selected people with their gross total and address rows.
// OtworzDzialki opens one person's parcels with shares, rates and amounts, OtworzRaty groups
// instalments by year, and AdresPocztowy composes a postal address from an address key. The first
// test calls them in that order on one module. kKop is the key of the T_WYBOR selection rows and
// is handed to the module as Kop before anything is opened.
constexpr int kKop = 7001;

class DmDrukOplataTest : public testsupport::AppDatabaseSuite<DmDrukOplataTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_dm_druk_oplata"); }

    static void prepareDatabase()
    {
        // The seed is one person, five parcels in two real estates, their holding rows and a
        // selection under 7001. The M_RATY insert takes 9101's holding row as kodp and crosses it
        // with three amount and year pairs: 1.23 for 2027, and 1.23 plus 0.5 for 2028.
        sql(QStringLiteral(R"SQL(
insert into M_SLOWNIK (kod, typ, opis, procent) values
  (9001, 6, 'użytkowanie wieczyste', null),
  (9002, 21, '1 %', '1'), (9003, 21, '3 %', '3'),
  (9004, 22, 'VAT 23 %', '23'),
  (9005, 16, 'Kowalski', null), (9006, 17, 'Jan', null),
  (9007, 6, 'własność', null);
insert into M_JE (kod, teryt, nazwa) values (901, '1412011', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (901, 901, 'M', '0003', 'Centrum'),
  (902, 901, 'W', '0101', 'Łąki');
insert into M_NIE (kod, oznacz, wartosc) values (901, 'KW 1', 5000), (902, 'KW 2', 1000);
insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, kn, pow, dokl, wartosc) values
  (9101, 901, 12, 3, '12/3', '2', 901, 0.1234, 4, 800),
  (9102, 901, 13, null, '13', '2', 901, 0.05, 2, null),
  (9103, 901, 14, null, '14', '2', 901, 0.07, 2, 400),
  (9104, 902, 7, null, '7', null, 902, 1.5, 2, 1000),
  (9105, 902, 8, null, '8', null, null, 0.2, 2, 600);
insert into M_miasto (kod, nazwa) values (901, 'Zielonka');
insert into M_ULICA (kod, km, nazwa, przed) values (901, 901, 'Polna', 'ul.'), (902, 901, 'Lipowa', 'ul.');
insert into M_ADRES (kod, ku, nrd, kod_p) values (901, 901, '3', '05-220'), (902, 902, '10a', '05-220'),
  (903, 902, '12', '05-220');
insert into M_DZ_ADR (kd, ka) values (9101, 901), (9101, 902);
insert into M_OSF (kod, kn, ki1, pesel, ka, nrm) values (990001, 9005, 9006, '80010112345', 903, '5');
-- 1/4 of parcel 9101 at 1 % with VAT: the register takes its real estate's
-- value 5000 (not the parcel's 800): 12.50 + 2.88 (2.875 rounded)
-- parcel 9102 takes its real estate's value 5000: a fixed fee of 30 stays
-- parcel 9103 is not selected but lies in the same real estate; its
-- ownership pays no fee, whatever its stored 7
-- parcel 9104 lies elsewhere: only in the total, 3 % of its real estate's 1000 = 30.00
-- parcel 9105 is selected, but its fee-paying holding is of a kind not
-- selected: neither in the letter nor in the total
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl,
                       okres, stawka, vat, wyliczana, oplata, raty, teczka) values
  (9101, 1, 990001, 0, 9001, 1, 4, 1, 1, 0, 9002, 9004, 1, 2, 1, 'T/1'),
  (9102, 1, 990001, 0, 9001, 1, 1, 1, 1, null, 9003, null, 0, 30, 0, 'T/2'),
  (9103, 1, 990001, 0, 9007, 1, 2, 0, null, null, null, null, 0, 7, 0, 'T/3'),
  (9104, 1, 990001, 0, 9001, 1, 1, 1, 1, 0, 9003, null, 1, 30, 0, 'T/4'),
  (9105, 1, 990001, 0, 9007, 1, 1, 1, 1, 0, null, null, 0, 50, 0, 'T/5');
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
  select 990001, 9101, p.kod, v.k, v.r, 2027
    from M_PODMIOT p, (values (1.23, 2027), (1.23, 2028), (0.5, 2028)) v(k, r)
   where p.obiekt = 9101;
insert into T_WYBOR (kop, co, obiekt, obiekt1, obiekt2) values
  (7001, 83, 9001, 0, null),
  (7001, 84, 990001, 0, null),
  (7001, 85, 9101, 901, null), (7001, 85, 9102, 901, null), (7001, 85, 9105, null, null),
  (7001, 86, 990001, 903, null),
  (7001, 87, 990001, null, '5');
)SQL"));
    }
};

TEST_F(DmDrukOplataTest, PersonParcelsInstalmentsAndAddress)
{
    TdmDrukOplata dm;
    dm.Kop = kKop;
    dm.OtworzOsoby();
    auto &os = *dm.QOSOBA;
    ASSERT_EQ(os.recordCount(), 1);
    // cNazwa joins the surname and first-name dictionary entries of the person with a blank.
    EXPECT_EQ(os.value(QStringLiteral("cNazwa")).toString(), QStringLiteral("Kowalski Jan"));
    // 15.38 + 30.00 (fixed) + 30.00 (the parcel elsewhere)
    EXPECT_EQ(TdmDrukOplata::Kwota(os, QStringLiteral("cBrutto")), d("75.38"));

    // The address rows came with the scroll.
    auto &adr = *dm.QAdresOsoby;
    // QAdresOsoby is already open after OtworzOsoby alone. It has one row, for the selected
    // address 903, and the street line ends with the number '5' from the selection.
    ASSERT_TRUE(adr.isActive());
    ASSERT_EQ(adr.recordCount(), 1);
    EXPECT_EQ(adr.value(QStringLiteral("cUlica")).toString(), QStringLiteral("ul. Lipowa 12 nrl.:5"));
    EXPECT_EQ(adr.value(QStringLiteral("cPoczta")).toString(), QStringLiteral("05-220 Zielonka"));
    EXPECT_EQ(adr.value(QStringLiteral("cAdres")).toString(), QStringLiteral("ul. Lipowa 12, 05-220 Zielonka"));

    // OtworzDzialki takes the person's key. Parcel 9105 is left out because its holding kind 9007
    // is not selected, while 9103 appears because it shares real estate 901 with the selected
    // parcels.
    dm.OtworzDzialki(990001);
    auto &q = *dm.QDO;
    ASSERT_EQ(q.recordCount(), 3) << "two selected parcels and the neighbour in their real estate";
    struct Row {
        QString dzialka;
        QString adres;
        QString udzial;
        QString stawka;
        const char *netto;
        const char *vat;
        const char *brutto;
    };
    // Ordered by value, highest first: 5000 (the real estate's) twice, then
    // the neighbour with no value of its own.
    const Row rows[] = {
        {QStringLiteral("12/3"), QStringLiteral("Zielonka ul. Polna 3\rZielonka ul. Lipowa 10a"),
         QStringLiteral("1/4"), QStringLiteral("1"), "12.50", "2.88", "15.38"},
        {QStringLiteral("13"), QString(), QStringLiteral("1/1"), QString(), "30.00", "0.00", "30.00"},
        {QStringLiteral("14"), QString(), QStringLiteral("1/2"), QString(), "0.00", "0.00", "0.00"},
    };
    // Parcel 12/3 holds a 1/4 share of its real estate's 5000, which is 1250.00. 1 % of that is
    // 12.50, 23 % VAT on it is 2.875 rounded to 2.88, and the gross is 15.38. Its two addresses
    // are joined by a carriage return.
    q.first();
    for (const Row &r : rows) {
        ASSERT_FALSE(q.eof());
        SCOPED_TRACE(r.dzialka.toStdString());
        EXPECT_EQ(q.value(QStringLiteral("dzialka")).toString(), r.dzialka);
        EXPECT_EQ(q.value(QStringLiteral("cAdres")).toString(), r.adres);
        EXPECT_EQ(q.value(QStringLiteral("cUdzial")).toString(), r.udzial);
        EXPECT_EQ(q.value(QStringLiteral("cStawka")).toString(), r.stawka);
        EXPECT_EQ(TdmDrukOplata::Kwota(q, QStringLiteral("cNetto")), d(r.netto));
        EXPECT_EQ(TdmDrukOplata::Kwota(q, QStringLiteral("cKwotaVAT")), d(r.vat));
        EXPECT_EQ(TdmDrukOplata::Kwota(q, QStringLiteral("cBrutto")), d(r.brutto));
        q.next();
    }
    q.first();
    // cIDdz splits teryt 1412011 before its last digit with an underscore, then adds the precinct
    // number 0003 and the parcel number 12/3. powD keeps the area at its 4 stored places.
    EXPECT_EQ(q.value(QStringLiteral("cIDdz")).toString(), QStringLiteral("141201_1.0003.12/3"));
    EXPECT_EQ(q.value(QStringLiteral("powD")).toString(), QStringLiteral("0.1234"));
    EXPECT_EQ(q.value(QStringLiteral("obreb")).toString(), QStringLiteral("0003"));
    // The share's value is 5000 × 1/4, taken from the real estate rather than the parcel's own
    // 800.
    EXPECT_EQ(TdmDrukOplata::Kwota(q, QStringLiteral("cWartoscUdzialu")), d("1250.00"));

    // With year 2027 the three instalments group into one row per rata_za_rok. The last row is
    // 2028 with 1.23 + 0.5 = 1.73.
    dm.OtworzRaty(990001, 9101, 2027);
    auto &raty = *dm.QRaty;
    ASSERT_EQ(raty.recordCount(), 2);
    raty.last();
    EXPECT_EQ(raty.value(QStringLiteral("rata_za_rok")).toInt(), 2028);
    EXPECT_EQ(TdmDrukOplata::Kwota(raty, QStringLiteral("razem_kwota_brutto")), d("1.73"));
    // -1 in place of the parcel key gives the same two rows here, since every instalment belongs
    // to 9101's holding.
    dm.OtworzRaty(990001, -1, 2027);
    EXPECT_EQ(raty.recordCount(), 2);

    QString ulica, poczta, adres;
    // AdresPocztowy fills its three out-parameters from the address key; 901 is street 901 number
    // 3 in town 901.
    dm.AdresPocztowy(901, ulica, poczta, adres);
    EXPECT_EQ(ulica, QStringLiteral("ul. Polna 3"));
    EXPECT_EQ(poczta, QStringLiteral("05-220 Zielonka"));
}

TEST_F(DmDrukOplataTest, ARateNoRuleReadsIsRefusedByName)
{
    // A rate stored before the database refused such texts.
    sql(QString::fromUtf8(testsupport::kStawkiPrzedRegula) + "update M_SLOWNIK set procent = 'dużo' where kod = 9004");
    TdmDrukOplata dm;
    dm.Kop = kKop;
    // messageOf runs OtworzOsoby and yields the message it ends with. The preceding script,
    // kStawkiPrzedRegula, is what lets the unreadable rate 'dużo' be stored.
    const QString message = testsupport::messageOf([&] { dm.OtworzOsoby(); });
    // The rate and kRegulaStawek are restored before any check. A failing expectation therefore
    // still leaves the shared database in the state the first test relies on.
    sql("update M_SLOWNIK set procent = '23' where kod = 9004; " + QString::fromUtf8(testsupport::kRegulaStawek));
    // The server reads the register's fees and refuses the rate it cannot
    // read, naming it, rather than print a fee read as 0.
    EXPECT_EQ(message, QStringLiteral("Niepoprawna stawka \"dużo\": stawka to liczba z kropką dziesiętną "
                                      "(np. 23 lub 8.5) albo zw."));
    // After the refusal the person query stays closed, so nothing can be printed from it.
    EXPECT_FALSE(dm.QOSOBA->isActive());
}

} // namespace
