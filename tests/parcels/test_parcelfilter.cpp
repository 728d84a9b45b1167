// The condition builder of the parcel filter: criteria in, exact condition out.

#include "parcels/filter/ParcelFilter.h"
#include "tests/parcels/FilterCases.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using namespace parcels;

// Each table case fills a fresh criteria object through its setter and must give exactly the
// expected error, error field and condition; no overview precedes this because the file's first
// code line is unnumbered.
TEST(ParcelFilter, EveryCaseOfTheTable)
{
    for (const auto &fc : testsupport::filterCases()) {
        SCOPED_TRACE(fc.name);
        ParcelFilterCriteria c;
        fc.set(c);
        const ParcelFilterResult r = buildParcelFilter(c, testsupport::FilterKop, fc.kodZmiany);
        EXPECT_EQ(r.error, fc.error);
        EXPECT_EQ(r.errorField, fc.errorField);
        EXPECT_EQ(r.warunek, fc.warunek);
        // empty is expected true only when the case expects neither an error nor a condition text.
        EXPECT_EQ(r.empty, fc.error.isEmpty() && fc.warunek.isEmpty());
        // A sort order is always produced, even for a case that ends in an error.
        EXPECT_FALSE(r.sortowanie.isEmpty());
    }
}

TEST(ParcelFilter, SortOrders)
{
    // The expected strings are compared exactly, spacing included; -1 yields the same order as 0.
    const std::pair<int, const char *> orders[] = {
        {-1, " je.nazwa, o.numer, d.n1, d.n2 "},
        {0, " je.nazwa, o.numer, d.n1, d.n2 "},
        {1, " je.nazwa, o.numer, d.arkusz, d.n1, d.n2 "},
        {2, " d.n1,d.n2,o.numer, je.nazwa "},
        {3, " d.n1,d.n2,d.arkusz, je.nazwa"},
    };
    for (const auto &[item, expected] : orders) {
        ParcelFilterCriteria c;
        c.sort = item;
        c.areaFrom = "x"; // a refused search still takes the sort order
        EXPECT_EQ(buildParcelFilter(c, 1, 0).sortowanie, QString::fromUtf8(expected)) << item;
    }
}

TEST(ParcelFilter, PersonSearchesAndWorkRows)
{
    ParcelFilterCriteria c;
    // Default criteria give no natural-person search at all.
    EXPECT_FALSE(buildParcelFilter(c, 5, 0).naturalPersons);

    c.natural.surname = "Kowalski";
    c.legal.city = "Łódź";
    c.holdingKindsUse = true;
    ParcelFilterResult r = buildParcelFilter(c, 5, 0);
    ASSERT_TRUE(r.naturalPersons);
    EXPECT_EQ(r.naturalPersons->nazwisko, "Kowalski");
    // A person field that was not filled in stays empty in the handed-on search.
    EXPECT_TRUE(r.naturalPersons->imie.isEmpty());
    ASSERT_TRUE(r.legalPersons);
    EXPECT_EQ(r.legalPersons->miasto, "Łódź");
    // No kind ticked: the State Treasury rows are not read, so not written.
    EXPECT_FALSE(r.stateTreasury);
    c.holdingKinds = {"WŁASNOŚĆ"};
    EXPECT_TRUE(buildParcelFilter(c, 5, 0).stateTreasury);

    // Blanks alone are no criterion.
    ParcelFilterCriteria blanks;
    blanks.natural.surname = "   ";
    EXPECT_FALSE(buildParcelFilter(blanks, 5, 0).naturalPersons);

    // "Ogranicz listę osób" hands the change on only with its criterion.
    ParcelFilterCriteria change;
    change.changeKod = 12;
    change.limitPersons = true;
    EXPECT_EQ(buildParcelFilter(change, 5, 0).limitToChange, 0);
    change.personsOfChange = true;
    EXPECT_EQ(buildParcelFilter(change, 5, 0).limitToChange, 12);
}

TEST(ParcelFilter, NumbersAndDates)
{
    // A pair with nullptr expects refusal. Either a comma or a dot separates decimals, and the
    // result always uses a dot. Outer blanks are trimmed, ".5" becomes "0.5", and "5." and "+7"
    // lose the dot and the plus. Grouping spaces, hex, exponents and trailing text are refused.
    const std::pair<const char *, const char *> decimals[] = {
        {"1.5", "1.5"}, {"1,5", "1.5"}, {" 12 ", "12"}, {".5", "0.5"}, {"5.", "5"},
        {"-3,25", "-3.25"}, {"+7", "7"}, {"", nullptr}, {".", nullptr}, {"1.2.3", nullptr},
        {"1 000", nullptr}, {"0x10", nullptr}, {"1e5", nullptr}, {"5;drop", nullptr},
    };
    for (const auto &[text, expected] : decimals) {
        const auto n = parseDecimal(QString::fromUtf8(text));
        // value_or puts readable text in the failure message when parsing refuses a value that
        // should have passed.
        if (expected)
            EXPECT_EQ(n.value_or("<none>"), QString::fromUtf8(expected)) << text;
        else
            EXPECT_FALSE(n) << text;
    }
    EXPECT_EQ(parseInteger(" 42 "), 42);
    EXPECT_FALSE(parseInteger("4.2"));
    // A value beyond int range is refused rather than wrapped.
    EXPECT_FALSE(parseInteger("9999999999"));

    // An unfilled mask of blanks, underscores or dashes counts as valid with an empty ISO date.
    // Single-digit parts are zero-padded, so 2024/2/3 gives 2024-02-03. An impossible day, a
    // half-filled mask or a dotted date is invalid.
    const std::tuple<const char *, bool, const char *> dates[] = {
        {"2024-02-29", true, "2024-02-29"}, {"2024/2/3", true, "2024-02-03"},
        {"    -  -  ", true, ""}, {"-  -", true, ""}, {"____/__/__", true, ""}, {"", true, ""},
        {"2023-02-29", false, ""}, {"2023-1_-__", false, ""}, {"03.02.2024", false, ""},
    };
    for (const auto &[text, valid, iso] : dates) {
        const ParsedDate d = parseMaskDate(QString::fromUtf8(text));
        EXPECT_EQ(d.valid, valid) << text;
        EXPECT_EQ(d.iso, QString::fromUtf8(iso)) << text;
    }
}
