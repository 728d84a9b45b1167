// Benchmarks of the excluded parcels and the registration-group configurator
// on the volume register:
//   group_switch  the sub-group whose current holder rows number nearest to
//                 7 700 switched off and on again through the configurator
//                 ("Zastosuj" twice), against the two UPDATEs by hand;
//   rio_open      "Działki wyłączone z zasobu" opened with both lists read,
//                 against their two statements run by hand through libpq.
//   rolvana_bench_excluded  (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "parcels/excluded/DataConfigDlg.h"
#include "parcels/excluded/frmRejestrRIO.h"
#include "platform/ui/CheckListBox.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void exec(PGconn *conn, const QString &sql) { PQclear(bench::plainExec(conn, sql)); }

void groupSwitch(PGconn *conn)
{
    const QString grupa = bench::one(conn, QStringLiteral(
        "select grupa from M_PODMIOT where kz is null and grupa between 0 and 153 and grupa_wybor is distinct from 0 "
        "group by grupa order by abs(count(*) - 7700), grupa limit 1"));
    const QString wiersze = bench::one(
        conn, QStringLiteral("select count(*) from M_PODMIOT where kz is null and grupa = %1").arg(grupa));
    TDataConfigDlg dlg;
    dlg.show();
    QApplication::processEvents();
    int pozycja = -1;
    for (size_t i = 0; i < dlg.Grupy().size(); ++i)
        if (dlg.Grupy()[i]->Kod == grupa.toInt())
            pozycja = int(i);
    if (pozycja < 0) {
        std::fprintf(stderr, "group_switch: sub-group %s not listed\n", grupa.toUtf8().constData());
        std::exit(1);
    }
    double best = 0, floor = 0;
    bench::bestOfBoth(
        3,
        [&] {
            QElapsedTimer t;
            t.start();
            for (bool wlaczona : {false, true}) {
                dlg.clbGrupy->setChecked(pozycja, wlaczona);
                dlg.btnZastosuj->click();
            }
            return ms(t);
        },
        &best,
        [&] {
            QElapsedTimer t;
            t.start();
            for (const char *wybor : {"0", "1"})
                exec(conn, QStringLiteral("update M_PODMIOT set grupa_wybor = %1 where grupa = %2 and kz is null "
                                          "and grupa_wybor is distinct from %1")
                               .arg(QLatin1String(wybor), grupa));
            return ms(t);
        },
        &floor);
    if (bench::one(conn, QStringLiteral("select count(*) from M_PODMIOT where kz is null and grupa_wybor = 0 "
                                        "and grupa = %1").arg(grupa)) != QLatin1String("0")) {
        std::fprintf(stderr, "group_switch: sub-group %s left switched off\n", grupa.toUtf8().constData());
        std::exit(1);
    }
    std::fprintf(stderr, "group_switch: sub-group %s, %s holder rows\n", grupa.toUtf8().constData(),
                 wiersze.toUtf8().constData());
    bench::report("group_switch", best, floor);
}

void rioOpen(PGconn *conn)
{
    int ours = 0, plain = 0;
    double best = 0, floor = 0;
    QString dzialki, rio;
    bench::bestOfBoth(
        3,
        [&] {
            QElapsedTimer t;
            t.start();
            TfrmRejestrRIO f;
            f.show();
            QApplication::processEvents();
            ours = f.qrDzialki->recordCount() + f.qrRIO->recordCount();
            const double czas = ms(t);
            dzialki = bench::literal(f.qrDzialki);
            rio = bench::literal(f.qrRIO);
            return czas;
        },
        &best,
        [&] {
            QElapsedTimer t;
            t.start();
            plain = bench::plainRows(conn, dzialki) + bench::plainRows(conn, rio);
            return ms(t);
        },
        &floor);
    if (ours != plain || ours == 0) {
        std::fprintf(stderr, "rio_open: %d rows against %d\n", ours, plain);
        std::exit(1);
    }
    bench::report("rio_open", best, floor);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    if (!conn)
        return 1;
    groupSwitch(conn);
    rioOpen(conn);
    PQfinish(conn);
    return 0;
}
