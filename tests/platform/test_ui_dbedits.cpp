// The data-aware edits against a real query, offscreen: the masked date edit
// (no digits = no date, a double click clears it), the postal code, the memo,
// the check box, the radio group and two lookup combos on one key.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/FieldExit.h"
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;
using namespace platform::ui;

namespace {

class EditsTest : public testsupport::DatabaseSuite<EditsTest> {
public:
    static QString databaseName() { return "t_ui_dbedits"; }
    static void prepareDatabase()
    {
        sql(R"(
            create table dz (
              kod integer primary key, data_in date, kod_p varchar(6), uwagi text,
              zasob smallint, wycena smallint, komuna integer,
              wartosc numeric(14,2), nazwa varchar(8), znak char(3));
            create table slownik (kod integer primary key, opis varchar(40), krst varchar(10));
            insert into slownik values (1, 'kupno', 'K1'), (2, 'darowizna', 'D2'),
                                       (3, 'zamiana', 'Z3');)");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        sql(R"(
            truncate dz;
            insert into dz values
              (1, '2023-03-01', '00-950', 'długa uwaga', 1, 0, 2),
              (2, null, null, null, null, null, 7);)");
        connection.setParams(admin());
        connection.open();
        q = std::make_unique<Query>(&connection);
        q->setSql("select * from dz order by kod");
        q->setUpdateTable("dz");
        q->open();
    }

    QVariant stored(const QString &column, int kod = 1)
    {
        Query s(&connection);
        s.setSql("select " + column + " from dz where kod = :kod");
        s.setParam("kod", kod);
        s.open();
        return s.value(column);
    }

    static void type(QLineEdit &edit, const QString &keys)
    {
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, keys);
    }

    static void clearAll(QLineEdit &edit)
    {
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
    }

    static void leave(QWidget &widget)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&widget, &out);
    }

    Connection connection;
    std::unique_ptr<Query> q;
};

TEST_F(EditsTest, dateEditShowsTypesAndEmptiesDatesUnderEachMask)
{
    struct Case {
        const char *mask;
        QString shown;
        QString empty;
    };
    const Case cases[] = {
        {EditMask::Date, "2023-03-01", "____-__-__"},
        {EditMask::OptionalDate, "2023-03-01", "____-__-__"},
        {EditMask::SlashDate, "2023/03/01", "____/__/__"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        q->first();
        DbDateEdit edit(q.get(), "data_in", c.mask);
        EXPECT_EQ(edit.displayText(), c.shown);
        EXPECT_EQ(edit.date(), QDate(2023, 3, 1));

        type(edit, "20240229");
        EXPECT_EQ(q->value("data_in").toDate(), QDate(2024, 2, 29));
        q->post();
        EXPECT_EQ(stored("data_in").toDate(), QDate(2024, 2, 29));

        clearAll(edit); // no digit left: no date
        EXPECT_EQ(edit.displayText(), c.empty);
        EXPECT_EQ(q->state(), DatasetState::Edit);
        EXPECT_TRUE(q->field("data_in").isNull());
        q->post();
        EXPECT_TRUE(stored("data_in").isNull());

        q->next(); // a row without a date shows the empty mask
        EXPECT_EQ(edit.displayText(), c.empty);
        q->first();
        EXPECT_EQ(edit.displayText(), c.empty);
        sql("update dz set data_in = '2023-03-01' where kod = 1");
        q->requery();
    }
}

TEST_F(EditsTest, aDateNotWhollyTypedOrNotRealIsNeverWritten)
{
    DbDateEdit edit(q.get(), "data_in");
    // A real date outside the years the register counts with is refused too.
    const struct {
        QString keys, message;
    } cases[] = {{"2024", "nie jest poprawną datą"},
                 {"20230230", "nie jest poprawną datą"},
                 {"20231301", "nie jest poprawną datą"},
                 {"30000101", "Data 3000-01-01 leży poza zakresem dat rejestru (od 1800-01-01 do 2200-12-31)."},
                 {"17991231", "Data 1799-12-31 leży poza zakresem dat rejestru (od 1800-01-01 do 2200-12-31)."}};
    for (const auto &[keys, message] : cases) {
        SCOPED_TRACE(qPrintable(keys));
        clearAll(edit);
        type(edit, keys);
        EXPECT_FALSE(edit.isTextValid());
        EXPECT_TRUE(q->field("data_in").isNull()); // still what the cleared edit wrote

        // Leaving the edit says so; the text stays as typed, to be mended,
        // and the row cannot be saved with it.
        const QString typed = edit.displayText();
        ScriptedResponder answers;
        leave(edit);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].text.contains(message)) << answers.shown()[0].text.toStdString();
        EXPECT_EQ(edit.displayText(), typed);
        EXPECT_THROW(q->post(), DbError);
        EXPECT_EQ(q->state(), DatasetState::Edit);
        q->cancel();
        EXPECT_EQ(edit.displayText(), "2023-03-01");
    }
    EXPECT_EQ(stored("data_in").toDate(), QDate(2023, 3, 1));
}

