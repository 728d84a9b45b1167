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
} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    const QString surname = bench::one(conn, QStringLiteral(
        "select s.opis from M_PODMIOT p join M_OSF f on f.kod = p.osoba join M_SLOWNIK s on s.kod = f.kn "
        "where p.kz is null group by s.opis order by count(*) desc, s.opis limit 1"));

    TSelectPersonForm f;
    f.show();
    f.rbFizyczna->setChecked(true);
    f.edOpis->setText(surname);
    QApplication::processEvents();
    int ours = 0, plain = 0;
    const bench::Best best = bench::best(
        {"unique_name_search", runs,
         [&] {
             return bench::timed([&] {
                 f.btSzukaj->click();
                 ours = f.Q->recordCount();
             });
         },
         [&] { return bench::timed([&] { plain = bench::plainRows(conn, bench::literal(f.Q)); }); }});
    if (ours != plain || ours == 0)
        bench::fail("unique_name_search", QStringLiteral("%1 rows against %2").arg(ours).arg(plain));
    bench::report("unique_name_search", best);
    PQfinish(conn);
    return 0;
}
