// The shared text routines: the amount in words of fee documents, Polish
// upper case and name case, the TERYT text, the grid-search key tests and the
// share quotient.
#include "app/Globals.h"
#include "app/TextFormatting.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>
#include <utility>
#include "tests/support/TestText.h"

namespace {

TEST(KwotaSlownieTest, AmountsInWords)
{
    // The endings vary as listed. For example, 2 and 3 złoty read "złote" while 22 reads "zł", and
    // 10 and 15 grosze read "groszy" while 5, 21 and 50 read "gr". Zero alone reads "zero
    // złotych".
    struct Case {
        // The amount in grosze, so 1215 is 12 zł 15 gr.
        qint64 grosze;
        const char *words;
    } cases[] = {
        {0, "zero złotych"},
        {100, "jeden zł"},
        {200, "dwa złote"},
        {300, "trzy złote"},
        {2200, "dwadzieścia dwa zł"},
        {500, "pięć zł"},
        {1500, "piętnaście zł"},
        {2000, "dwadzieścia zł"},
        {10000, "sto zł"},
        {50000, "pięćset zł"},
        {100000, "jeden tysiąc zł"},
        {100100, "jeden tysiąc jeden zł"},
        {1100000, "jedenaście tysięcy zł"},
        {2100000, "dwadzieścia jeden tysięcy zł"},
        {10100000, "sto jeden tysięcy zł"},
        {1215, "dwanaście zł piętnaście groszy"},
        {1, "jeden gr"},
        {5, "pięć gr"},
        {10, "dziesięć groszy"},
        {21, "dwadzieścia jeden gr"},
        {50, "pięćdziesiąt gr"},
        {123456789,
         "jeden milion dwieście trzydzieści cztery tysiące pięćset sześćdziesiąt siedem zł "
         "osiemdziesiąt dziewięć gr"},
        {100000100, "jeden milion jeden zł"},
        {101100000, "jeden milion jedenaście tysięcy zł"},
        {200000000, "dwa miliony zł"},
        {1000000000, "dziesięć milionów zł"},
        {2100000000, "dwadzieścia jeden milionów zł"},
        {10100000000, "sto jeden milionów zł"},
        {50000000000, "pięćset milionów zł"},
        {99999999999,
         "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
         "tysięcy dziewięćset dziewięćdziesiąt dziewięć zł dziewięćdziesiąt dziewięć gr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grosze);
        EXPECT_EQ(KwotaSlownie(c.grosze), QString::fromUtf8(c.words));
    }
}

TEST(KwotaSlownieTest, DecimalTextIsRoundedToTheGrosz)
{
    // The text is rounded at the grosz in one step. 12.155 becomes 16 groszy, 12.1549 stays 15
    // rather than passing through 12.155 first, and 0.004 becomes 0, which reads as zero.
    EXPECT_EQ(KwotaSlownie(QStringLiteral("12.15")), "dwanaście zł piętnaście groszy");
    EXPECT_EQ(KwotaSlownie(QStringLiteral("12.155")), "dwanaście zł szesnaście groszy");
    EXPECT_EQ(KwotaSlownie(QStringLiteral("12.1549")), "dwanaście zł piętnaście groszy");
    EXPECT_EQ(KwotaSlownie(QStringLiteral("1000")), "jeden tysiąc zł");
    EXPECT_EQ(KwotaSlownie(QStringLiteral("0.5")), "pięćdziesiąt gr");
    EXPECT_EQ(KwotaSlownie(QStringLiteral("0.004")), "zero złotych");
    // Only a dot separates the decimals. A comma, empty text and a minus sign are each rejected as
    // an invalid argument, not as a range error.
    EXPECT_THROW(KwotaSlownie(QStringLiteral("12,15")), std::invalid_argument);
    EXPECT_THROW(KwotaSlownie(QStringLiteral("")), std::invalid_argument);
    EXPECT_THROW(KwotaSlownie(QStringLiteral("-1.00")), std::invalid_argument);
}

// A double would reach the grosze overload and lose its fraction (12.15 as
// 12 grosze); exact amounts and decimal texts are what it takes.
template <class T, class = void>
struct KwotaSlownieTakes : std::false_type {};
// This specialisation is chosen only when KwotaSlownie(T) is a valid call, so the trait checks
// overload resolution at compile time.
template <class T>
struct KwotaSlownieTakes<T, std::void_t<decltype(KwotaSlownie(std::declval<T>()))>>
    : std::true_type {};
// Calls with any floating type must fail to resolve, while calls with integers and with text must
// resolve.
static_assert(!KwotaSlownieTakes<double>::value && !KwotaSlownieTakes<float>::value
              && !KwotaSlownieTakes<long double>::value);
static_assert(KwotaSlownieTakes<qint64>::value && KwotaSlownieTakes<int>::value
              && KwotaSlownieTakes<QString>::value);

TEST(KwotaSlownieTest, OutsideZeroToBelowOneBillionIsARangeError)
{
    EXPECT_THROW(KwotaSlownie(qint64(-1)), std::out_of_range);
    // 10^11 grosze is one billion złoty, the first value past the top. The text 999999999.995
    // rounds up to one billion and is refused as well.
    EXPECT_THROW(KwotaSlownie(qint64(100000000000)), std::out_of_range);
    EXPECT_THROW(KwotaSlownie(QStringLiteral("999999999.995")), std::out_of_range);
}

TEST(WielkieLiteryTest, PolishLettersAndAsciiOnly)
{
    EXPECT_EQ(NaWielkieLitery(QStringLiteral("ąćęłńóśżź abc xyz")), "ĄĆĘŁŃÓŚŻŹ ABC XYZ");
    // Digits, signs and letters of other alphabets are left alone.
    EXPECT_EQ(NaWielkieLitery(QStringLiteral("0-9_!äßéя")), "0-9_!äßéя");
    EXPECT_EQ(NaWielkaLitere(QChar(u'ż')), QChar(u'Ż'));
    // A letter that is already upper case comes back unchanged.
    EXPECT_EQ(NaWielkaLitere(QChar(u'Ź')), QChar(u'Ź'));
}

class FormatNazwyTest : public ::testing::Test {
protected:
    // The option is a global. Its value is saved when the fixture is built and restored after each
    // test, so one test's setting does not reach the next.
    void TearDown() override { NazwyWlasne = saved; }
    bool saved = NazwyWlasne;
};

TEST_F(FormatNazwyTest, ProperCaseWithTheOption)
{
    NazwyWlasne = true;
    EXPECT_EQ(FormatNazwy(QStringLiteral("jAN kOWALSKI-NOWAK")), "Jan Kowalski-Nowak");
    EXPECT_EQ(FormatNazwy(QStringLiteral("łódź")), "Łódź");
    EXPECT_EQ(FormatNazwy(QStringLiteral("ŚWIĘTY KRZYŻ")), "Święty Krzyż");
    // Not trimmed: a leading blank stays and the word after it is capitalised.
    EXPECT_EQ(FormatNazwy(QStringLiteral(" zAKOPANE ")), " Zakopane ");
    // Input that is only blanks becomes empty text, unlike the padded name above.
    EXPECT_EQ(FormatNazwy(QStringLiteral("   ")), "");
}

TEST_F(FormatNazwyTest, UpperCaseWithoutTheOption)
{
    // Without the option, a name is only turned to upper case, Polish letters included.
    NazwyWlasne = false;
    EXPECT_EQ(FormatNazwy(QStringLiteral("Łódź")), "ŁÓDŹ");
    EXPECT_EQ(FormatNazwy(QStringLiteral("")), "");
}

TEST(TerytTekstTest, SixDigitsUnderscoreSeventh)
{
    // The number is shown as seven digits, left-padded with zeros, with an underscore before the
    // last digit. An eighth digit is dropped from the end, so 12345678 gives 123456_7.
    EXPECT_EQ(TerytTekst(1234567), "123456_7");
    EXPECT_EQ(TerytTekst(123456), "012345_6");
    EXPECT_EQ(TerytTekst(0), "000000_0");
    EXPECT_EQ(TerytTekst(12345678), "123456_7");
}

TEST(KeyTestsTest, NameCharactersAndDigits)
{
    struct Case {
        char16_t c;
        bool name;
        bool digit;
    } cases[] = {
        {u'A', true, false},  {u'z', true, false},  {u'[', true, false},  {u'_', true, false},
        {u'ą', true, false},  {u'Ż', true, false},  {u'7', true, true},   {u'/', true, false},
        {u';', true, false},  {u' ', true, false},  {u'-', true, false},  {u'@', false, false},
        {u'.', false, false}, {u'{', false, false}, {u'ä', false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(QChar(c.c)).toStdString());
        // Each check runs twice. With clear set, a rejected character is overwritten with QChar(0)
        // through the reference, while an accepted one is left as it was.
        for (bool clear : {false, true}) {
            QChar name(c.c);
            EXPECT_EQ(CzyZnakNazwy(name, clear), c.name);
            EXPECT_EQ(name, clear && !c.name ? QChar(0) : QChar(c.c));
            QChar digit(c.c);
            EXPECT_EQ(CzyCyfra(digit, clear), c.digit);
            EXPECT_EQ(digit, clear && !c.digit ? QChar(0) : QChar(c.c));
        }
    }
}

TEST(IlorazBezZeraTest, ZeroCountsAsOne)
{
    // A zero numerator or denominator is replaced by one before dividing: 0/0 becomes 1/1, 0/4
    // becomes 1/4 and 3/0 becomes 3/1.
    EXPECT_DOUBLE_EQ(IlorazBezZera(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(IlorazBezZera(0, 4), 0.25);
    EXPECT_DOUBLE_EQ(IlorazBezZera(3, 0), 3.0);
    EXPECT_DOUBLE_EQ(IlorazBezZera(1, 2), 0.5);
}

} // namespace

// Every kind of number a window or printout shows reads with a decimal comma
// and its places; what is no number shows nothing.
TEST(TekstLiczbyTest, DecimalCommaAndFixedPlaces)
{
    // Text may use a dot or a comma, and surrounding blanks are ignored. Rounding goes away from
    // zero (-0.125 gives -0,13), the double sum 0.1 + 0.2 still shows 0,3000, and a null or
    // non-numeric value gives empty text.
    const struct {
        QVariant liczba;
        int miejsca;
        const char *tekst;
    } przypadki[] = {
        {QStringLiteral("0.8135"), 4, "0,8135"},
        {QStringLiteral("289659774.08"), 2, "289659774,08"},
        {QStringLiteral("400"), 1, "400,0"},
        {QStringLiteral("1"), 6, "1,000000"},
        {QStringLiteral("0,5"), 2, "0,50"},
        {QStringLiteral("-0.125"), 2, "-0,13"},
        {QStringLiteral(" 66420 "), 2, "66420,00"},
        {12.15, 2, "12,15"},
        {0.1 + 0.2, 4, "0,3000"},
        {qint64(66420), 2, "66420,00"},
        {QVariant(), 2, ""},
        {QStringLiteral("brak"), 2, ""},
    };
    for (const auto &p : przypadki)
        EXPECT_EQ(TekstLiczby(p.liczba, p.miejsca), QString::fromUtf8(p.tekst)) << p.liczba.toString().toStdString();
    // A Decimal 2.5 with no decimal places rounds up to 3.
    EXPECT_EQ(TekstLiczby(*platform::db::Decimal::fromString(u"2.5"), 0), "3");
    // Dates read as year-month-day with zero padding, and an invalid date gives empty text.
    EXPECT_EQ(TekstDaty(QDate(2026, 12, 3)), "2026-12-03");
    EXPECT_EQ(TekstDaty(QDate()), "");
}
