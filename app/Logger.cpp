#include "app/Logger.h"

#include "platform/db/ClerkMessage.h"
#include "platform/os/FileError.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QThread>
#include <functional>
#include <stdexcept>

TLogger *EventsLogger = nullptr;

namespace {

// The echo and the failure box touch widgets, so they run in the main thread;
// a worker waits until they are done.
void runInMainThread(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

QString stamped(const QString &message)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss:zzz] "))
           + message;
}

// Opens the file for appending (creating it), writes one CR LF line, closes it.
bool appendLine(const QString &fileName, const QString &line, QString *error)
{
    QFile file(fileName);
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size()
        && file.flush())
        return true;
    *error = QStringLiteral("Błąd zapisu do pliku %1: %2").arg(fileName, platform::os::fileErrorReason(file));
    return false;
}

} // namespace

// Program directories are not writable on Linux, so the log lies in the
// working directory at creation, named after the program.
TLogger::TLogger(const QString &logName) : logName_(logName)
{
    if (logName.isEmpty())
        throw std::invalid_argument("Nazwa loga nie może być pusta!");
    const QString program = QFileInfo(platform::os::executablePath()).fileName();
    fileName_ = QDir::currentPath() + QLatin1Char('/') + program + QLatin1Char('.') + logName
                + QStringLiteral(".log");
}

void TLogger::Log(const QString &message)
{
    pendingLine_ = message;
    Execute();
}

void TLogger::LogFmt(const QString &format, const QStringList &args)
{
    Log(Format(format, args));
}

void TLogger::Log(TLogger *logger, const QString &message)
{
    if (logger)
        logger->Log(message);
}

void TLogger::LogFmt(TLogger *logger, const QString &format, const QStringList &args)
{
    if (logger)
        logger->LogFmt(format, args);
}

namespace {

// The Events log is written by the main thread only: a server error of a
// worker's connection is logged when the main thread gets to it.
void logServerErrorLine(const QString &line)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        TLogger::Log(EventsLogger, line);
    else
        QMetaObject::invokeMethod(app, [line] { TLogger::Log(EventsLogger, line); }, Qt::QueuedConnection);
}

} // namespace

void TLogger::CreateEventsLogger()
{
    if (!EventsLogger)
        EventsLogger = new TLogger(QStringLiteral("Events"));
    platform::db::setServerErrorLog(&logServerErrorLine);
}

void TLogger::FreeEventsLogger()
{
    platform::db::setServerErrorLog({});
    delete EventsLogger;
    EventsLogger = nullptr;
}

QString TLogger::Format(const QString &format, const QStringList &args)
{
    QString text;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        const QChar kind = i + 1 < format.size() ? format[i + 1] : QChar();
        if (c == QLatin1Char('%') && kind == QLatin1Char('%')) {
            text += c;
            ++i;
        } else if (c == QLatin1Char('%') && (kind == QLatin1Char('s') || kind == QLatin1Char('d'))
                   && next < args.size()) {
            text += args[next++];
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

QPlainTextEdit *TLogger::EchoControl() const { return echoControl_; }

void TLogger::setEchoControl(QPlainTextEdit *control) { echoControl_ = control; }

void TLogger::Execute()
{
    if (!WriteLine(pendingLine_))
        return;
    runInMainThread([this] { EchoLine(); });
}

// Appends one stamped line; on failure logs and shows the error once.
bool TLogger::WriteLine(const QString &message)
{
    pendingLine_ = stamped(message);
    QString error;
    if (appendLine(fileName_, pendingLine_, &error))
        return true;
    ReportFailure(error);
    return false;
}

void TLogger::EchoLine()
{
    if (echoControl_)
        echoControl_->appendPlainText(pendingLine_);
}

// The error goes into the log as a line of its own, tried once: when that
// fails too there is nowhere left to write it but the box.
void TLogger::ReportFailure(const QString &error)
{
    QString ignored;
    appendLine(fileName_, stamped(error), &ignored);
    runInMainThread([&error] { platform::ui::showMessage(error); });
}
