// Display formats, typed numbers, filter expressions and the Polish sort
// order: pure logic of the dataset layer.
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/NumberText.h"
#include "platform/db/SortKey.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;

namespace {

// The thousands separator that formatDecimal and parseDecimal use.
const QString nbsp = QString(QChar(0x00A0));

TEST(DisplayFormat, numberPatternsUseTheDecimalCommaAndRoundExactly)
{
    struct Case {
        const char *value;
        const char *pattern;
        QString shown;
    };
    // Values are given as text, so rounding works on decimal digits: 12.344999 drops to 12,34 and
    // 99.995 carries into 100,00.
    const Case cases[] = {
        {"1234.5", "########.00", "1234,50"},
        {"0.5", "########.00", ",50"}, // '#' shows no leading zero, as the original did
        {"0.5", "0.00", "0,50"},
        {"-12.345", "0.00", "-12,35"},          // half away from zero
        {"12.344999", "0.00", "12,34"},
        {"99.995", "0.00", "100,00"},
        {"-0.001", "0.00", "0,00"},             // no "-0,00"
        {"1234567.891", "#,##0.00", "1" + nbsp + "234" + nbsp + "567,89"},
        {"12345678901234.57", "#,##0.00", "12" + nbsp + "345" + nbsp + "678" + nbsp + "901" + nbsp + "234,57"},
        {"1.5", "0.####", "1,5"},
        {"2", "0.####", "2"},
        {"-3", "0.00;(0.00)", "(3,00)"},
        {"0", "0.00;-0.00;'zero'", "zero"},
        {"7", "0 'zł'", "7 zł"},
        {"abc", "0.00", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.pattern);
        // A value that is not a number, such as "abc", comes back as it was given.
        EXPECT_EQ(formatDecimal(c.value, c.pattern), c.shown);
    }
}

TEST(DisplayFormat, valuesWithAndWithoutAFormat)
{
    // A null value shows as empty text whatever the format.
    EXPECT_EQ(formatValue(QVariant(), "0.00"), "");
    EXPECT_EQ(formatValue(QDate(2024, 2, 29), "yyyy-MM-dd"), "2024-02-29");
    EXPECT_EQ(formatValue(QDate(2024, 2, 29), "dd.MM.yyyy"), "29.02.2024");
    // With no format, dates show as year-month-day and date-times add hours and minutes.
    EXPECT_EQ(formatValue(QDate(2024, 2, 29), ""), "2024-02-29");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 2, 29), QTime(8, 5)), ""), "2024-02-29 08:05");
    EXPECT_EQ(formatValue(QString("1200.50"), ""), "1200.50"); // exact, as read
    // Zeros in the format pad an integer to six digits.
    EXPECT_EQ(formatValue(42, "000000"), "000042");
    // A double goes through the same pattern and also gets the decimal comma.
    EXPECT_EQ(formatValue(2.5, "0.00"), "2,50");
}

TEST(DisplayFormat, typedNumbersBecomeExactDecimalText)
{
    // Spaces group thousands and a comma marks the decimal point; leading zeros and a plus sign
    // go, "-0" becomes "0", trailing zeros stay, and any malformed text gives "".
    const std::pair<const char *, const char *> cases[] = {
        {"1 234,5", "1234.5"}, {"1234.50", "1234.50"}, {"-0,5", "-0.5"}, {",5", "0.5"},
        {"007", "7"},          {"-0", "0"},             {"12a", ""},      {"", ""},
        {"1,2,3", ""},         {"+3", "3"},
    };
    for (const auto &[typed, exact] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(parseDecimal(QString::fromUtf8(typed)), exact);
    }
    // A no-break space is accepted as a thousands separator too.
    EXPECT_EQ(parseDecimal("1" + nbsp + "000,25"), "1000.25");
}

