// The annual perpetual-usufruct fee of a holder row and the fee-doubling rule.
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/OplataZapisywana.h"

#include <gtest/gtest.h>
#include "tests/fees/DecimalText.h"

using fees::FeeInputs;
using fees::FeeResult;
using platform::db::Decimal;

using testsupport::d;

namespace {

// Rate 1 %, share 1/2, parcel value 100 000, VAT 23 %, computed.
FeeInputs wiersz()
{
    // The base row gives 100 000 × 1/2 × 1 % = 500 net, VAT 115 and gross 615; each case varies
    // it.
    FeeInputs in;
    in.oplaty = true;
    in.wyliczana = true;
    in.stawkaProcent = d("1");
    in.vatProcent = d("23");
    in.WartoscDomyslna = d("100000");
    in.ul = 1;
    in.um = 2;
    return in;
}

struct FeeCase {
    const char *name;
    FeeInputs in;
    // The expected texts are the stored net fee, the discount taken off, the VAT amount and the
    // gross.
    const char *oplata, *bonifikata, *vat, *brutto;
};

// Copies the base row and applies the lambda, so each case states only what it changes.
template <class F>
FeeInputs with(F change)
{
    FeeInputs in = wiersz();
    change(in);
    return in;
}

class AnnualFee : public ::testing::TestWithParam<FeeCase> {};

TEST_P(AnnualFee, givesNetDiscountVatAndGross)
{
    const FeeCase c = GetParam();
    const FeeResult r = fees::OplataRoczna(c.in);
    EXPECT_EQ(r.oplata, d(c.oplata)) << c.name << ": " << r.oplata.toString().toStdString();
    EXPECT_EQ(r.kwotaBonifikaty, d(c.bonifikata)) << c.name << ": " << r.kwotaBonifikaty.toString().toStdString();
    EXPECT_EQ(r.kwotaVAT, d(c.vat)) << c.name << ": " << r.kwotaVAT.toString().toStdString();
    EXPECT_EQ(r.oplataBrutto, d(c.brutto)) << c.name << ": " << r.oplataBrutto.toString().toStdString();
    // However many places the exact fee has, the stored fee keeps at most MiejscaOplaty, for
    // example 666.6667 for two thirds of 1000.
    EXPECT_LE(r.oplata.scale(), fees::MiejscaOplaty) << c.name;
}

// A 50 % row discount halves 500 to 250. A general discount of 90 replaces the row's 50, leaving
// 50 and taking 450. A discount of 0.004 counts as none, while 0.005 gives 500 × 0.99995 =
// 499.975. An own value of 0.003 falls back to the parcel value; 0.005 is used and gives 0.0025,
// whose VAT and gross round to 0. An override of 200 000 gives 1000, and a missing rate gives
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnnualFee,
    ::testing::Values(
        FeeCase{"basic", wiersz(), "500", "0", "115", "615"},
        FeeCase{"no fees", with([](FeeInputs &in) { in.oplaty = false; }), "0", "0", "0", "0"},
        FeeCase{"row discount", with([](FeeInputs &in) { in.znizka = d("50"); }),
                "250", "250", "57.5", "307.5"},
        FeeCase{"general discount wins",
                with([](FeeInputs &in) { in.znizka = d("50"); in.ZnizkaGeneralna = d("90"); }),
                "50", "450", "11.5", "61.5"},
        FeeCase{"discount at the threshold is none",
                with([](FeeInputs &in) { in.znizka = d("0.004"); }), "500", "0", "115", "615"},
        FeeCase{"discount just above it",
                with([](FeeInputs &in) { in.znizka = d("0.005"); }), "499.975", "0.025",
                "115.00", "614.98"},   // 499.98 + 114.9954
        FeeCase{"own value below 0.004 is none",
                with([](FeeInputs &in) { in.wartosc = d("0.003"); }), "500", "0", "115", "615"},
        FeeCase{"own value 0.005 is used",
                with([](FeeInputs &in) { in.wartosc = d("0.005"); in.stawkaProcent = d("50"); in.um = 1; }),
                "0.0025", "0", "0", "0"},
        FeeCase{"override beats own value",
                with([](FeeInputs &in) { in.wartosc = d("5000"); in.wartoscNadpisana = d("200000"); }),
                "1000", "0", "230", "1230"},
        FeeCase{"shares 0/0 count as 1/1",
                with([](FeeInputs &in) { in.ul = 0; in.um = 0; }), "1000", "0", "230", "1230"},
        // One rounding of the exact fee: a third, less a tenth, is 300 exactly.
        FeeCase{"third share with discount",
                with([](FeeInputs &in) { in.um = 3; in.znizka = d("10"); in.vatProcent = d("0"); }),
                "300", "33.3333", "0", "300"},
        FeeCase{"two thirds, half away from zero",
                with([](FeeInputs &in) { in.ul = 2; in.um = 3; in.vatProcent = d("0"); }),
                "666.6667", "0", "0", "666.67"},
        FeeCase{"typed fee is discounted, not recomputed",
                with([](FeeInputs &in) {
                    // With wyliczana off, the typed fee is the base: 1234.5678 less 10 % is
                    // 1111.11102, stored as 1111.1110, a discount of 123.4568, VAT 1111.11 × 0.23
                    // = 255.56 and gross 1366.67.
                    in.wyliczana = false;
                    in.oplata = d("1234.5678");
                    in.znizka = d("10");
                }),
                "1111.1110", "123.4568", "255.56", "1366.67"},
        // Gross rounded once from the stored fee: 14.2886 x 1.23 = 17.574978,
        // not 14.2886 + 3.2864 = 17.5750 shown as 17.58.
        FeeCase{"a seventh of 10 002 at 1 %",
                with([](FeeInputs &in) { in.WartoscDomyslna = d("10002"); in.um = 7; }),
                "14.2886", "0", "3.29", "17.58"},   // 14.29 + 3.2867
        FeeCase{"rate missing from the dictionary",
                with([](FeeInputs &in) { in.stawkaProcent = Decimal(); }), "0", "0", "0", "0"}));

