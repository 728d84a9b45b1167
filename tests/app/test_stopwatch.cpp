/*
 * Checks TStopWatch: FormatElapsed turns milliseconds into a clock time that wraps every day, a
 * running watch writes each tick to its label and to OnElapsed, stopping through setIsRunning
 * resets the label while the elapsed time stays frozen, and releasing the label resets it and
 * stops later ticks from writing to it.
 */
#include "app/StopWatch.h"

#include <QLabel>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

TEST(StopWatch, ElapsedTimeIsShownAsATimeOfDay)
{
    const struct {
        qint64 ms;
        TTimeFormat format;
        // Times wrap every 24 hours: 86401000 ms shows as 00:00:01, and three days plus 3723004 ms
        // gives 01:02:03:004; tfShort drops the milliseconds.
        const char *expected;
    } cases[] = {
        {61500, tfShort, "00:01:01"},
        {61500, tfLong, "00:01:01:500"},
        {0, tfLong, "00:00:00:000"},
        {86399999, tfLong, "23:59:59:999"},
        {86401000, tfShort, "00:00:01"},
        {3 * 86400000LL + 3723004, tfLong, "01:02:03:004"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStopWatch::FormatElapsed(c.ms, c.format), c.expected) << c.ms;
}

TEST(StopWatch, TicksShowTheElapsedTimeInTheLabel)
{
    QLabel label;
    TStopWatch watch;
    watch.setLabelControl(&label);
    QStringList elapsed;
    int started = 0;
    watch.OnElapsed = [&](QObject *sender, const QString &text) {
        EXPECT_EQ(sender, &watch);
        elapsed.append(text);
    };
    watch.OnStart = [&](QObject *) { ++started; };

    watch.setIsRunning(true);
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_EQ(started, 1);
    // The ticks themselves are awaited, however busy the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !elapsed.isEmpty(); }, 10000));
    EXPECT_EQ(label.text(), elapsed.last());
    // The first tick falls within the first minute and uses the long format with milliseconds.
    EXPECT_TRUE(QRegularExpression(R"(^00:00:\d\d:\d\d\d$)").match(label.text()).hasMatch())
        << label.text().toStdString();
    // Later ticks show more time passed.
    const QString first = elapsed.last();
    // Comparing the strings works because the fixed-width text sorts like the time it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label.text() > first; }, 10000)) << first.toStdString();
    EXPECT_EQ(label.text(), elapsed.last());
}

TEST(StopWatch, StoppingThroughIsRunningResetsTheLabelAndKeepsTheTime)
{
    QLabel label;
    TStopWatch watch;
    watch.setLabelControl(&label);
    int stopped = 0;
    watch.OnStop = [&](QObject *) { ++stopped; };
    watch.Start();
    QThread::msleep(20);
    // Ticking by hand after a short sleep puts a nonzero time in the label without waiting for the
    // timer.
    watch.TimerTick();
    ASSERT_NE(label.text(), "00:00:00");

    watch.setIsRunning(false);
    EXPECT_EQ(label.text(), "00:00:00");
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(stopped, 1);

    const qint64 atStop = watch.ElapsedMilliseconds();
    EXPECT_GE(atStop, 20);
    QThread::msleep(20);
    watch.setTimeFormats(tfShort);
    // Elapsed time is frozen at the stop, and changing the format affects only ElapsedText.
    EXPECT_EQ(watch.ElapsedMilliseconds(), atStop);
    EXPECT_EQ(watch.ElapsedText(), TStopWatch::FormatElapsed(atStop, tfShort));
}

TEST(StopWatch, ReleasingTheLabelResetsIt)
{
    QLabel label;
    TStopWatch watch;
    watch.setLabelControl(&label);
    watch.Start();
    QThread::msleep(5);
    watch.TimerTick();
    watch.setLabelControl(nullptr);
    EXPECT_EQ(label.text(), "00:00:00");
    // Once released, the label is no longer written by later ticks.
    watch.TimerTick();
    EXPECT_EQ(label.text(), "00:00:00");
}
