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

struct FeeCase {
    const char *what;
    PozycjaOplaty p;
    const char *netto;
    const char *vat;
    const char *brutto;
    const char *wartoscUdzialu;
    const char *udzial;
    const char *stawka;
};

void PrintTo(const FeeCase &c, std::ostream *os) { *os << c.what; }

PozycjaOplaty holding(const char *wartosc, const char *oplata, int ul, int um, const char *znizka,
                      bool wyliczana, const char *stawka, const char *vat)
{
    PozycjaOplaty p;
    if (wartosc)
        p.wartosc = d(wartosc);
    if (oplata)
        p.oplata = d(oplata);
    p.ul = ul;
    p.um = um;
    if (znizka)
        p.znizka = d(znizka);
    p.wyliczana = wyliczana;
    p.stawka = QString::fromUtf8(stawka);
    p.procentVat = QString::fromUtf8(vat);
    return p;
}

class FeeRule : public ::testing::TestWithParam<FeeCase> {};

TEST_P(FeeRule, ComputesTheDocumentsAmounts)
{
    const FeeCase &c = GetParam();
    const WynikOplaty w = ObliczOplate(c.p);
    EXPECT_EQ(w.netto, d(c.netto));
    EXPECT_EQ(w.kwotaVat, d(c.vat));
    EXPECT_EQ(w.brutto, d(c.brutto));
    EXPECT_EQ(w.wartoscUdzialu, d(c.wartoscUdzialu));
    EXPECT_EQ(w.udzial, QString::fromUtf8(c.udzial));
    EXPECT_EQ(w.stawka, QString::fromUtf8(c.stawka));
    EXPECT_EQ(w.brutto.toString(2), d(c.brutto).toString(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeeRule,
    ::testing::Values(
        FeeCase{"share 1/4 of 800 at 1 % with 23 % VAT",
                holding("800", nullptr, 1, 4, nullptr, true, "1", "23"), "2.00", "0.46", "2.46",
                "200.00", "1/4", "1"},
        FeeCase{"no VAT: gross is net", holding("800", nullptr, 1, 4, nullptr, true, "1", ""), "2.00",
                "0", "2.00", "200.00", "1/4", "1"},
        FeeCase{"a zero part of the share counts as the whole",
                holding("1000", nullptr, 0, 3, nullptr, true, "2,5", ""), "25.00", "0", "25.00",
                "1000.00", "1/1", "2,5"},
        FeeCase{"a fixed fee with a value shows the stored fee and no rate",
                holding("90000", "123.4567", 1, 2, nullptr, false, "3", "23"), "123.46", "28.40",
                "151.86", "45000.00", "1/2", ""},
        FeeCase{"value 0 takes the stored fee even when computed",
                holding("0", "50", 1, 1, nullptr, true, "1", ""), "50.00", "0", "50.00", "0.00", "1/1",
                "1"},
        FeeCase{"no value at all is value 0", holding(nullptr, "12.5", 1, 1, nullptr, true, "1", ""),
                "12.50", "0", "12.50", "0.00", "1/1", "1"},
        FeeCase{"a discount of 50 %", holding("10000", nullptr, 1, 1, "50", true, "3", "23"), "150.00",
                "34.50", "184.50", "10000.00", "1/1", "3"},
        FeeCase{"an empty rate is 0", holding("10000", nullptr, 1, 1, nullptr, true, "", ""), "0.00",
                "0", "0.00", "10000.00", "1/1", ""},
        FeeCase{"a third rounds once, at the end",
                holding("1000", nullptr, 1, 3, nullptr, true, "1", "23"), "3.33", "0.77", "4.10",
                "333.33", "1/3", "1"},
        FeeCase{"gross adds the unrounded VAT",
                holding("1003", nullptr, 1, 1, nullptr, true, "1", "23"), "10.03", "2.31", "12.34",
                "1003.00", "1/1", "1"}));

TEST(FeeRuleErrors, UnreadableVatIsAnError)
{
    EXPECT_EQ(testsupport::messageOf([] { ObliczOplate(holding("800", nullptr, 1, 1, nullptr, true, "1", "abc")); }),
              QStringLiteral("Niepoprawna stawka VAT: abc"));
}

TEST(NameOnDocument, DropsIdentifiersAndPrefix)
{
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
    EXPECT_EQ(KwotaTekst(d("1234567.5")), QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,50"));
    EXPECT_EQ(KwotaTekst(d("0.4567"), 4), QStringLiteral("0,4567"));
    EXPECT_EQ(KwotaSlownieDokumentu(d("2.455")), KwotaSlownie(246));
}

} // namespace
