// The exact decimal type: parsing what the database and users give,
// rounding as the fee rules round, range and the way back to the server.
#include "platform/db/Connection.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include "tests/fees/DecimalText.h"

using platform::db::Decimal;
using platform::db::DecimalError;
using Rounding = Decimal::Rounding;

using testsupport::d;

namespace {

// Checks the exact decimal type used for fees. It covers parsing of server text (point only,
// optional exponent) and of user text (comma or point, blanks between digit groups), and rounding
// half away from zero or half to even. It also covers exact arithmetic and division, overflow
// refused with DecimalError, and the texts, unit counts and SQL values it gives back. Two
// parameterised suites feed the ParseCase and RoundCase tables into one test each. The server
// suite binds values into a numeric and a float column and reads them back through
// Decimal::fromString.
struct ParseCase {
    const char *text;
    bool userText;
    const char *expected; // toString(), or nullptr when refused
};

class DecimalParsing : public ::testing::TestWithParam<ParseCase> {};

// userText picks fromUserText over fromString, and the result is compared through toString, which
// shows the scale the parser kept.
TEST_P(DecimalParsing, readsExactlyOrRefuses)
{
    const ParseCase c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const std::optional<Decimal> v = c.userText ? Decimal::fromUserText(text) : Decimal::fromString(text);
    if (!c.expected) {
        // gtest only builds the streamed message when the check fails, which is when v does hold a
        // value, so the dereference runs only then.
        EXPECT_FALSE(v.has_value()) << c.text << " gave " << v->toString().toStdString();
        return;
    }
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->toString().toStdString(), c.expected) << c.text;
}

// Each row holds a text, the parser to use, and the expected canonical text or nullptr. Rounding
// to 18 decimals happens before the range check. For example,
// 99999999999999999999.9999999999999999995 rounds to 100000000000000000000, which has 21 integer
// digits and is refused. 1e-30 rounds to zero but keeps its 18 decimals.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalParsing,
    ::testing::Values(
        // What a numeric column gives keeps its scale.
        ParseCase{"1234.50", false, "1234.50"}, ParseCase{"-0.0050", false, "-0.0050"},
        ParseCase{"  42 ", false, "42"}, ParseCase{".5", false, "0.5"},
        ParseCase{"+7", false, "7"}, ParseCase{"-0", false, "0"},
        // A float column reads with an exponent.
        ParseCase{"1.5e-05", false, "0.000015"}, ParseCase{"2.5E+3", false, "2500"},
        ParseCase{"1e", false, nullptr},
        // Beyond 18 decimals: rounded half away from zero.
        ParseCase{"0.1234567890123456785", false, "0.123456789012345679"},
        ParseCase{"1e-30", false, "0.000000000000000000"},
        // The range: 20 integer digits.
        ParseCase{"99999999999999999999.99", false, "99999999999999999999.99"},
        ParseCase{"100000000000000000000", false, nullptr},
        ParseCase{"99999999999999999999.9999999999999999995", false, nullptr},
        ParseCase{"1e20", false, nullptr},
        // Program text has a point only.
        ParseCase{"12,5", false, nullptr}, ParseCase{"", false, nullptr},
        ParseCase{"-", false, nullptr}, ParseCase{"1.2.3", false, nullptr},
        ParseCase{"12 345", false, nullptr}, ParseCase{"0x10", false, nullptr},
        // Users: comma or point, blanks between groups.
        ParseCase{"1 234,50", true, "1234.50"}, ParseCase{"1\u00a0234\u00a0567,5", true, "1234567.5"},
        ParseCase{"-3,5", true, "-3.5"}, ParseCase{"3.25", true, "3.25"}, ParseCase{"12,", true, "12"},
        ParseCase{"1.234,5", true, nullptr}, ParseCase{"1,5,", true, nullptr},
        ParseCase{"1 ,5", true, nullptr}, ParseCase{"1e3", true, nullptr},
        ParseCase{"zł 5", true, nullptr}, ParseCase{"   ", true, nullptr}));

// One rounding case: the value text, the decimals to keep, the rule, and the expected text with
// its scale.
struct RoundCase {
    const char *value;
    int places;
    Rounding rounding;
    const char *expected;
};

class DecimalRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRounding, roundsHalvesAsAsked)
{
    const RoundCase c = GetParam();
    EXPECT_EQ(d(c.value).rounded(c.places, c.rounding).toString().toStdString(), c.expected)
        << c.value;
}

constexpr Rounding Away = Rounding::HalfAwayFromZero;
constexpr Rounding Even = Rounding::HalfEven;

INSTANTIATE_TEST_SUITE_P(
    Halves, DecimalRounding,
    ::testing::Values(
        RoundCase{"0.005", 2, Away, "0.01"}, RoundCase{"-0.005", 2, Away, "-0.01"},
        RoundCase{"0.00499999", 2, Away, "0.00"},
        // 2.675 is 2.67499999... as a double and would round down.
        RoundCase{"2.675", 2, Away, "2.68"}, RoundCase{"250.005", 2, Away, "250.01"},
        RoundCase{"-0.004", 2, Away, "0.00"}, RoundCase{"9.99995", 4, Away, "10.0000"},
        RoundCase{"0.005", 2, Even, "0.00"}, RoundCase{"0.015", 2, Even, "0.02"},
        RoundCase{"-0.025", 2, Even, "-0.02"}, RoundCase{"0.0251", 2, Even, "0.03"},
        // Fewer decimals than asked: the value stays as it is.
        RoundCase{"1.5", 4, Away, "1.5"}, RoundCase{"17.5", 0, Away, "18"}));

// A thousand additions of 0.01 give 10.00, keeping the addends' scale. Equality and ordering
// compare values whatever their scale, so 1.10 equals 1.1.
TEST(Decimal, arithmeticIsExactWhereDoubleDrifts)
{
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    Decimal sum;
    for (int k = 0; k < 1000; ++k)
        sum += d("0.01");
    EXPECT_EQ(sum.toString(), "10.00");
    EXPECT_EQ((d("1.5") * d("-1.5")).toString(), "-2.25");
    EXPECT_EQ((d("100000.0000") - d("0.0001")).toString(), "99999.9999");
    EXPECT_EQ(d("1.10"), d("1.1"));
    EXPECT_LT(d("-0.01"), d("0"));
    EXPECT_GT(d("100.000001"), d("100"));
    // A product beyond 18 decimals is rounded there.
    EXPECT_EQ((d("0.000000001") * d("0.0000000015")).toString(), "0.000000000000000002");
}

