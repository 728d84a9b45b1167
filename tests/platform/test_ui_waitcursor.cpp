/*
 * Checks that a WaitCursor scope sets the application's override cursor to the wait shape, and
 * that nested scopes leave it in place until the outermost ends.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <gtest/gtest.h>

using platform::ui::WaitCursor;

TEST(WaitCursor, NestedScopesRestoreTheCursorWhenTheLastEnds)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // After both scopes, no override remains.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
