// The split of a lease's rent over calendar years, its VAT, and the gross
// rent of a holder row for a year.
#include "fees/rules/OplataDzierzawna.h"

#include <gtest/gtest.h>
#include "tests/fees/DecimalText.h"

using fees::TOplataDzierzawna;
using platform::db::Decimal;

using testsupport::d;

namespace {

// Joins the map as "year=amount" pairs in ascending year order, with amounts to two places; an
// empty map gives an empty string, which the cases with no split expect.
QString lata(const QMap<int, Decimal> &kwoty)
{
    QStringList out;
    for (auto it = kwoty.cbegin(); it != kwoty.cend(); ++it)
        out << QString::number(it.key()) + "=" + it.value().toString(2);
    return out.join(' ');
}

struct SplitCase {
    const char *name;
    int ilosc, rodzaj;
    const char *netto;
    QDate od;
    QDate doDnia;      // invalid: no period
    // Days from od to doDnia, counted inclusively: 1 July 2013 to 30 June 2014 is 365.
    int liczbaDni;
    // Daily net is the net over the days, to four places: 1200 / 365 = 3.2877.
    const char *dzienne;
    const char *expected; // the year amounts
};

class LeaseSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LeaseSplit, splitsByDaysAndTheLastYearTakesTheRest)
{
    const SplitCase c = GetParam();
    TOplataDzierzawna o(c.ilosc, c.rodzaj, d(c.netto), c.od);
    // What a caller reads straight away equals what it reads after the VAT is set.
    const QMap<int, Decimal> pierwszy = o.NettoLat();
    // Setting the VAT, here to zero, must leave the year split as it was, which is checked against
    // pierwszy below.
    o.UstawKwoteVAT(d("0"));
    o.UstawStawkeVAT(d("0"));
    EXPECT_EQ(o.DataDo(), c.doDnia) << c.name;
    EXPECT_EQ(o.LiczbaDni(), c.liczbaDni) << c.name;
    EXPECT_EQ(o.DzienneNetto(), d(c.dzienne)) << c.name;
    EXPECT_EQ(lata(o.NettoLat()).toStdString(), c.expected) << c.name;
    EXPECT_EQ(pierwszy, o.NettoLat()) << c.name;
    EXPECT_EQ(o.LiczbaLat(), int(o.NettoLat().size())) << c.name;
    // An unknown period kind or zero periods leave no end date, no days and an empty split, so
    // there is nothing to sum.
    if (!o.NettoLat().isEmpty()) {
        Decimal suma;
        for (const Decimal &kwota : o.NettoLat())
            suma += kwota;
        // Each year before the last is its days times the daily net, rounded to cents; the last
        // takes the rest of the net rounded to cents. For 2013 that is 184 × 3.2877 = 604.94, then
        // 1200.00 − 604.94 = 595.06 for 2014; a net of 1200.0049 rounds to the same 1200.00.
        EXPECT_EQ(suma, d(c.netto).rounded(2)) << c.name;
    }
}

// Two quarters from 15 November 2013 run 181 days at 600 / 181 = 3.3149, so the 47 days of 2013
// give 155.80 and 2014 takes the rest, 444.20. Three days over new year give one day, 10.00, to
// 2013 and 20.00 to 2014.
INSTANTIATE_TEST_SUITE_P(
    Leases, LeaseSplit,
    ::testing::Values(
        SplitCase{"12 months", 12, fees::OkresMiesiac, "1200", QDate(2013, 7, 1), QDate(2014, 6, 30),
                  365, "3.2877", "2013=604.94 2014=595.06"},
        SplitCase{"one year from 1 January", 1, fees::OkresRok, "1000", QDate(2013, 1, 1),
                  QDate(2013, 12, 31), 365, "2.7397", "2013=1000.00"},
        // Every leap year of a lease of several years counts one day less,
        // 2012 too although this part of it has no 29 February.
        SplitCase{"two years from June 2012", 2, fees::OkresRok, "2000", QDate(2012, 6, 1),
                  QDate(2014, 5, 31), 729, "2.7435", "2012=584.37 2013=1001.38 2014=414.25"},
        SplitCase{"three years over a leap year", 3, fees::OkresRok, "3000", QDate(2015, 1, 1),
                  QDate(2017, 12, 31), 1095, "2.7397", "2015=999.99 2016=999.99 2017=1000.02"},
        SplitCase{"one year over 29 February", 1, fees::OkresRok, "1000", QDate(2012, 3, 1),
                  QDate(2013, 2, 28), 365, "2.7397", "2012=838.35 2013=161.65"},
        SplitCase{"one year from 29 February", 1, fees::OkresRok, "366", QDate(2012, 2, 29),
                  QDate(2013, 2, 27), 365, "1.0027", "2012=307.83 2013=58.17"},
        SplitCase{"one day", 1, fees::OkresDzien, "10", QDate(2013, 5, 5), QDate(2013, 5, 5), 1,
                  "10.0000", "2013=10.00"},
        SplitCase{"days over new year", 3, fees::OkresDzien, "30", QDate(2013, 12, 31),
                  QDate(2014, 1, 2), 3, "10.0000", "2013=10.00 2014=20.00"},
        SplitCase{"two quarters", 2, fees::OkresKwartal, "600", QDate(2013, 11, 15),
                  QDate(2014, 5, 14), 181, "3.3149", "2013=155.80 2014=444.20"},
        SplitCase{"sub-cent net", 12, fees::OkresMiesiac, "1200.0049", QDate(2013, 7, 1),
                  QDate(2014, 6, 30), 365, "3.2877", "2013=604.94 2014=595.06"},
        SplitCase{"unknown kind", 5, 7, "500", QDate(2013, 1, 1), QDate(), 0, "0", ""},
        SplitCase{"no periods", 0, fees::OkresMiesiac, "500", QDate(2013, 1, 1), QDate(), 0, "0",
                  ""}));

