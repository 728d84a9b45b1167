// An update run as the main menu drives it on the volume register: Start,
// persons and parcels each handed to the worker thread (its own connection,
// one transaction per step), against the same function calls through libpq,
// each step on a new connection too. The review's marks and the opening and abandoning of the
// run are the same untimed statements on both sides, so the volume database
// stays as it was. Prints "update_run_menu_100k ours floor ratio".
#include "bench/BenchKit.h"
#include "platform/ui/Messages.h"
#include "update/CallbackThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <tuple>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using Krok = std::vector<WywolanieProcedury>;

std::vector<Krok> kroki(int kop)
{
    return {
        {{QStringLiteral("IMP_START"), {{QStringLiteral("@kop"), kop}, {QStringLiteral("@ID_DZ"), true}}}},
        {{QStringLiteral("IMP_PRZYWROC_DZIALKI"), {{QStringLiteral("kop"), kop}}},
         {QStringLiteral("AKTUALIZACJA_OSOB"), {{QStringLiteral("@kop"), kop}}}},
        {{QStringLiteral("AKTUALIZACJA_DZIALKI"), {{QStringLiteral("@kop"), kop}}}},
    };
}

using bench::exec;

int otworz(PGconn *conn) { return int(bench::number(conn, "select IMP_OTWORZ('benchmark')")); }

// What the review marks: everything, after Start. The rows the volume's
// open change holds are left out of the run first (only its clerk may write
// them, and the run would be refused whole), as an office ends that change
// before its run.
void zaznacz(PGconn *conn, int kop)
{
    const QString trzymane = QStringLiteral("exists (select 1 from %1 h join M_ZMIANA z on z.stan in (0, 1)"
                                            " and z.kod in (h.kz, h.kz1, h.kz2) where h.kod = i.%2)");
    for (const auto &[bufor, tabela, kolumna] :
         {std::tuple{"IMP_DZIALKA", "M_DZIALKA", "kd1"}, std::tuple{"IMP_DZIALKA_USUN", "M_DZIALKA", "kdM"},
          std::tuple{"IMP_PODMIOT", "M_PODMIOT", "kod_podmM"}, std::tuple{"IMP_PODMIOT_USUN", "M_PODMIOT", "kod_podmM"}})
        exec(conn, QString("delete from %1 i where i.kop = %2 and ").arg(QLatin1String(bufor)).arg(kop) +
                       trzymane.arg(QLatin1String(tabela), QLatin1String(kolumna)));
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        exec(conn, QString("update %1 set zapisac = 1 where kop = %2").arg(t).arg(kop));
}

// One step in the worker, the main thread waiting in its message loop as
// under the progress window.
void wWatku(const Krok &krok)
{
    QEventLoop petla;
    QString ostatni;
    auto *w = new TExecStoredProcThread(platform::db::ConnectionParams::fromEnvironment(), krok,
                                        [&](const QString &m, int) { ostatni = m; });
    w->OnTerminate = [&] { petla.quit(); };
    w->SetOpis(QStringLiteral("benchmark"));
    w->start();
    petla.exec();
    if (ostatni != QStringLiteral("Wykonano pomyślnie!")) {
        std::fprintf(stderr, "%s\n", ostatni.toUtf8().constData());
        std::exit(1);
    }
}

// One run: the steps timed as `wykonaj` runs them, the review's marks after
// Start, then abandoned.
double przebieg(PGconn *conn, const std::function<void(const Krok &)> &wykonaj)
{
    const int kop = otworz(conn);
    double ms = 0;
    int i = 0;
    for (const Krok &k : kroki(kop)) {
        QElapsedTimer timer;
        timer.start();
        wykonaj(k);
        ms += bench::msSince(timer);
        if (i++ == 0)
            zaznacz(conn, kop);
    }
    exec(conn, QString("select IMP_PORZUC(%1)").arg(kop));
    return ms;
}

// The step's functions in one transaction of a libpq connection of its own,
// as each worker step has (a new session plans the large functions afresh).
void przezLibpq(const Krok &k)
{
    PGconn *conn = bench::plainConnection();
    exec(conn, "begin");
    for (const WywolanieProcedury &p : k) {
        QStringList argumenty;
        for (const auto &[nazwa, wartosc] : p.parametry)
            argumenty << wartosc.toString();
        exec(conn, QString("select %1(%2)").arg(p.nazwa, argumenty.join(',')));
    }
    exec(conn, "commit");
    PQfinish(conn);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ui::setResponder([](const platform::ui::MessageRequest &m) {
        std::fprintf(stderr, "box: %s\n", m.text.toUtf8().constData());
        std::exit(1);
        return 0;
    });
    PGconn *conn = bench::plainConnection();
    bench::measure({"update_run_menu_100k", 2, [&] { return przebieg(conn, wWatku); },
                    [&] { return przebieg(conn, przezLibpq); }});
    PQfinish(conn);
    return 0;
}
