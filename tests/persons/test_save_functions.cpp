// The server functions that save persons, remarks and instalments: names kept
// as dictionary keys without regard to letter case, register-change stamps,
// what a blank remark does, and the refusals.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

class SaveFunctionsTest : public testsupport::DatabaseSuite<SaveFunctionsTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_save_functions"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        c.setParams(admin());
        c.open();
    }
    QString text(const QString &sql) { return valueOf(c, sql).toString(); }
    platform::db::Connection c;
};

TEST_F(SaveFunctionsTest, NamesBecomeOneDictionaryEntryWhateverTheirCase)
{
    // The second call differs from the first only in letter case, outer spaces around the surname
    // and a null where the first passes '', so any new dictionary entry would come from those
    // differences.
    const int a = intOf(c, "select M_zapisz_osobaF(0, 0, 1, 'Żółkiewski', 'Łukasz', '', 'jan')");
    const int b = intOf(c, "select M_zapisz_osobaF(0, 0, 1, ' ŻÓŁKIEWSKI ', 'ŁUKASZ', null, 'JAN')");
    // The two calls still make two persons, each with its own key.
    EXPECT_NE(a, b);
    // The surname is looked up through upper(opis), so an entry per spelling would make this count
    // 2.
    EXPECT_EQ(intOf(c, "select count(*) from M_SLOWNIK where typ = 16 and upper(opis) = 'ŻÓŁKIEWSKI'"), 1);
    // Both persons share one kn, one ki1 and one kio, so the sum is 1 + 1 + 1 = 3; separate
    // entries for each spelling would raise it to as much as 6.
    EXPECT_EQ(intOf(c, QString("select count(distinct kn) + count(distinct ki1) + count(distinct kio) "
                               "from M_OSF where kod in (%1, %2)").arg(a).arg(b)),
              3);
    // concat_ws skips nulls, so "0|0" means one of the three columns is null and the other two
    // hold 0.
    EXPECT_EQ(text(QString("select concat_ws('|', ki2, ka, rodzaj) from M_OSF where kod = %1").arg(a)), "0|0")
        << "a blank second name is no name";
    // nextval is drawn after both saves, so a value above b shows b came from seq_osoba.
    EXPECT_GT(intOf(c, "select nextval('seq_osoba')"), b) << "keys come from the shared person sequence";
}

TEST_F(SaveFunctionsTest, PersonsAndRemarksCarryTheRegisterChange)
{
    // A first argument of 12 stamps kz1 with 12; kz2 stays null, which concat_ws drops, leaving
    // "12".
    const int kod = intOf(c, "select M_zapisz_osobaF(12, 0, 0, 'NOWAK', 'EWA')");
    EXPECT_EQ(text(QString("select concat_ws('|', kz1, kz2) from M_OSF where kod = %1").arg(kod)), "12");
    // Passing the key as the second argument updates that person and returns the same key; pesel
    // goes in as a named argument.
    EXPECT_EQ(intOf(c, QString("select M_zapisz_osobaF(0, %1, 0, 'NOWAK', 'EWA', pesel => '85010112345')").arg(kod)), kod);
    EXPECT_EQ(text(QString("select concat_ws('|', kz1, kz2, pesel) from M_OSF where kod = %1").arg(kod)),
              "12|85010112345") << "outside a change kz2 stays";

    struct Step {
        int kz;
        const char *tresc;
        const char *rows; // the remark rows of the person afterwards: tresc|kz|kz1|kz2
    };
    // The steps run in order against one person, and each expected result depends on the rows the
    // earlier steps left.
    const Step steps[] = {
        {0, "pierwsza", "pierwsza"},
        {13, "druga", "druga|13"},   // replaced, stamped kz2
        {14, " \n ", "druga|14|13"}, // a blank remark inside a change closes the row
        {0, "trzecia", "druga|14|13 trzecia"},
        {0, "", "druga|14|13"},      // outside a change it is deleted
    };
    for (const Step &s : steps) {
        // quote turns tresc into an SQL literal, so the newline and spaces of the blank step reach
        // the server unchanged.
        exec(c, QString("select m_zapisz_uwagi(%1, 0, %2, 236, %3)").arg(s.kz).arg(kod).arg(platform::db::quote(s.tresc)));
        // Rows are joined by a space in kod order and concat_ws drops null stamps, so "druga|14|13
        // trzecia" means two rows, the first closed by the change.
        EXPECT_EQ(text(QString("select string_agg(concat_ws('|', tresc, kz, kz1, kz2), ' ' order by kod) "
                               "from M_UWAGI where obiekt = %1 and rodzaj = 236").arg(kod)),
                  s.rows)
            << s.tresc;
    }
}

