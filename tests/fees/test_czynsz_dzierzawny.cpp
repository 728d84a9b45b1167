// The amounts of one lease row as the lease dialog computes them, and the
// leased area against the parcel's area.
#include "fees/leases/CzynszDzierzawny.h"
#include "fees/rules/OplataDzierzawna.h"

#include <QLocale>
#include <gtest/gtest.h>
#include "tests/fees/DecimalText.h"

using fees::DaneCzynszu;
using fees::PrzeliczCzynsz;
using testsupport::d;

namespace {

// Builds a computed row that starts on 1 March 2025. d throws std::invalid_argument for text that
// is not a decimal.
DaneCzynszu wyliczana(int okres, const char *pow, const char *stawka, int rodzaj, const QString &vat)
{
    DaneCzynszu dane;
    dane.wyliczana = true;
    dane.okres = okres;
    dane.powierzchnia = d(pow);
    dane.stawka = d(stawka);
    dane.rodzajOkresu = rodzaj;
    dane.procentVAT = vat;
    dane.oplataOd = QDate(2025, 3, 1);
    return dane;
}

TEST(CzynszDzierzawny, aComputedRentIsPeriodsTimesAreaTimesRateWithVat)
{
    // 3 periods × 2 × 100 gives 600 net. 23% VAT adds 138, so the gross is 738.
    const auto w = PrzeliczCzynsz(wyliczana(3, "2", "100", fees::OkresRok, QStringLiteral("23")));
    EXPECT_EQ(w.oplataWyliczona, d("600"));
    EXPECT_EQ(w.netto, d("600"));
    EXPECT_EQ(w.brutto.toString(2), QStringLiteral("738.00"));
    EXPECT_EQ(w.kwotaVAT.toString(2), QStringLiteral("138.00"));
    // The years of the split add up to the whole period.
    EXPECT_EQ(w.rokOd, 2025);
    // Three yearly periods from 1 March 2025 reach into 2028, so the split runs from 2025 to 2028.
    EXPECT_EQ(w.rokDo, 2028);
    EXPECT_EQ(w.bruttoRoku, w.nettoRoku + w.vatRoku);
}

TEST(CzynszDzierzawny, noVatRateIsNoVatAndATextThatIsNoRateIsRefused)
{
    // Empty text and "zw" both mean no VAT, so the gross equals the 600 net.
    for (const QString &vat : {QString(), QStringLiteral("zw")}) {
        const auto w = PrzeliczCzynsz(wyliczana(3, "2", "100", fees::OkresRok, vat));
        EXPECT_TRUE(w.kwotaVAT.isZero()) << vat.toStdString();
        EXPECT_EQ(w.brutto, d("600")) << vat.toStdString();
        EXPECT_TRUE(w.vatRoku.isZero()) << vat.toStdString();
    }
    // A rate nothing can read is never taken as no VAT.
    for (const QString &vat : {QStringLiteral(" "), QStringLiteral("8,5"), QStringLiteral("abc")})
        EXPECT_THROW(PrzeliczCzynsz(wyliczana(3, "2", "100", fees::OkresRok, vat)), std::exception)
            << vat.toStdString();
    // A percentage is read with a dot: 8.5 is accepted, while 8,5 threw above.
    EXPECT_EQ(fees::ProcentVAT(QStringLiteral("8.5")), d("8.5"));
}

TEST(CzynszDzierzawny, anIncompleteComputedRowHasNoFee)
{
    DaneCzynszu dane = wyliczana(3, "2", "100", fees::OkresRok, QStringLiteral("23"));
    // Without a rate, the computed fee is zero rather than an error.
    dane.stawka.reset();
    const auto w = PrzeliczCzynsz(dane);
    EXPECT_TRUE(w.oplataWyliczona.isZero());
    EXPECT_TRUE(w.brutto.isZero());
}

struct TypedCase {
    int rodzaj;
    int okres;
    QDate od;
    QDate doDnia;
    const char *rokNetto; // net of the start year
};

class TypedRent : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedRent, theTypedFeeIsSplitOverItsOwnPeriod)
{
    const TypedCase c = GetParam();
    DaneCzynszu dane;
    dane.wyliczana = false;
    dane.okres = c.okres;
    dane.oplata = d("3650");
    dane.stawka = d("999"); // a rate shown does not count for a typed fee
    dane.powierzchnia = d("1");
    dane.rodzajOkresu = c.rodzaj;
    dane.procentVAT = QStringLiteral("8");
    dane.oplataOd = c.od;
    const auto w = PrzeliczCzynsz(dane);
    // The typed 3650 is the net whatever the area and rate, and 8% VAT on it is 292.
    EXPECT_EQ(w.netto, d("3650"));
    EXPECT_EQ(w.kwotaVAT.toString(2), QStringLiteral("292.00"));
    EXPECT_EQ(w.dataDo, c.doDnia);
    EXPECT_EQ(w.nettoRoku.toString(2), QString::fromLatin1(c.rokNetto));
    // The VAT of the start year is that year's net times the same 8%.
    EXPECT_EQ(w.vatRoku, (w.nettoRoku * d("0.08")));
}

