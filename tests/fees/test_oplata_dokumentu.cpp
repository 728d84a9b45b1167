// The fee of a holding as fee documents print it, and the person's name
// without its identifiers.
#include "fees/documents/OplataDokumentu.h"

#include "app/TextFormatting.h"

#include "tests/fees/DecimalText.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using platform::db::Decimal;
using testsupport::d;

namespace {

// One parameter row: the holding given to ObliczOplate and the texts expected for its share value,
// share and rate; what labels the case.
struct FeeCase {
    const char *what;
    PozycjaOplaty p;
    const char *wartoscUdzialu;
    const char *udzial;
    const char *stawka;
};

// Lets gtest print a failing parameter as its description rather than as raw bytes.
void PrintTo(const FeeCase &c, std::ostream *os) { *os << c.what; }

// A holding with the register's amounts 150.00 + 34.50 = 184.50.
PozycjaOplaty holding(const char *wartosc, int ul, int um, bool wyliczana, const char *stawka,
                      const char *vat = "23")
{
    PozycjaOplaty p;
    // A null value leaves wartosc unset, and the case built that way expects a share value of
    // 0.00, the same as for value 0.
    if (wartosc)
        p.wartosc = d(wartosc);
    p.ul = ul;
    p.um = um;
    p.wyliczana = wyliczana;
    p.stawka = QString::fromUtf8(stawka);
    p.procentVat = QString::fromUtf8(vat);
    // Every holding gets the same three amounts, so the test can check that they pass through
    // ObliczOplate unchanged whatever the share, rate or VAT.
    p.netto = d("150.00");
    p.kwotaVat = d("34.50");
    p.brutto = d("184.50");
    return p;
}

class FeeRule : public ::testing::TestWithParam<FeeCase> {};

// The amounts are the register's as read; the letter adds only its wording.
TEST_P(FeeRule, PrintsTheRegistersAmountsWithTheDocumentsWording)
{
    const FeeCase &c = GetParam();
    const WynikOplaty w = ObliczOplate(c.p);
    EXPECT_EQ(w.netto, d("150.00"));
    EXPECT_EQ(w.kwotaVat, d("34.50"));
    EXPECT_EQ(w.brutto, d("184.50"));
    // The share value is the value times ul/um rounded to two places: 800 × 1/4 = 200.00 and 1000
    // × 1/3 = 333.33; ul 0 takes the whole value and prints as 1/1.
    EXPECT_EQ(w.wartoscUdzialu, d(c.wartoscUdzialu));
    EXPECT_EQ(w.udzial, QString::fromUtf8(c.udzial));
    // The rate text is kept only for computed fees, even when the value is 0; fixed fees give an
    // empty rate.
    EXPECT_EQ(w.stawka, QString::fromUtf8(c.stawka));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeeRule,
    ::testing::Values(
        FeeCase{"share 1/4 of 800 at 1 %", holding("800", 1, 4, true, "1"), "200.00", "1/4", "1"},
        FeeCase{"a zero part of the share counts as the whole", holding("1000", 0, 3, true, "2,5", ""),
                "1000.00", "1/1", "2,5"},
        FeeCase{"a third of the value rounds once, at the end", holding("1000", 1, 3, true, "1"), "333.33",
                "1/3", "1"},
        FeeCase{"a fixed fee with a value shows no rate", holding("90000", 1, 2, false, "3"), "45000.00",
                "1/2", ""},
        FeeCase{"a fixed fee with value 0 shows no rate", holding("0", 1, 1, false, "3"), "0.00", "1/1", ""},
        FeeCase{"a fixed fee with no value shows no rate", holding(nullptr, 1, 1, false, "3", "zw"), "0.00",
                "1/1", ""},
        FeeCase{"a computed fee with value 0 keeps its rate", holding("0", 1, 1, true, "3"), "0.00", "1/1",
                "3"}));

TEST(FeeRuleErrors, UnreadableVatIsAnError)
{
    // The VAT texts "23", "" and "zw" pass in the cases above, but "abc" must throw, and the
    // message names the text that failed.
    EXPECT_EQ(testsupport::messageOf([] { ObliczOplate(holding("800", 1, 1, true, "1", "abc")); }),
              QStringLiteral("Niepoprawna stawka VAT: abc"));
}

TEST(NameOnDocument, DropsIdentifiersAndPrefix)
{
    // Each input shows one rule: a leading "12|x" prefix goes; "PESEL:" goes with its number,
    // leaving the spaces on both sides; everything from "rodzice:" on goes.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Kowalski Jan"), QStringLiteral("Kowalski Jan")},
        {QStringLiteral("12|xNowak Anna"), QStringLiteral("Nowak Anna")},
        {QStringLiteral("Kowalski Jan PESEL: 80010112345 ul. Polna"), QStringLiteral("Kowalski Jan  ul. Polna")},
        {QStringLiteral("Nowak Ewa rodzice: Jan, Maria"), QStringLiteral("Nowak Ewa ")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NazwaNaDokument(c.in), c.out) << c.in.toStdString();
}

TEST(AmountText, GroupsThousandsWithAComma)
{
    const QString nbsp(QChar(0x00A0));
    // Groups are split by non-breaking spaces, the decimal mark is a comma, and the default pads
    // to two places: 1234567.5 gives 1 234 567,50.
    EXPECT_EQ(KwotaTekst(d("1234567.5")), QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,50"));
    EXPECT_EQ(KwotaTekst(d("0.4567"), 4), QStringLiteral("0,4567"));
    // 2.455 rounds to 2.46, so the words must be those KwotaSlownie gives for 246.
    EXPECT_EQ(KwotaSlownieDokumentu(d("2.455")), KwotaSlownie(246));
    EXPECT_EQ(KwotaSlownieDokumentu(d("0.00")), QStringLiteral("zero złotych"));
}

} // namespace
