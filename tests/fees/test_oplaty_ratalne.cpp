// The three instalments proposed when an annual fee more than doubles.
#include "fees/instalments/OplatyRatalne.h"
#include "fees/rules/OplataRoczna.h"

#include <gtest/gtest.h>
#include "tests/fees/DecimalText.h"

using fees::InstalmentProposal;
using platform::db::Decimal;

using testsupport::d;

namespace {

struct Case {
    const char *name;
    const char *stara, *nowa;
    const char *staryVAT, *nowyVAT, *staraBon, *nowaBon;
    const char *rata1, *rata2, *rata3, *staraBrutto, *nowaBrutto;
};

class Instalments : public ::testing::TestWithParam<Case> {};

TEST_P(Instalments, twiceTheOldHalfWayThenTheNew)
{
    const Case c = GetParam();
    InstalmentProposal p;
    p.RokOplaty = 2025;
    p.SetStaryVAT(d(c.staryVAT));
    p.SetNowyVAT(d(c.nowyVAT));
    p.SetStaraBonifikata(d(c.staraBon));
    p.SetNowaBonifikata(d(c.nowaBon));
    p.CalcRaty(d(c.nowa), d(c.stara));
    EXPECT_EQ(p.Rata1.toString(2).toStdString(), c.rata1) << c.name;
    EXPECT_EQ(p.Rata2.toString().toStdString(), c.rata2) << c.name;
    EXPECT_EQ(p.Rata3.toString(2).toStdString(), c.rata3) << c.name;
    // Shown to the clerk: with a decimal comma.
    EXPECT_EQ(p.StaraOplataBrutto(), QString::fromStdString(c.staraBrutto).replace(u'.', u',')) << c.name;
    EXPECT_EQ(p.NowaOplataBrutto(), QString::fromStdString(c.nowaBrutto).replace(u'.', u',')) << c.name;
    EXPECT_EQ(p.LataRat(), (std::array<int, 3>{2025, 2026, 2027})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fees, Instalments,
    ::testing::Values(
        Case{"net only", "100", "300", "0", "0", "0", "0", "200.00", "250.00", "300.00", "100.00",
             "300.00"},
        // Half-way is 250.005: the instalment is a cent amount, half away from zero.
        Case{"odd difference", "100", "300.01", "0", "0", "0", "0", "200.00", "250.01", "300.01",
             "100.00", "300.01"},
        // The fees are net after the discount: the discount is not taken twice.
        Case{"with VAT and discount", "80", "200", "18.4", "46", "20", "50", "196.80", "221.40",
             "246.00", "98.40", "246.00"},
        // The amounts are kept in cents; so is the fee when it enters the gross.
        Case{"sub-cent amounts", "100.004", "300.005", "0.005", "46.004", "0", "0", "200.02",
             "273.02", "346.01", "100.01", "346.01"}));

TEST(InstalmentsFromTheAnnualFee, grossIsTheFeesGross)
{
    // The holder list passes the fee and the VAT of OplataRoczna; the gross of
    // the proposal is the gross of the fee.
    fees::FeeInputs in;
    in.oplaty = true;
    in.stawkaProcent = d("1");
    in.vatProcent = d("23");
    in.znizka = d("50");
    in.ul = 1;
    in.um = 2;
    in.WartoscDomyslna = d("100000");
    in.wartoscNadpisana = d("30000");
    const fees::FeeResult stara = fees::OplataRoczna(in);
    in.wartoscNadpisana = Decimal();
    const fees::FeeResult nowa = fees::OplataRoczna(in);
    ASSERT_TRUE(fees::moreThanDoubles(nowa.oplata, stara.oplata));

    InstalmentProposal p;
    p.SetStaryVAT(stara.kwotaVAT);
    p.SetNowyVAT(nowa.kwotaVAT);
    p.SetStaraBonifikata(stara.kwotaBonifikaty);
    p.SetNowaBonifikata(nowa.kwotaBonifikaty);
    p.CalcRaty(nowa.oplata, stara.oplata);
    EXPECT_EQ(p.StaraOplataBrutto(), stara.oplataBrutto.toPolishString(2));
    EXPECT_EQ(p.NowaOplataBrutto(), nowa.oplataBrutto.toPolishString(2));
    EXPECT_EQ(p.Rata3, nowa.oplataBrutto);
}

TEST(InstalmentsTyped, keepTheirAmountsWhenNotComputed)
{
    InstalmentProposal p;
    p.RatyWyliczane = false;
    p.Rata1 = d("10");
    p.Rata2 = d("20");
    p.Rata3 = d("30");
    p.CalcRaty(d("300"), d("100"));
    EXPECT_EQ(p.Rata1, d("10"));
    EXPECT_EQ(p.Rata2, d("20"));
    EXPECT_EQ(p.Rata3, d("30"));
    EXPECT_EQ(p.NowaOplataBrutto(), "300,00");
}

TEST(InstalmentAmountText, isReadWithEitherSeparatorToFourDecimals)
{
    EXPECT_EQ(fees::KwotaRaty("250,01")->toString(), "250.01");
    EXPECT_EQ(fees::KwotaRaty("1 250.005")->toString(), "1250.005");
    EXPECT_EQ(fees::KwotaRaty("0,123456")->toString(), "0.1235");
    EXPECT_EQ(fees::KwotaRaty("-1,5")->toString(), "-1.5");
    EXPECT_FALSE(fees::KwotaRaty("").has_value());
    EXPECT_FALSE(fees::KwotaRaty("12a").has_value());
}

} // namespace