// A number field takes a comma or a point and gets the exact value, never
// the Polish text; what is no number (or a fraction for a whole-number
// field) is not written.
TEST_F(EditsTest, numberFieldTakesCommaOrPointAndWritesTheExactValue)
{
    q->setDisplayFormat("wartosc", "########0.00");
    q->setEditFormat("wartosc", "########0.00");
    DbEdit value(q.get(), "wartosc");
    DbEdit kind(q.get(), "komuna");
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {{"1234,5", "1234.50"}, {"1 234.56", "1234.56"}, {"-0,01", "-0.01"}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        clearAll(value);
        type(value, c.typed);
        EXPECT_TRUE(value.isTextValid());
        q->post();
        const QVariant written = stored("wartosc");
        EXPECT_EQ(written.isNull() ? QString() : written.toString(), QString(c.stored));
    }

    clearAll(value);
    type(value, "12,3x");
    EXPECT_FALSE(value.isTextValid());
    ScriptedResponder answers;
    leave(value);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].text.contains("nie jest poprawną liczbą"));
    q->cancel();

    sql("update dz set wartosc = 98765.4 where kod = 1");
    q->requery();
    q->first();
    EXPECT_EQ(value.text(), "98765,40") << "shown in the edit format, with the comma";

    // A record only shown follows a format the form sets later, as a parcel
    // editor does for the area of the parcel it shows.
    DbEdit kod(q.get(), "kod");
    EXPECT_EQ(kod.text(), "1");
    q->setDisplayFormat("kod", "000");
    EXPECT_EQ(kod.text(), "001");

    clearAll(kind);
    type(kind, "1,5");
    EXPECT_FALSE(kind.isTextValid()) << "a whole-number field takes no fraction";
    clearAll(kind);
    type(kind, "3");
    q->post();
    EXPECT_EQ(stored("komuna").toInt(), 3);
}

// A number the column cannot hold is refused where it is typed, as one that
// is no number: the digits before the point of a numeric(p, s) column, the
// range of an integer or smallint one; a number that fits once rounded to
// the column's scale is taken.
TEST_F(EditsTest, aNumberTheColumnCannotHoldIsRefusedWhereTyped)
{
    DbEdit value(q.get(), "wartosc"); // numeric(14,2)
    DbEdit kind(q.get(), "komuna");   // integer
    DbEdit stock(q.get(), "zasob");   // smallint
    const struct {
        DbEdit *edit;
        const char *typed;
        bool fits;
    } cases[] = {
        {&value, "999999999999,99", true},   {&value, "-999999999999,99", true},
        {&value, "999999999999,994", true},  {&value, "999999999999,995", false},
        {&value, "1000000000000", false},    {&value, "99999999999999999", false},
        {&value, "123456789012345678901234567890", false}, // more digits than any number has
        {&kind, "2147483647", true},         {&kind, "2147483648", false},
        {&kind, "-2147483649", false},       {&stock, "32767", true},
        {&stock, "40000", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        q->first();
        clearAll(*c.edit);
        type(*c.edit, c.typed);
        EXPECT_EQ(c.edit->isTextValid(), c.fits);
        if (c.fits) {
            q->cancel();
            continue;
        }
        ScriptedResponder answers;
        leave(*c.edit);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text,
                  QStringLiteral("Liczba %1 jest za duża dla tego pola: baza danych jej nie pomieści.").arg(c.typed));
        EXPECT_THROW(q->post(), DbError);
        q->cancel();
    }
}

