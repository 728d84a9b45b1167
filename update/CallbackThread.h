#pragma once
// A worker thread that reports back to the main thread, and the worker that
// runs server functions of an update run on a connection of its own while
// the main window stays responsive.

#include "platform/db/Connection.h"

#include <QString>
#include <QThread>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

// (message, code): 0 start or success, 10 connection error, 20 function error.
using TCallbackEvent = std::function<void(const QString &msg, int code)>;

class TCallbackThread : public QThread {
    Q_OBJECT
public:
    // Created not running; the thread deletes itself (in the main thread)
    // after OnTerminate has run there.
    explicit TCallbackThread(TCallbackEvent callback);

    TCallbackEvent Callback;
    // Run in the main thread once the thread body has returned.
    std::function<void()> OnTerminate;

    // The message being delivered; written by the worker before, read by the
    // main thread during, the blocking hand-over only.
    QString Komunikat;
    int Kod = 0;

protected:
    // Hands the message to the main thread and waits until Callback has run.
    virtual void DoCallback(const QString &msg, int code);
    // Runs work in the main thread and waits for it (message boxes: widgets
    // belong to the main thread).
    static void WWatkuGlownym(const std::function<void()> &work);

private:
    void SyncCallback();
    void Zakonczony();
};

// One server function of a step with its named parameters ("@kop").
struct WywolanieProcedury {
    QString nazwa;
    std::vector<std::pair<QString, QVariant>> parametry;
};

class TExecStoredProcThread : public TCallbackThread {
    Q_OBJECT
public:
    // Several functions run in one transaction: all of them, or none.
    TExecStoredProcThread(const platform::db::ConnectionParams &polaczenie,
                          std::vector<WywolanieProcedury> procedury, TCallbackEvent callback);

    static constexpr int kCzasWykonania = 1200; // seconds, per statement

    // The names of the functions, joined by ", ".
    QString NazwaProcedury;
    QString Opis;
    void SetOpis(const QString &text) { Opis = text; }

    // The connection as text for the log, in the classic connection-string
    // form, password included (to be passed through MaskujHaslo).
    static QString TekstPolaczenia(const platform::db::ConnectionParams &p);

protected:
    void run() override;

private:
    platform::db::ConnectionParams polaczenie_;
    std::vector<WywolanieProcedury> procedury_;
};

// The connection string with its password ("Password=...;") starred, and
// every other occurrence of the same text too. A password in braces
// ("Password={a;b}") is starred whole, braces included.
QString MaskujHaslo(const QString &connectionString);
