// The status-bar progress: it moves within its range and lets queued work and
// repaints run while the caller's loop goes on.
#include "platform/ui/StatusProgress.h"

#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

using platform::ui::StatusProgress;

TEST(StatusProgress, movesWithinItsRangeAndRunsPendingWorkAsItMoves)
{
    QStatusBar bar;
    StatusProgress progress(&bar);
    progress.setInterval(0);
    EXPECT_TRUE(progress.isHidden());

    int ran = 0;
    QMetaObject::invokeMethod(&bar, [&] { ++ran; }, Qt::QueuedConnection);
    progress.start(10);
    EXPECT_EQ(ran, 1); // started: pending work has run
    EXPECT_FALSE(progress.isHidden());
    EXPECT_EQ(progress.value(), 0);

    for (int i = 0; i < 4; ++i) {
        QMetaObject::invokeMethod(&bar, [&] { ++ran; }, Qt::QueuedConnection);
        progress.step();
    }
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(progress.value(), 4);
    progress.step(100);
    EXPECT_EQ(progress.value(), 10);
    progress.setPosition(-3);
    EXPECT_EQ(progress.value(), 0);

    progress.finish();
    EXPECT_TRUE(progress.isHidden());
}
