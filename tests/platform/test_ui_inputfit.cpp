// What every input does whichever form it is on (installed by the test
// program's main as by the application): lists as wide as their longest
// entry, one-line edits that take one line, read-only edits that look it,
// and an input error that keys typed on do not close unseen.
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(InputFit, oneLineTurnsTabsAndLineBreaksIntoSpaces)
{
    const struct {
        const char *pasted, *line;
    } cases[] = {
        {"Droga\tgminna", "Droga gminna"},
        {"Droga\r\ngminna\nnr 5", "Droga gminna nr 5"},
        {"\r\nDroga gminna\r\n", "Droga gminna"}, // a copied cell's line break
        {"a\t\t\nb", "a b"},
        {"bez zmian", "bez zmian"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oneLine(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.line)) << c.pasted;
}

TEST(InputFit, aOneLineEditTakesAPastedTextAsOneLine)
{
    QLineEdit edit;
    edit.show();
    edit.setText("Droga ");
    edit.end(false);
    QApplication::clipboard()->setText("gminna\r\nnr 5\tprzy szkole\n");
    edit.paste();
    EXPECT_EQ(edit.text(), "Droga gminna nr 5 przy szkole");
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());

    // A text the program sets is its own business.
    edit.setText("a\tb");
    EXPECT_EQ(edit.text(), "a\tb");
}

// The lease dialog's case: zones listed after the window is up, two of them
// alike but for their end.
TEST(InputFit, aListIsAsWideAsItsLongestEntry)
{
    QDialog window;
    auto *layout = new QGridLayout(&window);
    auto *zones = new QComboBox(&window);
    auto *years = new QComboBox(&window);
    layout->addWidget(zones, 0, 0);
    layout->addWidget(years, 0, 1);
    window.resize(200, 60);
    window.show();
    const int empty = zones->minimumWidth();

    const QString longest = QStringLiteral("STREFA I - CENTRUM MIASTA");
    zones->addItems({"STREFA I", longest, "STREFA II"});
    years->addItems({"2025", "2026"});
    QCoreApplication::processEvents();
    const int text = zones->fontMetrics().horizontalAdvance(longest);
    EXPECT_GT(zones->minimumWidth(), text);
    EXPECT_GT(zones->width(), text) << "the window made room";
    EXPECT_LT(years->minimumWidth(), zones->minimumWidth());

    // Emptied, it is as narrow as before; a form's own minimum stays.
    zones->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(zones->minimumWidth(), empty);
    QComboBox form(&window);
    form.setMinimumWidth(300);
    form.show();
    form.addItem("2026");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.minimumWidth(), 300);

    // A very long entry widens the list only so far.
    QComboBox names(&window);
    names.show();
    names.addItem(QString(500, u'W'));
    QCoreApplication::processEvents();
    EXPECT_LE(names.minimumWidth(), names.screen()->availableGeometry().width() / 2);
}

TEST(InputFit, aReadOnlyEditLooksReadOnly)
{
    QLineEdit edit;
    edit.show();
    const QColor editable = edit.palette().color(QPalette::Base);
    edit.setReadOnly(true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::Window));
    EXPECT_NE(edit.palette().color(QPalette::Base), editable);
    edit.setReadOnly(false);
    EXPECT_EQ(edit.palette().color(QPalette::Base), editable);

    QLineEdit readOnlyFromStart;
    readOnlyFromStart.setReadOnly(true);
    readOnlyFromStart.show();
    EXPECT_EQ(readOnlyFromStart.palette().color(QPalette::Base),
              readOnlyFromStart.palette().color(QPalette::Window));
}

// A clerk typing on after a wrong date: his letters and spaces do not close
// the box; Enter does, and the field has the focus again, its text selected.
TEST(InputFit, anInputErrorIsNotClosedByKeysTypedOn)
{
    ASSERT_FALSE(hasResponder());
    QDialog window;
    auto *date = new QLineEdit("2026-02-30", &window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QGridLayout(&window);
    layout->addWidget(date, 0, 0);
    layout->addWidget(next, 1, 0);
    window.show();
    next->setFocus();

    bool stayedOpen = false;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        EXPECT_TRUE(box->text().contains("2026-02-30"));
        QWidget *button = box->defaultButton();
        QTest::keyClicks(button, "Akt notarialny");
        stayedOpen = box->isVisible();
        QTest::keyClick(button, Qt::Key_Return);
    });
    inputError("\"2026-02-30\" nie jest poprawną datą!", date);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(window.focusWidget(), date);
    EXPECT_EQ(date->selectedText(), "2026-02-30");
}

} // namespace
