#pragma once
// Starting other programs and asking about the running one.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::os {

// Starts a program and does not wait for it. False when it could not start.
bool startProgram(const QString &program, const QStringList &args = {},
                  const QString &workingDir = QString());

// Runs a program and waits for it: its exit code, or -1 when it could not
// start, crashed, or outlived timeoutMs (then it is killed). A negative
// timeout waits without limit.
int runAndWait(const QString &program, const QStringList &args = {}, int timeoutMs = -1,
               const QString &workingDir = QString());
// As above, with input written to the program's standard input (then closed):
// the way to hand a program a secret that must not show in the process list.
int runAndWait(const QString &program, const QStringList &args, const QByteArray &input,
               int timeoutMs = -1, const QString &workingDir = QString());

// Opens a file with the desktop's application for its type; false when it
// did not open (see DesktopOpen.h for why, and platform::ui::openFile to tell
// the clerk).
bool openDocument(const QString &path);

QString computerName();
bool debuggerAttached();
// The running program's full path, also before the application object exists.
QString executablePath();

} // namespace platform::os
