/*
 * Runs a list of server functions on a worker thread with a connection of its own, reporting each
 * stage to the main thread. DoCallback stores the message and code, then blocks the worker until
 * Callback has run in the main thread; error message boxes are shown the same way. run() opens the
 * connection and runs the functions in one transaction. It then commits and sends the success text
 * with code 0, or rolls back and sends code 10 or 20 with the error. When the thread finishes,
 * Zakonczony runs OnTerminate, waits for the thread's end and schedules the object's deletion.
 */
#include "update/CallbackThread.h"

#include "app/Logger.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"
#include "update/ImportProgressForm.h"

#include <QCoreApplication>

using platform::db::Connection;
using platform::db::DbError;

TCallbackThread::TCallbackThread(TCallbackEvent callback) : Callback(std::move(callback))
{
    // finished() is emitted by the worker; the thread object lives in the
    // main thread, so the follow-up and the deletion run there, in order.
    connect(this, &QThread::finished, this, &TCallbackThread::Zakonczony);
}

// From the main thread, or with no application object, work runs at once; a blocking queued call
// from the main thread would wait on itself. From any other thread, work is queued to the
// application object and the caller waits until it has run, which needs the main event loop to be
// running.
void TCallbackThread::WWatkuGlownym(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

// Komunikat and Kod are written just before the blocking hand-over, and the worker waits inside
// it, so the main thread reads them while nothing can overwrite them.
void TCallbackThread::DoCallback(const QString &msg, int code)
{
    Komunikat = msg;
    Kod = code;
    WWatkuGlownym([this] { SyncCallback(); });
}

void TCallbackThread::SyncCallback()
{
    if (Callback)
        Callback(Komunikat, Kod);
}

// Runs in the main thread on finished(). OnTerminate comes first, while the object is whole, and
// deletion is left to the event loop.
void TCallbackThread::Zakonczony()
{
    if (OnTerminate)
        OnTerminate();
    wait(); // finished() comes just before the thread's very end
    deleteLater();
}

// NazwaProcedury starts as all the names joined, for example "A, B". That joined text is the name
// an error reports if it happens before the first function is reached.
TExecStoredProcThread::TExecStoredProcThread(const platform::db::ConnectionParams &polaczenie,
                                             std::vector<WywolanieProcedury> procedury,
                                             TCallbackEvent callback)
    : TCallbackThread(std::move(callback)), polaczenie_(polaczenie), procedury_(std::move(procedury))
{
    QStringList nazwy;
    for (const WywolanieProcedury &p : procedury_)
        nazwy << p.nazwa;
    NazwaProcedury = nazwy.join(QStringLiteral(", "));
}

QString TExecStoredProcThread::TekstPolaczenia(const platform::db::ConnectionParams &p)
{
    // A value with ";" or a leading "{" goes in braces, "}" doubled, as in
    // connection strings, so that the whole password is found again.
    auto wartosc = [](const QString &v) {
        if (!v.contains(u';') && !v.startsWith(u'{'))
            return v;
        return u'{' + QString(v).replace(u'}', QStringLiteral("}}")) + u'}';
    };
    QString serwer = p.host;
    if (p.port > 0)
        serwer += u':' + QString::number(p.port);
    // Example: host "srv" with port 1433 gives Data Source=srv:1433. A password a;b becomes {a;b},
    // and {x} becomes {{x}}}. A port of 0 or below leaves the host alone.
    return QStringLiteral("Password=%1;User ID=%2;Initial Catalog=%3;Data Source=%4;Workstation ID=%5")
        .arg(wartosc(p.password), wartosc(p.user), wartosc(p.database), wartosc(serwer),
             wartosc(p.applicationName));
}

void TExecStoredProcThread::run()
{
    auto log = [](const QString &line) { TLogger::Log(ImportLogger, line); };
    log(QStringLiteral("================== Start : %1 ==================").arg(Opis));
    // The first callback carries the phase text with code 0, which ThreadMessage counts as neither
    // success nor error.
    DoCallback(Opis + QStringLiteral("..."), 0);

    // The connection belongs to this thread: made, used and closed here.
    Connection polaczenie;
    polaczenie.setParams(polaczenie_);
    bool polaczono = false;
    try {
        polaczenie.open();
        log(QStringLiteral("Połączenie OK"));
        polaczono = true;
    } catch (const std::exception &e) {
        // On a connection failure, code 10 is sent, logged and shown in a box from the main
        // thread. polaczono stays false, so no function runs.
        const QString m = dynamic_cast<const DbError *>(&e) ? static_cast<const DbError &>(e).message()
                                                             : QString::fromUtf8(e.what());
        const QString tekst = QStringLiteral("Błąd połączenia:\r\n") + m;
        DoCallback(tekst, 10);
        log(tekst);
        WWatkuGlownym([m] {
            platform::ui::messageBox(m, QStringLiteral("Błąd"), platform::ui::Icon::Error);
        });
        log(QStringLiteral("MessageBox błąd połączenia OK"));
    }

    if (polaczono) {
        log(QStringLiteral("Połączono: True"));
        log(MaskujHaslo(TekstPolaczenia(polaczenie_)));
        QString biezaca = NazwaProcedury;
        try {
            // The first exception stops the loop, rolls back every function already run and
            // reports the name of the one that failed, with code 20.
            polaczenie.beginTrans();
            for (const WywolanieProcedury &p : procedury_) {
                biezaca = p.nazwa;
                platform::db::StoredProc procedura(&polaczenie);
                // The timeout is per statement and given in milliseconds: 1200 s gives 1200000.
                procedura.setStatementTimeout(kCzasWykonania * 1000);
                procedura.setProcName(p.nazwa);
                for (const auto &[nazwa, wartosc] : p.parametry)
                    procedura.setParameter(nazwa, wartosc);
                log(QStringLiteral("Prepared %1 OK").arg(p.nazwa));
                procedura.execProc();
                log(QStringLiteral("ExecProc %1 OK").arg(p.nazwa));
            }
            polaczenie.commitTrans();
            DoCallback(QStringLiteral("Wykonano pomyślnie!"), 0);
            log(QStringLiteral("Wykonano pomyślnie: ") + Opis);
        } catch (const std::exception &e) {
            polaczenie.rollbackTrans();
            const QString m = dynamic_cast<const DbError *>(&e) ? static_cast<const DbError &>(e).message()
                                                                 : QString::fromUtf8(e.what());
            const QString tekst = QStringLiteral("Błąd wykonania procedury: %1\r\n%2").arg(biezaca, m);
            DoCallback(tekst, 20);
            log(tekst);
            WWatkuGlownym([m] {
                platform::ui::messageBox(m, QStringLiteral("Błąd"), platform::ui::Icon::Error);
            });
            log(QStringLiteral("MessageBox błąd procedury OK"));
        }
        // Closed after either commit or rollback; an open that failed never gets here.
        polaczenie.close();
        log(QStringLiteral("Połączono: False"));
    }
    log(QStringLiteral("================== Koniec : %1 ==================").arg(Opis));
}

// Example: "Password=ab;User ID=x" gives "Password=**;User ID=x". For "Password={a;b}}c}", the
// value "{a;b}}c}" is starred whole. With no key, no '=' after it or an empty value, the text
// comes back unchanged.
QString MaskujHaslo(const QString &connectionString)
{
    const int klucz = connectionString.indexOf(QLatin1String("Password"));
    if (klucz < 0)
        return connectionString;
    const int rowna = connectionString.indexOf(u'=', klucz);
    if (rowna < 0)
        return connectionString;
    int koniec = -1;
    if (connectionString.mid(rowna + 1, 1) == QLatin1String("{")) {
        // Up to the brace that closes it ("}}" is a brace of the value).
        for (int i = rowna + 2; i < connectionString.size(); ++i) {
            if (connectionString[i] != u'}')
                continue;
            if (i + 1 < connectionString.size() && connectionString[i + 1] == u'}') {
                ++i;
                continue;
            }
            koniec = i + 1;
            break;
        }
        if (koniec < 0)
            koniec = int(connectionString.size());
    } else {
        // An unbraced value runs to the next ';' or to the end of the string.
        koniec = connectionString.indexOf(u';', rowna);
        if (koniec < 0)
            koniec = int(connectionString.size());
    }
    const QString haslo = connectionString.mid(rowna + 1, koniec - rowna - 1);
    if (haslo.isEmpty())
        return connectionString;
    return QString(connectionString).replace(haslo, QString(haslo.size(), u'*'));
}
