// Document reference numbers: the formula on its own, then the counter on the
// real server across a year change, also drawn from two connections at once.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/SygnaturaDok.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>
#include "tests/support/TestText.h"


namespace {

using testsupport::messageOf;

// ---- The formula -----------------------------------------------------------

TEST(SignatureFormulaTest, ReferencesBuiltFromTheFormula)
{
    // The fixed date gives the month and year parts every case uses: 15 September 2026 shows as
    // "09" for #M, "9" for #m, "26" for #r and "2026" for #R in the expected references.
    const QDate date(2026, 9, 15);
    // The cases show that #N pads the number to four digits (7 gives 0007) without cutting longer
    // ones (12345 stays whole), that #n leaves it bare, and that #T and #t both insert the free
    // text. A formula is refused when it uses the same part in both forms (#M#m, #n#N, #T/#t) or
    // has no # part at all.
    struct Case {
        const char *formula;
        const char *number;
        const char *text;
        const char *reference; // nullptr: the order is not allowed
    } cases[] = {
        {"#N/#r", "7", "", "0007/26"},
        {"#t/#n/#R", "12", "AB", "AB/12/2026"},
        {"#r#N", "7", "", "260007"},
        {"GN.#M/#T-#n", "7", "KM", "GN.09/KM-7"},
        {"#m.#R", "7", "", "9.2026"},
        {"#N", "12345", "", "12345"},
        {"#t", "7", "XY", "XY"},
        // Literal text is never a format: "%" and unknown "#" signs stay.
        {"%s/%d/#n %1 #x", "7", "", "%s/%d/7 %1 #x"},
        // The free text is put in, not read as a formula.
        {"#t-#n", "7", "#n%s", "#n%s-7"},
        {"#M#m", "7", "", nullptr},
        {"#n#N", "7", "", nullptr},
        {"#T/#t", "7", "", nullptr},
        {"GN-2026", "7", "", nullptr},
        {"", "7", "", nullptr},
    };
    // Each formula is checked for acceptance first. Only accepted ones are built, and the formula
    // itself turns the number, month and year into text, so the padding follows the part that was
    // chosen.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        const SignatureFormula f(QString::fromUtf8(c.formula));
        EXPECT_EQ(f.isAllowed(), c.reference != nullptr);
        if (c.reference) {
            EXPECT_EQ(f.build(f.numberText(c.number), f.monthText(date), f.yearText(date),
                              QString::fromUtf8(c.text)),
                      QString::fromUtf8(c.reference));
        }
    }
}

TEST(SignatureFormulaTest, AtMost255Characters)
{
    // 255 characters is the largest length the constructor accepts. One more character makes it
    // throw std::out_of_range.
    EXPECT_NO_THROW(SignatureFormula(QString(255, u'x')));
    EXPECT_THROW(SignatureFormula(QString(256, u'x')), std::out_of_range);
}

// ---- Against the server ----------------------------------------------------

const QString kDb = QStringLiteral("t_app_sygnatura");

// Each test runs on its own database. Every test starts with the counter at 1 and the stored last
// year equal to the year the server reports.
class SygnaturaDokTest : public testsupport::AppDatabaseSuite<SygnaturaDokTest> {
public:
    static QString databaseName() { return kDb; }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        // When the base class has marked the test as skipped, there is no database to write to, so
        // the properties are left untouched.
        if (IsSkipped())
            return;
        // The year is read from the server's clock through DataSerwera, so the expectations use
        // the same year the server reports.
        year = DataSerwera().date().year();
        setProperty("Current_Doc_No", "1");
        setProperty("Last_Doc_Year", QString::number(year));
    }

    static void setProperty(const QString &name, const QString &value)
    {
        // Runs through the admin execution helper. It only updates existing rows, so a property
        // name with no row changes nothing.
        testsupport::execAsAdmin(kDb, QStringLiteral("update DBOPropertiesTbl set c_value = '%1' "
                                                     "where c_name = '%2'")
                                          .arg(value, name));
    }
    static QString property(const QString &name)
    {
        // Reads through the application's own connection with a bound parameter. It returns the
        // stored text as it is, so a two-digit year can be told apart from a four-digit one.
        platform::db::Query q(dmRolvana->ADO);
        q.setSql("select c_value from DBOPropertiesTbl where c_name = :n");
        q.setParam("n", name);
        q.open();
        return q.field("c_value").toString();
    }
    // The two-digit year that #r shows. The year is left-padded with zeros, so 2026 gives "26" and
    // 2005 gives "05".
    QString yy() const { return QString::number(year % 100).rightJustified(2, u'0'); }

    int year = 0;
};