// The old fee must be positive and the new fee must strictly exceed twice it: 200 against 100 does
// not ask, 200.01 does, and an old fee of 0 or −5 never asks.
TEST(FeeDoubling, asksOnlyAboveTwiceAPositiveOldFee)
{
    struct Case {
        const char *oldFee, *newFee;
        bool asks;
    };
    const Case cases[] = {
        {"100", "200", false},   {"100", "200.01", true}, {"100", "199.99", false},
        {"0", "1000", false},    {"-5", "10", false},     {"0.0001", "0.0003", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fees::moreThanDoubles(d(c.newFee), d(c.oldFee)), c.asks) << c.oldFee << " -> " << c.newFee;
}

} // namespace

// Every writer stores the fee by one rule; its amounts in grosze are the net
// rounded, the VAT of that net rounded, and their sum.
TEST(StoredFee, oneRoundingForEveryWriter)
{
    struct Case {
        const char *exact, *stored;
        const char *vat, *gross, *vatAmount;
    };
    // The stored fee is the exact fee rounded to four places, half away from zero; gross and VAT
    // are taken from the exact fee. For example, 99.99995 stores 100 and gives 23 VAT and 123
    // gross, and 0.00015 stores 0.0002, yet its cents round to 0.
    const Case cases[] = {
        {"14.28857142857", "14.2886", "23", "17.58", "3.29"},   // 14.29 + 3.2867
        {"1889.715", "1889.715", "23", "2324.36", "434.64"},   // 1889.72 + 434.6356
        {"0.00005", "0.0001", "0", "0", "0"},          // half away from zero, not to even
        {"0.00015", "0.0002", "23", "0", "0"},
        {"-0.00005", "-0.0001", "0", "0", "0"},
        {"250.005", "250.005", "8", "270.01", "20"},   // 250.01 + 20.0008
        {"100", "100", "23", "123", "23"},
        {"99.99995", "100", "23", "123", "23"},
    };
    for (const Case &c : cases) {
        const Decimal stored = fees::OplataDoZapisu(d(c.exact));
        EXPECT_EQ(stored, d(c.stored)) << c.exact;
        EXPECT_EQ(fees::OplataBrutto(d(c.exact), d(c.vat)), d(c.gross)) << c.exact;
        EXPECT_EQ(fees::KwotaVAT(d(c.exact), d(c.vat)), d(c.vatAmount)) << c.exact;
    }
}
