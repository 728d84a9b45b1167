// The arithmetic of the fee statement: the query parameters of each fee
// kind, a year's instalment split at the row's VAT rate, a lease rent's
// part of a calendar year, and the printed discount.
#include "fees/statements/KwotyWykazu.h"

#include <gtest/gtest.h>

using fees::Kwoty;
using platform::db::Decimal;

namespace {

// Parses a decimal literal and dereferences the optional result without a check, so every text
// passed in must be a valid number.
Decimal d(const char *text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// Compares each amount as a two-place string and then checks the line's arithmetic, with opis
// naming the case in any failure message.
void sprawdz(const Kwoty &k, const char *netto, const char *vat, const char *brutto, const char *opis)
{
    EXPECT_EQ(k.netto.toString(2), QString::fromLatin1(netto)) << opis;
    EXPECT_EQ(k.vat.toString(2), QString::fromLatin1(vat)) << opis;
    EXPECT_EQ(k.brutto.toString(2), QString::fromLatin1(brutto)) << opis;
    // The sum is checked on the Decimals themselves, not on their printed forms, so a row whose
    // figures only add up after rounding still fails.
    EXPECT_TRUE(k.netto + k.vat == k.brutto) << opis << ": the line adds up";
}

// Each table row gives a fee kind and the query parameters expected for it; kinds 0 and 1 are
// known ones, and 9001 stands for a kind with no case of its own.
TEST(KwotyWykazu, EachFeeKindChoosesItsRows)
{
    struct Przypadek {
        int rodzaj, kch1, kch2, wu, czd, kchpoz;
        bool czynsz;
    };
    // The 9001 row expects that kind back as its own kch1, kch2 and kchpoz, with czd 1 and no
    // rent.
    for (const Przypadek p : {Przypadek{0, 1, 1, 0, 0, -1, true}, Przypadek{1, 1, 1, 1, 0, -1, false},
                              Przypadek{9001, 9001, 9001, 0, 1, 9001, false}}) {
        const fees::ParametryRodzaju r = fees::ParametryRodzajuOplat(p.rodzaj);
        EXPECT_EQ(r.kch1, p.kch1) << p.rodzaj;
        EXPECT_EQ(r.kch2, p.kch2) << p.rodzaj;
        EXPECT_EQ(r.wu, p.wu) << p.rodzaj;
        EXPECT_EQ(r.czd, p.czd) << p.rodzaj;
        EXPECT_EQ(r.kchpoz, p.kchpoz) << p.rodzaj;
        EXPECT_EQ(r.czynsz, p.czynsz) << p.rodzaj;
    }
}

TEST(KwotyWykazu, AnInstalmentYearSplitsTheInstalmentAtTheRowsRate)
{
    // With no instalment, the annual figures come back unchanged.
    sprawdz(fees::KwotyOplaty(d("1000"), d("230"), d("23"), std::nullopt), "1000.00", "230.00", "1230.00",
            "no instalment: the annual fee");
    // Not 500 less the annual fee's VAT of 230 (270): the instalment's own net.
    sprawdz(fees::KwotyOplaty(d("1000"), d("230"), d("23"), d("500")), "406.50", "93.50", "500.00",
            "an instalment at 23 %");
    // At a zero rate, the whole instalment is net.
    sprawdz(fees::KwotyOplaty(d("1000"), d("0"), d("0"), d("500")), "500.00", "0.00", "500.00",
            "an instalment without VAT");
}

TEST(KwotyWykazu, ALeaseRentFallsIntoTheYearsItsDaysLieIn)
{
    // A one-year lease of 3650 from 1 July 2030 is 10 a day: July to December is 184 days, giving
    // 1840, and the 181 days of 2031 up to 30 June give 1810.
    fees::WierszDzierzawy roczna;
    roczna.okres_dzierzawy = 1;
    roczna.rodzaj_okresu = 3; // a year
    roczna.netto = d("3650");
    roczna.oplata_od = QDate(2030, 7, 1);
    sprawdz(fees::KwotyCzynszu(roczna, 2030), "1840.00", "0.00", "1840.00", "184 days of 2030");
    sprawdz(fees::KwotyCzynszu(roczna, 2031), "1810.00", "0.00", "1810.00", "the rest in 2031");
    // A year wholly before oplata_od gets nothing.
    sprawdz(fees::KwotyCzynszu(roczna, 2029), "0.00", "0.00", "0.00", "before the lease");

    // Only this row sets vat_procent; the yearly row above is expected to show 0.00 VAT.
    fees::WierszDzierzawy dwuletnia;
    dwuletnia.okres_dzierzawy = 2;
    dwuletnia.rodzaj_okresu = 3;
    dwuletnia.netto = d("2000");
    dwuletnia.oplata_od = QDate(2029, 1, 1);
    dwuletnia.vat_procent = d("23");
    // 1000.01 x 23 % is 230.0023: the line shows grosze that add up.
    sprawdz(fees::KwotyCzynszu(dwuletnia, 2030), "1000.01", "230.00", "1230.01", "the last year's remainder");
}

TEST(KwotyWykazu, ADiscountPrintsInWholePerCentOnlyWhenThereIsOne)
{
    // Zero, and a value that rounds to zero whole per cent, both print as an empty string.
    EXPECT_EQ(fees::TekstZnizki(d("0")), QString());
    EXPECT_EQ(fees::TekstZnizki(d("0.00004")), QString());
    // 12.5 rounds up to 13.
    EXPECT_EQ(fees::TekstZnizki(d("12.5")), QStringLiteral("13"));
    EXPECT_EQ(fees::TekstZnizki(d("50")), QStringLiteral("50"));
}

} // namespace