// What is typed and cannot be written stops every post that the navigator
// makes, its own or the one before a move: the row stays in edit, the text
// stays as typed, the stored row is untouched. Typed into a row only shown,
// it puts the row into edit, so that nothing typed goes without a question.
TEST_F(EditsTest, aTextThatCannotBeWrittenStopsTheNavigatorsPost)
{
    QWidget window;
    DbDateEdit date(q.get(), "data_in", EditMask::Date, &window);
    DbEdit value(q.get(), "wartosc", &window);
    DbEdit kind(q.get(), "komuna", &window);
    DBNavigator nav(q.get(), &window);
    const struct {
        DbEdit *edit;
        const char *typed;
        const char *message;
        DBNavigator::Button button;
    } cases[] = {
        {&date, "20231301", "nie jest poprawną datą", DBNavigator::Post},
        {&date, "2024", "nie jest poprawną datą", DBNavigator::Next},
        {&value, "12,3x", "nie jest poprawną liczbą", DBNavigator::Last},
        {&kind, "1,5", "nie jest poprawną liczbą", DBNavigator::Post},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / button " + std::to_string(c.button));
        q->first();
        ASSERT_EQ(q->state(), DatasetState::Browse);
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(q->state(), DatasetState::Edit);
        const QString typed = c.edit->displayText();

        ScriptedResponder answers;
        deliverGuarded([&] {
            nav.btnClick(c.button);
            return true;
        });
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].text.contains(QString::fromUtf8(c.message)))
            << answers.shown()[0].text.toStdString();
        // The message box takes the focus: no second message, the text stays.
        QFocusEvent toBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(c.edit, &toBox);
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(q->recNo(), 1);
        EXPECT_EQ(q->state(), DatasetState::Edit);
        EXPECT_EQ(c.edit->displayText(), typed);
        EXPECT_EQ(stored("data_in").toDate(), QDate(2023, 3, 1));
        EXPECT_TRUE(stored("wartosc").isNull());
        EXPECT_EQ(stored("komuna").toInt(), 2);

        // Mended, it posts.
        clearAll(*c.edit);
        nav.btnClick(DBNavigator::Post);
        EXPECT_EQ(q->state(), DatasetState::Browse);
        sql("update dz set data_in = '2023-03-01', wartosc = null, komuna = 2 where kod = 1");
        q->requery();
    }
}

// An edit's exit handler runs for the row typed into and for no other: when
// the edit is left on that row, or before that row is posted while the edit
// keeps the focus; not again when the edit is left after the list was
// reopened on another row, not after the typing was cancelled, and not for
// a row only looked at.
TEST_F(EditsTest, anExitHandlerRunsOnlyForTheRowTypedInto)
{
    QWidget window;
    DbDateEdit date(q.get(), "data_in", EditMask::Date, &window);
    DBNavigator nav(q.get(), &window);
    std::vector<int> rows; // the row current each time the handler ran
    new FieldExit(&date, [&] { rows.push_back(q->value("kod").toInt()); });
    const auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&date, &out);
    };
    const struct {
        const char *what;
        std::function<void()> after; // what follows the typing on row 1
        std::vector<int> rows;
        const char *stored;
    } cases[] = {
        {"left on its row", leave, {1}, "2024-05-06"},
        {"posted from the navigator, the edit keeping the focus",
         [&] {
             nav.btnClick(DBNavigator::Post);
             q->requeryAndLocate("kod", {2});
             leave();
         },
         {1}, "2024-05-06"},
        {"cancelled, then left",
         [&] {
             nav.btnClick(DBNavigator::Cancel);
             leave();
         },
         {}, "2023-03-01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rows.clear();
        q->first();
        leave(); // a row looked at and left is no row typed for
        EXPECT_TRUE(rows.empty());
        type(date, "20240506");
        ASSERT_EQ(q->state(), DatasetState::Edit);
        c.after();
        EXPECT_EQ(rows, c.rows);
        if (q->isEditing())
            q->post();
        EXPECT_EQ(stored("data_in").toDate().toString(Qt::ISODate).toStdString(), c.stored);
        sql("update dz set data_in = '2023-03-01' where kod = 1");
        q->requery();
    }
}

