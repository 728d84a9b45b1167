#pragma once
// A progress bar in a status bar for long work in the main thread. Each move
// lets the program repaint and run its timers and queued calls, but takes no
// user input (no clicks or keys reach the windows while the work runs);
// moves closer together than the interval do not stop the work.

#include <QElapsedTimer>
#include <QProgressBar>

class QStatusBar;

namespace platform::ui {

class StatusProgress : public QProgressBar {
    Q_OBJECT
public:
    // Placed at the right of the status bar, hidden until started.
    explicit StatusProgress(QStatusBar *bar = nullptr);

    void start(int maximum, const QString &format = QStringLiteral("%p%"));
    void step(int by = 1);
    void setPosition(int position);
    void finish();

    // Milliseconds between two rounds of event processing (0 = every move).
    void setInterval(int milliseconds) { interval_ = milliseconds; }

    // Repaints and runs pending work, leaving user input queued.
    static void processEvents();

private:
    void refresh(bool force);

    QElapsedTimer sinceProcessed_;
    int interval_ = 40;
};

} // namespace platform::ui
