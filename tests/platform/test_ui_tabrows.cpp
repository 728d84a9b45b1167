// Pages chosen by titles in rows: every title shows whole whatever their
// number, the page and its title follow each other, and a widget on a page
// is brought into view through every page around it.
#include "platform/ui/TabRows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using platform::ui::TabRows;

namespace {

// Titles as long as a register's pages have, far wider together than the
// window.
QStringList longTitles()
{
    QStringList titles;
    for (int i = 0; i < 16; ++i)
        titles << QStringLiteral("Strona kryteriów nr %1").arg(i + 1);
    return titles;
}

} // namespace

TEST(TabRows, everyTitleShowsWholeInRowsOfTheWidth)
{
    QWidget window;
    auto *tabs = new TabRows(&window);
    for (const QString &title : longTitles())
        tabs->addTab(new QWidget, title);
    tabs->setGeometry(0, 0, 700, 400);
    window.resize(700, 400);
    window.show();
    QApplication::processEvents();
    int rows = 0, lastTop = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        QAbstractButton *title = tabs->tabButton(i);
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        const QRect place(title->mapTo(tabs, QPoint(0, 0)), title->size());
        EXPECT_TRUE(title->isVisible());
        EXPECT_TRUE(tabs->rect().contains(place));
        EXPECT_GE(title->width(), title->sizeHint().width());
        if (place.top() != lastTop) {
            ++rows;
            lastTop = place.top();
        }
    }
    EXPECT_GT(rows, 1);
    // The pages begin below the last row of titles.
    const QAbstractButton *last = tabs->tabButton(tabs->count() - 1);
    EXPECT_GE(tabs->widget(0)->mapTo(tabs, QPoint(0, 0)).y(), last->mapTo(tabs, QPoint(0, last->height())).y());

    // Wider, fewer rows.
    tabs->setGeometry(0, 0, 2400, 400);
    QApplication::processEvents();
    EXPECT_EQ(tabs->tabButton(0)->mapTo(tabs, QPoint()).y(), tabs->tabButton(5)->mapTo(tabs, QPoint()).y());
}

TEST(TabRows, thePageAndItsTitleFollowEachOther)
{
    TabRows tabs;
    QWidget *first = new QWidget, *second = new QWidget, *third = new QWidget;
    tabs.addTab(first, QStringLiteral("Zmiany"));
    tabs.addTab(second, QStringLiteral("&Ogr. pra&wa rzeczowe"));
    tabs.addTab(third, QStringLiteral("Opłaty"));
    tabs.show();
    QSignalSpy changes(&tabs, &TabRows::currentChanged);
    EXPECT_EQ(tabs.currentWidget(), first);
    EXPECT_TRUE(tabs.tabButton(0)->isChecked());

    tabs.tabButton(2)->click();
    EXPECT_EQ(tabs.currentWidget(), third);
    tabs.setCurrentWidget(second);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(tabs.tabButton(1)->isChecked());
    EXPECT_FALSE(tabs.tabButton(2)->isChecked());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1][0].toInt(), 1);
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("&Ogr. pra&wa rzeczowe")) << "the title as given";

    // A widget outside the pages changes nothing.
    QWidget stranger;
    tabs.setCurrentWidget(&stranger);
    EXPECT_EQ(tabs.currentWidget(), second);

    // Ctrl+Tab goes round.
    QTest::keyClick(&tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentWidget(), third);
    QTest::keyClick(&tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentWidget(), first);
    QTest::keyClick(&tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs.currentWidget(), third);
}

// A refused field lies on a page of a Qt tab widget which lies on a page of
// the rows: both pages come up, and each bar shows its page's title chosen.
TEST(TabRows, aWidgetOnNestedPagesIsBroughtIntoView)
{
    TabRows outer;
    outer.addTab(new QWidget, QStringLiteral("Zmiany"));
    auto *holders = new QWidget;
    outer.addTab(holders, QStringLiteral("Władający"));
    auto *inner = new QTabWidget(holders);
    inner->addTab(new QWidget, QStringLiteral("Fizyczna"));
    auto *legal = new QWidget;
    inner->addTab(legal, QStringLiteral("Prawna"));
    auto *nip = new QLineEdit(legal);
    outer.show();

    platform::ui::showPagesOf(nip);
    EXPECT_EQ(outer.currentWidget(), holders);
    EXPECT_TRUE(outer.tabButton(1)->isChecked());
    EXPECT_EQ(inner->currentWidget(), legal);
    EXPECT_TRUE(nip->isVisibleTo(&outer));
}