TEST(FilterExpression, conditionsValuesAndErrors)
{
    // "or" splits the conditions into groups joined by "and"; keywords match in any case, and a
    // doubled quote inside a literal stands for one quote.
    const FilterExpression e =
        FilterExpression::parse("numer = '12/3' and grupa <> null or kod >= -2.5 AND uwagi = 'O''Brien'");
    ASSERT_EQ(e.groups.size(), 2u);
    ASSERT_EQ(e.groups[0].size(), 2u);
    EXPECT_EQ(e.groups[0][0].field, "numer");
    EXPECT_EQ(e.groups[0][0].value.toString(), "12/3");
    EXPECT_FALSE(e.groups[0][0].number);
    EXPECT_EQ(e.groups[0][1].op, FilterCondition::NotEqual);
    EXPECT_TRUE(e.groups[0][1].value.isNull());
    EXPECT_EQ(e.groups[1][0].op, FilterCondition::GreaterOrEqual);
    EXPECT_TRUE(e.groups[1][0].number);
    EXPECT_EQ(e.groups[1][0].value.toString(), "-2.5");
    EXPECT_EQ(e.groups[1][1].value.toString(), "O'Brien");
    // Text with nothing but spaces parses to no groups.
    EXPECT_TRUE(FilterExpression::parse("   ").groups.empty());

    // Each text lacks a part of a condition, lacks a connective, compares null with something
    // other than =, <> or uses a bare word as a value, and must be refused with the filter-error
    // message.
    for (const char *bad : {"numer", "numer = ", "numer = 'abc", "= 5", "a = 1 b = 2", "a < null",
                            "a = x1", "a = 1 and"}) {
        SCOPED_TRACE(bad);
        try {
            FilterExpression::parse(bad);
            FAIL();
        } catch (const DbError &error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8("Błędny warunek filtru")));
        }
    }
}

// Filters and sorts compare these values with constants read by strtold:
// the two must agree to the last bit, or "pow = 0.01" misses 0.0100.
TEST(NumberText, readsEveryServerTextAsStrtoldDoes)
{
    for (const char *text : {"0", "-0", "7", "-12", "0.0100", "0.01", "3.1000", "-3.1", "1.", ".5",
                             "0.1234567890123456", "999999999999999999", "1000000000000000000",
                             "-123456789012345678", "1234567890.12345678", "12345678901234567890.5",
                             "1e+30", "2.5E-3", "NaN", "Infinity", "-Infinity", "", "-", ".", "12abc"}) {
        SCOPED_TRACE(text);
        const long double ours = numberFromText(text), theirs = std::strtold(text, nullptr);
        // NaN never equals itself, so NaN cases are checked with isnan alone.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours));
        } else {
            EXPECT_TRUE(ours == theirs) << double(ours) << " " << double(theirs);
            // -0 equals 0, so the sign bit is compared separately.
            EXPECT_EQ(std::signbit(ours), std::signbit(theirs));
        }
    }
}

TEST(SortKey, textsSortInPolishOrder)
{
    QStringList words = QString::fromUtf8("żaba zebra Źdźbło łąka Lis lato ćma cel Ćwierć "
                                          "Ala ala Ąb b 10 9 12/3 éclair ezop ęba")
                            .split(u' ');
    std::vector<std::pair<std::string, QString>> keyed;
    for (const QString &w : words) {
        std::string key;
        // appendSortKey adds the word's key to a byte string; the pairs are then sorted by key,
        // with the word itself deciding any tie.
        appendSortKey(key, w);
        keyed.emplace_back(key, w);
    }
    std::sort(keyed.begin(), keyed.end());
    QStringList sorted;
    for (const auto &k : keyed)
        sorted << k.second;
    // Digits come before letters and compare as text, so 10 precedes 9; Ą, Ć, Ę and Ł follow their
    // base letters, é sorts with e, and Ź precedes Ż.
    EXPECT_EQ(sorted.join(u' '),
              QString::fromUtf8("10 12/3 9 Ala ala Ąb b cel ćma Ćwierć éclair ezop ęba "
                                "lato Lis łąka zebra Źdźbło żaba"));
}

} // namespace
