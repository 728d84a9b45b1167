/*
 * Measures elapsed time with a QElapsedTimer and, on each tick of a repeating QTimer, formats it,
 * writes it into an optional label and reports it through OnElapsed. Start restarts the clock from
 * zero, and Stop freezes the reading in stoppedElapsed_, which ElapsedMilliseconds returns while
 * stopped. Changing the format or the interval recomputes the text at once but does not write it
 * to the label.
 */
#include "app/StopWatch.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

} // namespace

TStopWatch::TStopWatch(QObject *owner) : QObject(owner), timer_(new QTimer(this))
{
    // The interval only sets how often the text is refreshed; the measured time comes from clock_.
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &TStopWatch::TimerTick);
    elapsedText_ = FormatElapsed(0, timeFormat_);
}

void TStopWatch::setTimeFormats(TTimeFormat format)
{
    timeFormat_ = format;
    recompute();
}

void TStopWatch::setIsRunning(bool running)
{
    if (running) {
        Start();
        return;
    }
    // Stopping through this property first puts 00:00:00 in the label, while Stop alone leaves the
    // last text shown.
    resetLabel();
    Stop();
}

unsigned TStopWatch::Interval() const { return unsigned(timer_->interval()); }

void TStopWatch::setInterval(unsigned milliseconds)
{
    timer_->setInterval(int(milliseconds));
    recompute();
}

QLabel *TStopWatch::LabelControl() const { return label_; }

void TStopWatch::setLabelControl(QLabel *label)
{
    // When the label is detached, the old one is reset to 00:00:00 before the pointer is cleared.
    if (!label)
        resetLabel();
    label_ = label;
}

void TStopWatch::Start()
{
    clock_.start();
    stoppedElapsed_ = 0;
    running_ = true;
    timer_->start();
    if (OnStart)
        OnStart(this);
}

// A watch that is already stopped keeps the time it stopped at.
void TStopWatch::Stop()
{
    if (running_)
        stoppedElapsed_ = clock_.elapsed();
    running_ = false;
    timer_->stop();
    if (OnStop)
        OnStop(this);
}

void TStopWatch::TimerTick()
{
    recompute();
    if (label_)
        label_->setText(elapsedText_);
    if (OnElapsed)
        OnElapsed(this, elapsedText_);
}

qint64 TStopWatch::ElapsedMilliseconds() const
{
    return running_ ? clock_.elapsed() : stoppedElapsed_;
}

QString TStopWatch::FormatElapsed(qint64 milliseconds, TTimeFormat format)
{
    // Example: 3723004 ms gives 01:02:03 short or 01:02:03:004 long, and 90000000 ms wraps to
    // 01:00:00.
    const qint64 ms = milliseconds % kDayMs;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                             .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (format == tfShort)
        return text;
    return text + QStringLiteral(":%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void TStopWatch::resetLabel()
{
    if (label_)
        label_->setText(FormatElapsed(0, tfShort));
}

void TStopWatch::recompute()
{
    elapsedText_ = FormatElapsed(ElapsedMilliseconds(), timeFormat_);
}
