#pragma once
// Named event logs: one timestamped line per event, in a file named after the
// program. Every line opens and closes the file, so a crash loses nothing
// already logged.

#include <QPointer>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

class TLogger {
public:
    // An empty name raises "Nazwa loga nie może być pusta!".
    explicit TLogger(const QString &logName);
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    void Log(const QString &message);
    // Each %s and %d of the format takes the next argument; %% is a per-cent sign.
    void LogFmt(const QString &format, const QStringList &args);

    // Safe on a logger that was never created: then nothing happens.
    static void Log(TLogger *logger, const QString &message);
    static void LogFmt(TLogger *logger, const QString &format, const QStringList &args);

    // The "Events" log of the whole run, held in EventsLogger; it also keeps
    // the server's own text of every database error.
    static void CreateEventsLogger();
    static void FreeEventsLogger();

    static QString Format(const QString &format, const QStringList &args);

    QString LogName() const { return logName_; }
    QString FileName() const { return fileName_; }

    // Optional memo that receives every stamped line.
    QPlainTextEdit *EchoControl() const;
    void setEchoControl(QPlainTextEdit *control);

private:
    void Execute();
    bool WriteLine(const QString &message);
    void EchoLine();
    void ReportFailure(const QString &error);

    QString logName_;
    QString fileName_;
    QString pendingLine_;
    QPointer<QPlainTextEdit> echoControl_;
};

// The "Events" log; nullptr before CreateEventsLogger and after FreeEventsLogger.
extern TLogger *EventsLogger;
