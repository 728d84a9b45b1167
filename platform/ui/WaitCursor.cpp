/*
 * Sets the application's override cursor and restores it in pairs, only while a QApplication
 * exists. The destructor checks again, so it leaves alone an application already destroyed.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>

namespace platform::ui {

namespace {

bool guiRunning()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

WaitCursor::WaitCursor() : active_(guiRunning())
{
    if (active_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (active_ && guiRunning())
        QApplication::restoreOverrideCursor();
}

} // namespace platform::ui
