#pragma once
// A stopwatch that shows the elapsed time in a label at every timer tick.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class QTimer;

enum TTimeFormat { tfShort, tfLong };

class TStopWatch : public QObject {
    Q_OBJECT
public:
    using TElapsedEvent = std::function<void(QObject *sender, const QString &elapsed)>;
    using TNotifyEvent = std::function<void(QObject *sender)>;

    explicit TStopWatch(QObject *owner = nullptr);

    TTimeFormat TimeFormats() const { return timeFormat_; }
    void setTimeFormats(TTimeFormat format);
    bool IsRunning() const { return running_; }
    void setIsRunning(bool running);
    unsigned Interval() const;
    void setInterval(unsigned milliseconds);
    QLabel *LabelControl() const;
    void setLabelControl(QLabel *label);

    TElapsedEvent OnElapsed;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

    void Start();
    void Stop();

    qint64 ElapsedMilliseconds() const;
    // The text of the last tick or recomputation.
    QString ElapsedText() const { return elapsedText_; }

    // Milliseconds as a time of day, "hh:mm:ss" or "hh:mm:ss:zzz"; from 24 hours
    // on it starts again at 00.
    static QString FormatElapsed(qint64 milliseconds, TTimeFormat format);

public slots:
    void TimerTick();

private:
    void resetLabel();
    void recompute();

    QTimer *timer_;
    QElapsedTimer clock_;
    qint64 stoppedElapsed_ = 0;
    bool running_ = false;
    TTimeFormat timeFormat_ = tfLong;
    QPointer<QLabel> label_;
    QString elapsedText_;
};
