// Share sums of the holder list, their status-bar summary, and the last
// instalment year that colours a row.
#include "fees/holders/MaxRataZaRok.h"
#include "fees/holders/Udzialy.h"

#include <gtest/gtest.h>

using fees::Udzial;
using fees::WierszUdzialu;

namespace {

constexpr int Wlasnosc = fees::KchWlasnosc, Wieczyste = fees::KchWieczyste;
constexpr int SP = 3, UG = 4, POW = 36, OsobaFizyczna = 0;

// Builds a holder row with only the kind of holding, the owner kind and the share's numerator and
// denominator set. Every other field, such as kz or skad, keeps the default of WierszUdzialu
// unless the caller changes it afterwards.
WierszUdzialu wiersz(int odliczac, int rodzajSIT, long long ul, long long um)
{
    WierszUdzialu w;
    w.odliczac = odliczac;
    w.rodzajSIT = rodzajSIT;
    w.ul = ul;
    w.um = um;
    return w;
}

// Returns only the summary text and throws the two share outputs away. The decimal mark is a comma
// unless another separator is passed.
QString opis(const QList<WierszUdzialu> &wiersze, QChar separator = u',')
{
    Udzial ug, wu;
    return fees::OpisUdzialow(fees::PrzeliczUdzialy(wiersze), ug, wu, separator);
}

TEST(Udzialy, summaryShowsTheLastOwnerKindAndTheFirstDifference)
{
    Udzial ug, wu;
    const QList<WierszUdzialu> wiersze{wiersz(Wlasnosc, SP, 1, 2), wiersz(Wlasnosc, UG, 1, 2),
                                       wiersz(Wieczyste, OsobaFizyczna, 1, 1)};
    // The two owner rows are 1/2 each and usufruct is 1/1, so the difference printed is 1/2 − 1 =
    // −0,500000.
    const QString tekst = fees::OpisUdzialow(fees::PrzeliczUdzialy(wiersze), ug, wu);
    // The municipality's part is replaced by the State Treasury's, yet its
    // difference is the one shown.
    EXPECT_EQ(tekst, QStringLiteral("SP:0,500000  WU:1,000000  UG-UW:-0,500000"));
    // The out parameters get the exact fractions behind the rounded text.
    EXPECT_EQ(ug, Udzial::zUdzialu(1, 2));
    EXPECT_EQ(wu, Udzial::zUdzialu(1, 1));
    // The separator changes only the decimal mark, not the layout.
    EXPECT_EQ(opis(wiersze, u'.'), QStringLiteral("SP:0.500000  WU:1.000000  UG-UW:-0.500000"));
}

TEST(Udzialy, summaryCases)
{
    struct Case {
        const char *name;
        QList<WierszUdzialu> wiersze;
        const char *expected;
    };
    // Three rows of usufruct, each a half, that differ only in kz or skad. The expected
    // WU:0,500000 below means only one of them is counted.
    WierszUdzialu zamkniety = wiersz(Wieczyste, OsobaFizyczna, 1, 2);
    zamkniety.kz = 12;
    WierszUdzialu zerowyKz = wiersz(Wieczyste, OsobaFizyczna, 1, 2);
    zerowyKz.kz = 0;
    WierszUdzialu historia = wiersz(Wieczyste, OsobaFizyczna, 1, 2);
    historia.skad = 1;
    // The treasury case works out as 1/7 = 0,142857 and 1 − 1/7 = 0,857143, both rounded to six
    // places.
    const Case cases[] = {
        {"none", {}, ""},
        {"owner without usufruct", {wiersz(Wlasnosc, UG, 0, 0)}, "UG:1,000000"},
        // Thirds add up to exactly one: no residue in the difference.
        {"thirds",
         {wiersz(Wlasnosc, UG, 1, 1), wiersz(Wieczyste, 0, 1, 3), wiersz(Wieczyste, 0, 1, 3),
          wiersz(Wieczyste, 0, 1, 3)},
         "UG:1,000000  WU:1,000000  UG-UW:0,000000"},
        {"county over treasury", {wiersz(Wlasnosc, SP, 1, 4), wiersz(Wlasnosc, POW, 3, 4)},
         "POW:0,750000"},
        {"treasury difference when no municipality",
         {wiersz(Wlasnosc, SP, 1, 1), wiersz(Wieczyste, 0, 1, 7)},
         "SP:1,000000  WU:0,142857  SP-UW:0,857143"},
        {"owner of another kind counts for none", {wiersz(Wlasnosc, OsobaFizyczna, 1, 1)}, ""},
        {"closed, history and open rows",
         {zamkniety, historia, zerowyKz, wiersz(Wlasnosc, UG, 1, 1)},
         "UG:1,000000  WU:0,500000  UG-UW:0,500000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(opis(c.wiersze).toStdString(), c.expected) << c.name;
}

TEST(MaxRataZaRok, readsTheLastYearAndColoursRowsUntilItPasses)
{
    // An empty value reads as year 0. RatyWToku then never holds for it, so a holder with no
    // instalments stays uncoloured.
    EXPECT_EQ(fees::MaxRataZaRok(QVariant()), 0);
    EXPECT_EQ(fees::MaxRataZaRok(QVariant(2026)), 2026);
    EXPECT_TRUE(fees::RatyWToku(2026, 2026));
    EXPECT_FALSE(fees::RatyWToku(2025, 2026));
    EXPECT_FALSE(fees::RatyWToku(fees::MaxRataZaRok(QVariant()), 2026));
    // The SQL takes the holder's key as the :kodp parameter.
    EXPECT_TRUE(fees::MaxRataZaRokSql().contains(QStringLiteral(":kodp")));
}

} // namespace
