// Benchmark of the unique-name dictionary's person multi-select on the volume
// register:
//   unique_name_search  a search for the register's most common surname
//                       among natural persons ("Szukaj" to the counted rows),
//                       against the same statement run by hand through libpq.
//   rolvana_bench_unique  (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "persons/unique/SelectPersonForm.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {
const int runs = 7;
double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }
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
    const QString surname = bench::one(conn, QStringLiteral(
        "select s.opis from M_PODMIOT p join M_OSF f on f.kod = p.osoba join M_SLOWNIK s on s.kod = f.kn "
        "where p.kz is null group by s.opis order by count(*) desc, s.opis limit 1"));

    TSelectPersonForm f;
    f.show();
    f.rbFizyczna->setChecked(true);
    f.edOpis->setText(surname);
    QApplication::processEvents();
    int ours = 0, plain = 0;
    double best = 0, floor = 0;
    bench::bestOfBoth(
        runs,
        [&] {
            QElapsedTimer t;
            t.start();
            f.btSzukaj->click();
            ours = f.Q->recordCount();
            return ms(t);
        },
        &best,
        [&] {
            QElapsedTimer t;
            t.start();
            plain = bench::plainRows(conn, bench::literal(f.Q));
            return ms(t);
        },
        &floor);
    if (ours != plain || ours == 0) {
        std::fprintf(stderr, "unique_name_search: %d rows against %d\n", ours, plain);
        return 1;
    }
    bench::report("unique_name_search", best, floor);
    PQfinish(conn);
    return 0;
}