// Each case divides a by b and rounds the exact quotient to places once. 1/8 = 0.125 is a tie: it
// gives 0.13 away from zero and 0.12 to even. 10000001/800000000 = 0.01250000125 lies just above
// the tie, so even rounding still gives 0.013. 0.0151/3 = 0.00503… gives 0.01.
TEST(Decimal, divisionRoundsOnceFromTheExactQuotient)
{
    struct Case {
        const char *a, *b;
        int places;
        Rounding rounding;
        const char *expected;
    };
    const Case cases[] = {
        {"1", "3", 4, Away, "0.3333"},   {"2", "3", 4, Away, "0.6667"},
        {"-2", "3", 4, Away, "-0.6667"}, {"2", "-3", 4, Away, "-0.6667"},
        {"1", "8", 2, Away, "0.13"},     {"1", "8", 2, Even, "0.12"},
        {"1200", "365", 4, Away, "3.2877"},
        // A tail just above the half must not be taken for a tie.
        {"1", "80", 3, Even, "0.012"},   {"10000001", "800000000", 3, Even, "0.013"},
        {"0.0151", "3", 2, Even, "0.01"},
        {"1", "0.0003", 2, Away, "3333.33"}, {"0.000001", "1000", 2, Away, "0.00"},
        {"123.45", "0.01", 0, Away, "12345"}, {"12345.6789", "1", 2, Away, "12345.68"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(d(c.a).divided(d(c.b), c.places, c.rounding).toString().toStdString(), c.expected)
            << c.a << " / " << c.b;
    // A zero divisor, even one written with a scale, throws. So does asking for more than the 18
    // decimals the type keeps.
    EXPECT_THROW(d("1").divided(d("0.00"), 2), DecimalError);
    EXPECT_THROW(d("1").divided(d("3"), 19), DecimalError);
}

// Every operation whose result would pass 20 integer digits throws. For example, 10000000000
// squared is 100000000000000000000, which has 21 digits, and max divided by 0.1 is ten times max.
TEST(Decimal, refusesWhatDoesNotFitInsteadOfWrapping)
{
    const Decimal max = d("99999999999999999999");
    EXPECT_THROW(max + Decimal(1), DecimalError);
    EXPECT_THROW(-max - Decimal(1), DecimalError);
    EXPECT_THROW(d("10000000000") * d("10000000000"), DecimalError);
    EXPECT_THROW(max.divided(d("0.1"), 0), DecimalError);
    EXPECT_THROW(Decimal::fromUnits(1, 19), DecimalError);
    // 92233720368547758.08 in hundredths is 9223372036854775808, one past the largest signed
    // 64-bit value.
    EXPECT_THROW(d("92233720368547758.08").toUnits(2), DecimalError);
    // The refused operations leave max as it was, and stepping down and back up inside the range
    // returns exactly max.
    EXPECT_EQ(max.toString(), "99999999999999999999");
    EXPECT_EQ((max - Decimal(1) + Decimal(1)), max);
}

// toString(n) pads or rounds to n places, and -0.001 at 2 places prints 0.00 without a sign.
// toUnits rounds half away from zero: 12.345 in hundredths is 1234.5, giving 1235 and -1235.
TEST(Decimal, textsForUsersProgramsAndUnits)
{
    EXPECT_EQ(d("1234.5").toString(2), "1234.50");
    EXPECT_EQ(d("1234.5").toPolishString(2), "1234,50");
    EXPECT_EQ(d("-0.125").toPolishString(), "-0,125");
    EXPECT_EQ(d("-0.001").toString(2), "0.00");
    EXPECT_EQ(d("7").toString(0), "7");
    EXPECT_EQ(d("0.5").toString(3), "0.500");
    EXPECT_EQ(Decimal::fromUnits(-12345, 2).toString(), "-123.45");
    EXPECT_EQ(d("12.345").toUnits(2), 1235);
    EXPECT_EQ(d("-12.345").toUnits(2), -1235);
    EXPECT_EQ(d("12").toUnits(4), 120000);
    // The SQL value is a QString holding the exact text, so binding does not pass the amount
    // through a floating-point number.
    const QVariant sql = d("1234.50").toSqlValue();
    EXPECT_EQ(sql.metaType().id(), QMetaType::QString);
    EXPECT_EQ(sql.toString(), "1234.50");
}

// A value bound as a parameter reaches a numeric column exactly and comes
// back as the same text.
class DecimalOnServer : public testsupport::DatabaseSuite<DecimalOnServer> {
public:
    static QString databaseName() { return QStringLiteral("t_fees_decimal"); }
    static void prepareDatabase()
    {
        // kwota is numeric(19,4), with 15 integer digits and 4 decimals, which
        // 999999999999999.9999 fills exactly. wartosc is a float column that checks 0.000015 reads
        // back as the same decimal.
        sql("create table kwoty (kod integer primary key, kwota numeric(19,4), wartosc float);");
    }
};

TEST_F(DecimalOnServer, boundValuesRoundTripExactly)
{
    platform::db::Connection connection;
    connection.setParams(admin());
    // The connection opens with the suite's admin parameters; every row is written and read
    // through it.
    connection.open();
    const char *values[] = {"1234.5000", "-0.0050", "999999999999999.9999", "0.0001"};
    int kod = 0;
    for (const char *v : values) {
        platform::db::Query insert(&connection);
        insert.setSql("insert into kwoty(kod, kwota, wartosc) values (:kod, :kwota, :wartosc)");
        // kod numbers the rows from 1 in the order of values, so the select ordered by kod returns
        // them in that same order for the second loop.
        insert.setParam("kod", ++kod);
        insert.setParam("kwota", d(v).toSqlValue());
        insert.setParam("wartosc", d("0.000015").toSqlValue());
        insert.execSql();
    }
    platform::db::Query q(&connection);
    q.setSql("select kwota, wartosc from kwoty order by kod");
    q.open();
    for (const char *v : values) {
        ASSERT_FALSE(q.eof());
        // Comparison is by Decimal value, so the column's fixed four-decimal scale need not match
        // the literal's text.
        EXPECT_EQ(Decimal::fromString(q.field("kwota").toDecimalString()), d(v));
        EXPECT_EQ(Decimal::fromString(q.field("wartosc").toDecimalString()), d("0.000015"));
        q.next();
    }
}

} // namespace
