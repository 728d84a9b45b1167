// Edit masks of the form library read into Qt's input masks, and what a
// masked text holds, through a real masked QLineEdit.
#include "platform/ui/EditMask.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using platform::ui::EditMask;

// Each case gives a form-library mask and what it should read into: the Qt mask, whether the
// stored value keeps the literals, and the blank character. The cases show the mapping: '!' is
// dropped, "<>" becomes Qt's '!', ";0;*" gives no literals and '*' blanks, a mask without sections
// keeps literals with '_' blanks, and a Qt-special literal such as 'D' is escaped.
TEST(EditMask, readsTheFormLibrarysMasksIntoQtsOwn)
{
    struct Case {
        QString mask, qt;
        bool literals;
        QChar blank;
    };
    const Case cases[] = {
        {EditMask::Date, "9999-99-99;_", true, u'_'},       // '0' required: Qt's '9'
        {EditMask::OptionalDate, "0000-00-00;_", true, u'_'}, // '9' optional: Qt's '0'
        {EditMask::SlashDate, "0000/00/00;_", true, u'_'},
        {EditMask::PostalCode, "99-999;_", true, u'_'},
        {"!0000/00/00 00:00:00;1;_", "9999/99/99 99:99:99;_", true, u'_'},
        {"LLL-aa;0;*", "AAA-nn;*", false, u'*'},
        {">CCC<>c", ">XXX!x;_", true, u'_'},
        {"\\0D-0", "\\0\\D-9;_", true, u'_'}, // escaped and Qt-special literals
    };
    for (const Case &c : cases) {
        const EditMask mask(c.mask);
        EXPECT_EQ(mask.qtMask(), c.qt) << qPrintable(c.mask);
        EXPECT_EQ(mask.savesLiterals(), c.literals) << qPrintable(c.mask);
        EXPECT_EQ(mask.blank(), c.blank) << qPrintable(c.mask);
    }
    // An empty mask is null and reads into an empty Qt mask, which leaves a QLineEdit unmasked.
    EXPECT_TRUE(EditMask("").isNull());
    EXPECT_EQ(EditMask("").qtMask(), "");
}

// Types keys into a real masked QLineEdit and asks the mask about its shown text; in the value,
// unfilled inner positions become spaces and trailing blanks go, so "2023" typed into a date gives
// "2023-  -".
TEST(EditMask, tellsWhatATypedTextHolds)
{
    struct Case {
        QString mask, keys;
        bool empty, complete;
        QString value;
    };
    const Case cases[] = {
        {EditMask::Date, "", true, false, ""},
        {EditMask::Date, "2023", false, false, "2023-  -"},
        {EditMask::Date, "20230301", false, true, "2023-03-01"},
        {EditMask::OptionalDate, "", true, true, ""},
        {EditMask::OptionalDate, "202303", false, true, "2023-03-"},
        {EditMask::PostalCode, "00950", false, true, "00-950"},
        {EditMask::PostalCode, "009", false, false, "00-9"},
        {"00-000;0;_", "00950", false, true, "00950"},
    };
    for (const Case &c : cases) {
        const EditMask mask(c.mask);
        QLineEdit edit;
        edit.setInputMask(mask.qtMask());
        edit.setFocus();
        // Typing starts at the first position; the edit steps over the '-' literals itself, so the
        // keys hold digits only.
        edit.home(false);
        QTest::keyClicks(&edit, c.keys);
        const QString shown = edit.displayText();
        EXPECT_EQ(mask.isEmpty(shown), c.empty) << qPrintable(c.mask + " " + shown);
        EXPECT_EQ(mask.isComplete(shown), c.complete) << qPrintable(c.mask + " " + shown);
        EXPECT_EQ(mask.value(shown), c.value) << qPrintable(c.mask + " " + shown);
    }
}

// A stored value, with or without its literals, goes back into the edit in
// the right positions.
TEST(EditMask, storedValuesShowInTheirPositions)
{
    for (const auto &[mask, stored] : {std::pair<QString, QString>{EditMask::PostalCode, "00-950"},
                                       {"00-000;0;_", "00950"},
                                       {EditMask::Date, "20230301"}}) {
        const EditMask m(mask);
        QLineEdit edit;
        edit.setInputMask(m.qtMask());
        edit.setText(stored);
        EXPECT_TRUE(m.isComplete(edit.displayText())) << qPrintable(mask + " " + edit.displayText());
        // Dashes are removed on both sides, so a stored value with literals ("00-950") and one
        // without ("20230301") both compare alike with what typed() returns.
        EXPECT_EQ(m.typed(edit.displayText()).remove(u'-'), QString(stored).remove(u'-'));
    }
}