TEST_F(SygnaturaDokTest, NumbersFollowEachOtherWithinAYear)
{
    // Setting 7 and then drawing twice gives 0007 and 0008. The object then reports 8, the last
    // number handed out, while the stored counter already holds 9, the next free number, and the
    // stored year is still the current one.
    TSygnaturaDok doc("#N/#r");
    doc.SetCurrentNumber("7");
    EXPECT_EQ(doc.NextSignature(), "0007/" + yy());
    EXPECT_EQ(doc.NextSignature(), "0008/" + yy());
    EXPECT_EQ(doc.CurrentNumber(), "8");
    EXPECT_EQ(doc.GetCurrentNumber("Current_Doc_No"), "9");
    EXPECT_EQ(doc.GetCurrentNumber("Last_Doc_Year"), QString::number(year));
}

TEST_F(SygnaturaDokTest, FirstNumberOfANewYearRestartsAtOne)
{
    // Stored years of either width; the year kept afterwards has four digits
    // whatever the formula shows.
    struct Case {
        // Last_Doc_Year may hold four digits or two. A past year in either width counts as a
        // change of year.
        QString storedYear;
        const char *formula;
        bool newYear;
    } cases[] = {
        {QString::number(year - 1), "#n/#r", true},
        {QString::number((year - 1) % 100), "#n/#R", true},
        {QString::number(year % 100), "#n/#r", false},
        {QString::number(year), "#n", false},
    };
    // Each case restarts the counter at 57. In a new year the first draw restarts at 1 and the
    // second gives 2; otherwise the draws continue with 57 and then 58.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedYear.toStdString() + " " + c.formula);
        setProperty("Current_Doc_No", "57");
        setProperty("Last_Doc_Year", c.storedYear);
        TSygnaturaDok doc(c.formula);
        doc.NextSignature();
        EXPECT_EQ(doc.CurrentNumber(), c.newYear ? "1" : "57");
        doc.NextSignature();
        EXPECT_EQ(doc.CurrentNumber(), c.newYear ? "2" : "58");
        // After a restart the stored year is rewritten with four digits. Without a restart the
        // stored text is kept exactly, so a two-digit value stays two digits.
        EXPECT_EQ(property("Last_Doc_Year"), c.newYear ? QString::number(year) : c.storedYear);
        // LastDocYear reports the full current year in every case, even when the stored text has
        // two digits.
        EXPECT_EQ(doc.LastDocYear(), year);
    }
}

TEST_F(SygnaturaDokTest, RefusalsLeaveTheCounterAlone)
{
    setProperty("Current_Doc_No", "5");
    // An empty formula gives an empty reference rather than an error.
    TSygnaturaDok empty("");
    EXPECT_EQ(empty.NextSignature(), "");
    TSygnaturaDok twice("#M#m");
    EXPECT_EQ(messageOf([&] { twice.NextSignature(); }), "Niepoprawny format sygnatury #M#m");
    // Text that is not a number, and empty text, get the integer message. Numbers outside 1..9999
    // get the range message; 0 and 10000 lie just past each end of the range.
    for (const char *bad : {"0", "10000", "abc", ""}) {
        SCOPED_TRACE(bad);
        const QString expected = QString(bad) == "abc" || QString(bad).isEmpty()
                                     ? "Bierzący numer dokumentu musi być liczbą całkowitą!"
                                     : "Bierzący numer dokumentu musi być z zakresu <1,9999>!";
        EXPECT_EQ(messageOf([&] { empty.SetCurrentNumber(bad); }), expected);
    }
    // None of the refusals wrote to the stored counter, which still holds 5.
    EXPECT_EQ(property("Current_Doc_No"), "5");
}