TEST_F(SaveFunctionsTest, BadCallsAreRefusedWithAPolishMessage)
{
    const char *calls[] = {
        "select M_zapisz_osobaF(0, 0, 1, '  ', 'JAN')",
        "select M_zapisz_osobaF(0, 0, 2, 'NOWAK', 'JAN')",
        "select M_zapisz_osobaF(0, 0, 1, 'NOWAK', 'JAN', rodzaj => 5)",
        "select M_zapisz_osobaF(0, 999999, 1, 'NOWAK', 'JAN')",
        "select m_zapisz_uwagi(0, 999999, 1, 236, 'x')",
        "select M_DeleteRaty(1, 1, 'dwa tysiące', 1)",
        "select M_InsertOrUpdateRaty(1, 1, 1, 1, -5, 2025, 2025, 1)",
    };
    // The person count is read first, so the check at the end shows that no refused call left a
    // person behind.
    const int osoby = intOf(c, "select count(*) from M_OSF");
    for (const char *call : calls) {
        try {
            exec(c, call);
            // Reached only when the call raised no error; a refusal must come as a DbError with a
            // non-empty message.
            ADD_FAILURE() << call;
        } catch (const platform::db::DbError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << call;
        }
    }
    EXPECT_EQ(intOf(c, "select count(*) from M_OSF"), osoby);
}

TEST_F(SaveFunctionsTest, InstalmentsAreStoredOncePerYearOfTheirSet)
{
    // "overriding system value" lets the fixed key 77 into an identity column, so the instalment
    // calls can refer to it.
    exec(c, "insert into M_PODMIOT (kod, obiekt, osoba) overriding system value values (77, 5, 6)");
    const int first = intOf(c, "select M_InsertOrUpdateRaty(6, 5, 1, 1, 200.004, 2025, 2025, 77)");
    // Saving year 2025 of set 2025 again, this time with the amount as text, updates the same row
    // and returns the key that came back first.
    EXPECT_EQ(intOf(c, "select M_InsertOrUpdateRaty(6, 5, 1, 0, '210', 2025, 2025, 77)"), first);
    // 2026 is stored inside the set of 2025, while 2028 makes a set of its own.
    exec(c, "select M_InsertOrUpdateRaty(6, 5, 1, 0, 250, 2026, 2025, 77)");
    exec(c, "select M_InsertOrUpdateRaty(6, 5, 1, 0, 90, 2028, 2028, 77)");
    // The amounts come back with four decimals, and 2025 shows 210 because the second save
    // replaced 200.004.
    EXPECT_EQ(text("select string_agg(concat_ws(':', rata_za_rok, kwota_brutto, wyliczana), ' ' order by rata_za_rok) "
                   "from M_RATY where kodp = 77"),
              "2025:210.0000:0 2026:250.0000:0 2028:90.0000:0");
    EXPECT_EQ(intOf(c, "select M_DeleteRaty(6, 5, ' 2026 ', 77)"), 1) << "the set of 2028 only";
    // Deleting '2025' removes both rows of that set, 2025 and 2026, so the call returns 2.
    EXPECT_EQ(intOf(c, "select M_DeleteRaty(6, 5, '2025', 77)"), 2);
}

} // namespace