TEST_F(EditsTest, aDoubleClickClearsTheDateUnlessReadOnly)
{
    DbDateEdit edit(q.get(), "data_in", EditMask::OptionalDate);
    edit.setDataReadOnly(true);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->value("data_in").toDate(), QDate(2023, 3, 1));

    edit.setDataReadOnly(false);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_TRUE(q->field("data_in").isNull());
    EXPECT_EQ(edit.displayText(), "____-__-__");
    q->post();
    EXPECT_TRUE(stored("data_in").isNull());
}

TEST_F(EditsTest, postalCodeIsWrittenWholeOrNotAtAll)
{
    DbEdit edit(q.get(), "kod_p");
    edit.setEditMask(EditMask::PostalCode);
    EXPECT_EQ(edit.displayText(), "00-950");

    clearAll(edit);
    EXPECT_TRUE(q->field("kod_p").isNull());
    type(edit, "31");
    EXPECT_TRUE(q->field("kod_p").isNull()); // half a code is not a value
    type(edit, "31042");
    EXPECT_EQ(q->value("kod_p").toString(), "31-042");
    q->post();
    EXPECT_EQ(stored("kod_p").toString(), "31-042");

    ScriptedResponder answers;
    clearAll(edit);
    type(edit, "12");
    leave(edit);
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(edit.displayText(), "12-___"); // kept as typed, to be mended
    q->cancel();
    EXPECT_EQ(edit.displayText(), "31-042");
}

// Every edit bound to a text column takes no more than the column holds, so a
// long text never reaches the server's "value too long"; a shorter length the
// form chose, a mask or an unlimited column are left as they are.
TEST_F(EditsTest, editsTakeNoMoreThanTheirColumnHolds)
{
    DbEdit nazwa(q.get(), "nazwa");
    EXPECT_EQ(nazwa.maxLength(), 8);
    nazwa.setFocus();
    type(nazwa, "Kowalewskiego");
    EXPECT_EQ(q->value("nazwa").toString(), "Kowalews");

    QLineEdit plain;
    FieldLink znak(q.get(), "znak", &plain);
    EXPECT_EQ(plain.maxLength(), 3);

    DbEdit chosen;
    chosen.setMaxLength(4);
    chosen.bind(q.get(), "nazwa");
    EXPECT_EQ(chosen.maxLength(), 4);
    // A longer length than the column's, set by the form, is cut to it.
    DbEdit tooLong;
    tooLong.setMaxLength(255);
    tooLong.bind(q.get(), "nazwa");
    EXPECT_EQ(tooLong.maxLength(), 8);

    DbEdit uwagi(q.get(), "uwagi");
    EXPECT_EQ(uwagi.maxLength(), QLineEdit().maxLength());
    // A one-line edit takes a pasted text of several lines as one line.
    uwagi.show();
    uwagi.selectAll();
    QApplication::clipboard()->setText("Droga gminna\r\nnr 5\t(dojazd)\n");
    uwagi.paste();
    EXPECT_EQ(q->value("uwagi").toString(), "Droga gminna nr 5 (dojazd)");
    DbEdit kod(q.get(), "kod_p");
    kod.setEditMask("00-000");
    EXPECT_EQ(kod.displayText(), "00-950");

    DbMemo memo(q.get(), "nazwa");
    memo.clear();
    memo.setFocus();
    ScriptedResponder answers;
    QTest::keyClicks(&memo, "abcdefghijk");
    EXPECT_EQ(q->value("nazwa").toString(), "abcdefgh");
    // Each key refused says so; nothing is refused unsaid.
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].text, tooLongMessage(8));
    EXPECT_TRUE(answers.shown()[0].text.contains("najwyżej 8 znaków"));
    q->post();
    EXPECT_EQ(stored("nazwa").toString(), "abcdefgh");
}