TEST_F(SygnaturaDokTest, UnreadableLastDocumentYearStopsConstruction)
{
    setProperty("Last_Doc_Year", "rok");
    // A stored year that is not a number stops the constructor with std::invalid_argument, and so
    // does a missing row.
    EXPECT_THROW(TSygnaturaDok("#n"), std::invalid_argument);
    testsupport::execAsAdmin(kDb, "delete from DBOPropertiesTbl where c_name = 'Last_Doc_Year'");
    EXPECT_THROW(TSygnaturaDok("#n"), std::invalid_argument);
    // The row is put back because SetUp only updates rows and cannot create one. SetUp in later
    // tests then sets its value.
    testsupport::execAsAdmin(kDb, "insert into DBOPropertiesTbl values ('Last_Doc_Year', '2000')");
}

TEST_F(SygnaturaDokTest, DataLayerErrorIsShownAndGivesNothing)
{
    TSygnaturaDok doc("#n");
    // Closing the application connection makes the read fail.
    dm->ADO->close();
    // Captures message boxes instead of showing them, so the single error box can be inspected.
    platform::ui::ScriptedResponder boxes;
    // On failure the method returns empty text and shows exactly one box. The box text starts with
    // the procedure's name.
    EXPECT_EQ(doc.GetCurrentNumber("Current_Doc_No"), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Błąd");
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Błąd w procedurze: GetCurrentNumber\n\r"));
}

// Two workstations, each on its own connection, draw numbers at the same time
// while the year changes: each number is handed out once, and the counter is
// restarted once.
TEST_F(SygnaturaDokTest, TwoConnectionsNeverReceiveTheSameNumber)
{
    // The counter starts at 300 with last year stored, so the first draw on either connection has
    // to restart the counter at 1.
    setProperty("Current_Doc_No", "300");
    setProperty("Last_Doc_Year", QString::number(year - 1));
    constexpr int kPerThread = 150;
    std::vector<int> drawn[2];
    std::string failure[2];
    // Each thread opens its own admin connection and calls the stored procedure 150 times with the
    // current year. Exceptions are caught into failure[w], because an exception escaping a
    // std::thread would terminate the whole process.
    auto draw = [&](int w) {
        try {
            platform::db::Connection connection;
            connection.setParams(admin());
            connection.open();
            platform::db::StoredProc sp(&connection);
            sp.setProcName("M_nowy_numer_dok;1");
            for (int i = 0; i < kPerThread; ++i) {
                sp.setParameter("@rok", year);
                sp.execProc();
                // The procedure hands back the drawn number as its return value.
                drawn[w].push_back(sp.parameter("@RETURN_VALUE").toInt());
            }
            connection.close();
        } catch (const std::exception &e) {
            failure[w] = e.what();
        }
    };
    std::thread first(draw, 0);
    std::thread second(draw, 1);
    first.join();
    second.join();
    // If either thread failed, the test stops here, so incomplete lists are never judged.
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");

    std::set<int> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    // 300 distinct values, with 1 the lowest and 300 the highest, must be exactly 1..300. A second
    // restart would have produced a repeated number.
    EXPECT_EQ(all.size(), size_t(2 * kPerThread)) << "a number was handed out twice";
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * kPerThread);
    EXPECT_EQ(property("Last_Doc_Year"), QString::number(year));
    // The stored counter points at the next free number, 301.
    EXPECT_EQ(property("Current_Doc_No"), QString::number(2 * kPerThread + 1));
}

} // namespace