// Each period ends the day before its anniversary. The start year's share is in proportion to its
// days: 184 of 365 days from 1 July gives 1840, and 92 days from 1 October gives 920.
INSTANTIATE_TEST_SUITE_P(
    EachPeriodKind, TypedRent,
    ::testing::Values(TypedCase{fees::OkresDzien, 365, QDate(2025, 1, 1), QDate(2025, 12, 31), "3650.00"},
                      TypedCase{fees::OkresMiesiac, 12, QDate(2025, 7, 1), QDate(2026, 6, 30), "1840.00"},
                      TypedCase{fees::OkresRok, 1, QDate(2025, 1, 1), QDate(2025, 12, 31), "3650.00"},
                      TypedCase{fees::OkresKwartal, 4, QDate(2025, 10, 1), QDate(2026, 9, 30), "920.00"}));

TEST(CzynszDzierzawny, aOneYearLeaseFromTheFirstOfJanuaryEndsOnTheLastOfDecember)
{
    // 10 × 5 gives 50 net for one year with no VAT. A lease starting on 1 January stays within
    // 2024.
    DaneCzynszu dane = wyliczana(1, "10", "5", fees::OkresRok, QString());
    dane.oplataOd = QDate(2024, 1, 1);
    const auto w = PrzeliczCzynsz(dane);
    EXPECT_EQ(w.dataDo, QDate(2024, 12, 31));
    EXPECT_EQ(w.rokOd, 2024);
    EXPECT_EQ(w.rokDo, 2024);
    EXPECT_EQ(w.nettoRoku, d("50"));
}

struct AreaCase {
    const char *dzierzawiona;
    const char *skrot;
    const char *komunikat; // empty: it fits
};

class LeasedArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(LeasedArea, isCheckedInTheUnitOfItsRate)
{
    // A Polish locale makes the number in the message read with a comma (1,25). The C locale is
    // set again at the end.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const AreaCase c = GetParam();
    // The parcel's 1.25 is compared in the unit of the rate, with the unit matched regardless of
    // case: as 12500 m2, 125 ar or 1.25 ha. An "mb" rate did not refuse even 999999.
    const QString blad = fees::SprawdzPowierzchnie(d(c.dzierzawiona), d("1.25"), 4, QString::fromLatin1(c.skrot));
    const QString oczekiwany = *c.komunikat
        ? QStringLiteral("Powierzchnia dzierżawiona nie może być większa od powierzchni działki ") + QString::fromUtf8(c.komunikat)
        : QString();
    EXPECT_EQ(blad, oczekiwany);
    QLocale::setDefault(QLocale::c());
}

INSTANTIATE_TEST_SUITE_P(
    OfAParcelOf125Ares, LeasedArea,
    ::testing::Values(AreaCase{"12500", "m2", ""}, AreaCase{"12501", "m2", "12500 [m2]"},
                      AreaCase{"12501", "M2", "12500 [m2]"}, AreaCase{"125", "ar", ""},
                      AreaCase{"125.01", "ar", "125 [ar]"}, AreaCase{"1.25", "ha", ""},
                      AreaCase{"1.26", "HA", "1,25 [h]"}, AreaCase{"999999", "mb", ""}));

TEST(CzynszDzierzawny, aParcelWithoutAreaCountsAsNone)
{
    // A parcel with no area counts as 0, while an unknown unit such as km2 gives no value at all.
    // Rounding 1.2549 to 2 places gives 1.25, which is 12500 m2.
    EXPECT_EQ(fees::PowierzchniaDzialki(std::nullopt, 4, QStringLiteral("m2")), d("0"));
    EXPECT_FALSE(fees::PowierzchniaDzialki(d("1"), 4, QStringLiteral("km2")).has_value());
    // The parcel's area is rounded to its own precision first.
    EXPECT_EQ(fees::PowierzchniaDzialki(d("1.2549"), 2, QStringLiteral("m2")), d("12500"));
}

} // namespace