TEST_F(EditsTest, memoCheckBoxAndRadioGroupWriteTheirFields)
{
    DbMemo memo(q.get(), "uwagi");
    ScriptedResponder answers;
    memo.setMaxLength(5);
    EXPECT_EQ(memo.toPlainText(), "długa uwaga"); // a longer stored text shows whole
    EXPECT_TRUE(answers.shown().empty());
    memo.clear();
    memo.setFocus();
    memo.insertPlainText("abcdefgh"); // pasted
    EXPECT_EQ(q->value("uwagi").toString(), "abcde");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, tooLongMessage(5));

    DbCheckBox zasob("Zasób", q.get(), "zasob");
    EXPECT_TRUE(zasob.isChecked());
    zasob.click();
    EXPECT_EQ(q->value("zasob").toInt(), 0);
    EXPECT_FALSE(q->field("zasob").isNull());

    DbRadioGroup wycena("Rodzaj", q.get(), "wycena");
    wycena.addItem("&Wycena", 1);
    wycena.addItem("&Negocjacje", 0);
    EXPECT_EQ(wycena.itemIndex(), 1);
    wycena.button(0)->click();
    EXPECT_EQ(q->value("wycena").toInt(), 1);
    q->post();
    EXPECT_EQ(stored("uwagi").toString(), "abcde");
    EXPECT_EQ(stored("zasob").toInt(), 0);
    EXPECT_EQ(stored("wycena").toInt(), 1);

    q->next(); // nulls: nothing checked, nothing written
    EXPECT_FALSE(zasob.isChecked());
    EXPECT_EQ(wycena.itemIndex(), -1);
    EXPECT_EQ(memo.toPlainText(), "");
    EXPECT_EQ(q->state(), DatasetState::Browse);
    q->first();
    EXPECT_EQ(wycena.itemIndex(), 0);
}

TEST_F(EditsTest, twoLookupCombosOnOneKeyShowTheirOwnColumns)
{
    Query list(&connection);
    list.setSql("select kod, opis, krst from slownik order by kod");
    list.open();
    DbLookupCombo byName(q.get(), "komuna", &list, "kod", "opis");
    DbLookupCombo byCode(q.get(), "komuna", &list, "kod", "krst;opis");
    EXPECT_EQ(byName.currentText(), "darowizna");
    EXPECT_EQ(byCode.currentText(), "D2  darowizna");

    QTest::keyClick(&byName, Qt::Key_Down); // the user chooses the next row
    EXPECT_EQ(q->value("komuna").toInt(), 3);
    EXPECT_EQ(byCode.currentText(), "Z3  zamiana");
    q->post();
    EXPECT_EQ(stored("komuna").toInt(), 3);

    list.requery(); // the list read again keeps the choice and writes nothing
    EXPECT_EQ(byName.currentText(), "zamiana");
    EXPECT_EQ(q->state(), DatasetState::Browse);

    q->next(); // a key the list does not hold
    EXPECT_EQ(byName.currentIndex(), -1);
    EXPECT_EQ(byCode.currentIndex(), -1);
    EXPECT_EQ(q->value("komuna").toInt(), 7);
    EXPECT_EQ(q->state(), DatasetState::Browse);

    list.close(); // no list: nothing to show
    EXPECT_EQ(byName.count(), 0);
    q->first();
    EXPECT_EQ(byName.currentIndex(), -1);
}

} // namespace
