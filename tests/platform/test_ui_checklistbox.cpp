// The check list whose items carry values, and its pop-up item that checks
// or unchecks them all.
#include "platform/ui/CheckListBox.h"

#include <QAction>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using platform::ui::CheckListBox;

TEST(CheckListBox, checkedItemsGiveTheirValuesInListOrder)
{
    CheckListBox list;
    list.addItem("23%", 101);
    list.addItem("8%", 102, true);
    list.addItem("zw.", QVariant()); // an item may carry no value
    list.addItem("5%", 104);
    QSignalSpy changes(&list, &CheckListBox::checkChanged);

    list.setChecked(3, true);
    list.setChecked(2, true);
    EXPECT_EQ(list.checkedData(), (QVariantList{102, QVariant(), 104}));
    EXPECT_EQ(list.checkedCount(), 3);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toInt(), 3);
    EXPECT_TRUE(changes[0][1].toBool());
    EXPECT_EQ(list.itemData(0).toInt(), 101);
    EXPECT_FALSE(list.itemData(9).isValid());
}

TEST(CheckListBox, popUpItemChecksAllThenUnchecksAll)
{
    CheckListBox list;
    list.setSelectAllMenu(true);
    for (int i = 1; i <= 3; ++i)
        list.addItem(QString::number(i), i, i == 2);
    QAction *all = list.selectAllAction();
    EXPECT_EQ(all->text(), "Zaznacz wszystko");

    all->trigger();
    EXPECT_EQ(list.checkedCount(), 3);
    EXPECT_EQ(all->text(), "Odznacz wszystko");
    all->trigger();
    EXPECT_EQ(list.checkedCount(), 0);
    EXPECT_EQ(all->text(), "Zaznacz wszystko");

    list.setAllChecked(true); // as a form does after refilling the list
    EXPECT_EQ(all->text(), "Odznacz wszystko");
    list.clearItems();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(all->text(), "Zaznacz wszystko");
}
