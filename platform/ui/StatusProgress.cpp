/*
 * start, step, setPosition and finish move the bar, and each calls refresh, which runs
 * processEvents unless the last run was under interval_ milliseconds ago. start and finish always
 * run it, so the bar's appearing and vanishing are painted.
 */
#include "platform/ui/StatusProgress.h"

#include <QCoreApplication>
#include <QStatusBar>

namespace platform::ui {

StatusProgress::StatusProgress(QStatusBar *bar) : QProgressBar(bar)
{
    setMaximumHeight(16);
    setMaximumWidth(200);
    setTextVisible(true);
    hide();
    if (bar)
        bar->addPermanentWidget(this);
}

void StatusProgress::start(int maximum, const QString &format)
{
    setRange(0, qMax(maximum, 0));
    setFormat(format);
    setValue(0);
    show();
    refresh(true);
}

void StatusProgress::step(int by) { setPosition(value() + by); }

void StatusProgress::setPosition(int position)
{
    // Positions outside the range are clamped, so a step past the end stays at the maximum.
    setValue(qBound(minimum(), position, maximum()));
    refresh(false);
}

void StatusProgress::finish()
{
    setValue(maximum());
    hide();
    refresh(true);
}

void StatusProgress::refresh(bool force)
{
    if (!force && sinceProcessed_.isValid() && sinceProcessed_.elapsed() < interval_)
        return;
    sinceProcessed_.start();
    processEvents();
}

void StatusProgress::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform::ui
