/*
 * Starts other programs through QProcess and answers questions about the running program. Both
 * runAndWait overloads share one routine that can also feed standard input. openDocument goes
 * through openWithDesktop, so only a real hand-over to a program counts as success.
 * debuggerAttached reads /proc/self/status, and executablePath falls back to /proc/self/exe when
 * there is no application object.
 */
#include "platform/os/Process.h"
#include "platform/os/DesktopOpen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

namespace platform::os {

bool startProgram(const QString &program, const QStringList &args, const QString &workingDir)
{
    return QProcess::startDetached(program, args, workingDir);
}

namespace {

int runWithInput(const QString &program, const QStringList &args, const QByteArray *input, int timeoutMs,
                 const QString &workingDir)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // The child's output goes straight to this program's own output and error streams, so nothing
    // piles up unread in pipes.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    // The start is waited for without limit; timeoutMs bounds only the run.
    if (!process.waitForStarted(-1))
        return -1;
    if (input) {
        process.write(*input);
        // Closing the write channel gives the child end of input, so a program that reads to the
        // end does not hang.
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        // After a timeout the child is killed and then waited for, so it does not linger as a
        // zombie.
        process.kill();
        process.waitForFinished(-1);
        return -1;
    }
    // A crash gives -1 whatever exitCode holds.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

int runAndWait(const QString &program, const QStringList &args, int timeoutMs,
               const QString &workingDir)
{
    return runWithInput(program, args, nullptr, timeoutMs, workingDir);
}

int runAndWait(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs,
               const QString &workingDir)
{
    return runWithInput(program, args, &input, timeoutMs, workingDir);
}

bool openDocument(const QString &path)
{
    return openWithDesktop(QUrl::fromLocalFile(path)) == DesktopOpen::Opened;
}

QString computerName() { return QSysInfo::machineHostName(); }

bool debuggerAttached()
{
    // A file of /proc reports size 0, so it is read to its end in one go
    // rather than line by line (atEnd() would be true before the first read).
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    return false;
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // /proc/self/exe links to the running binary; canonicalFilePath resolves the link and gives an
    // empty string when it cannot.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace platform::os