TEST(LeaseSplitVat, eachYearsVatIsItsNetTimesThePercentUnrounded)
{
    TOplataDzierzawna o(12, fees::OkresMiesiac, d("1200"), QDate(2013, 7, 1));
    o.UstawKwoteVAT(d("276"));
    o.UstawStawkeVAT(d("23"));
    // Each year's VAT is its net times the percent, unrounded: 604.94 × 0.23 = 139.1362 and 595.06
    // × 0.23 = 136.8638, which together make the 276 set; a year outside the lease gives 0.
    EXPECT_EQ(o.VATRoku(2013), d("139.1362"));
    EXPECT_EQ(o.VATRoku(2014), d("136.8638"));
    EXPECT_EQ(o.NettoRoku(2013) + o.VATRoku(2013), d("744.0762"));
    EXPECT_EQ(o.NettoRoku(2012), d("0"));
    EXPECT_EQ(o.VATRoku(2015), d("0"));
    // The sums are of the days' split, before the rest goes to the last year.
    EXPECT_EQ(o.SumaDni(), 365);
    // By days, 2014 would be 181 × 3.2877 = 595.07, so the days' sums are 604.94 + 595.07 =
    // 1200.01, and the daily VAT is 276 / 365 = 0.7562.
    EXPECT_EQ(o.SumaNetto(), d("1200.01"));
    EXPECT_EQ(o.DziennyVAT(), d("0.7562"));
    EXPECT_FALSE(o.PierwszyPodzial());
}

TEST(LeaseSplitGross, sumsTheHolderRowsLeasesForAYear)
{
    Decimal vat = d("99");
    // With no rows the result is 0, and the VAT out-parameter is reset from 99 to 0.
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2013, {}, vat), d("0"));
    EXPECT_EQ(vat, d("0"));

    fees::WierszDzierzawy miesiace;
    miesiace.okres_dzierzawy = 12;
    miesiace.rodzaj_okresu = 2; // month in the rates' numbering
    miesiace.netto = d("1200");
    miesiace.oplata_od = QDate(2013, 7, 1);
    miesiace.vat_procent = d("23");
    fees::WierszDzierzawy dni;
    dni.okres_dzierzawy = 10;
    // Kind 1 maps to the split's kind 0, days. This row has no VAT percent, so in 2013 it adds its
    // 100 net alone: 744.0762 + 100 = 844.0762. The 2014 result is 595.06 + 136.8638 = 731.9238.
    dni.rodzaj_okresu = 1;
    dni.netto = d("100");
    dni.oplata_od = QDate(2013, 3, 1);
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2013, {miesiace, dni}, vat), d("844.0762"));
    EXPECT_EQ(vat, d("139.1362"));
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2014, {miesiace, dni}, vat), d("731.9238"));
    EXPECT_EQ(vat, d("136.8638"));
}

TEST(LeaseSplitGross, ratePeriodKindsMapToTheSplitsKinds)
{
    // Rate kinds 1 to 4 each map to one less; 0, 5 and −1 all map to 0.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto &[rate, split] : cases)
        EXPECT_EQ(fees::RodzajOkresuOplaty(rate), split) << rate;
}

} // namespace
