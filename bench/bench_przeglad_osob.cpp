// Benchmarks of the person search and the person browser on the volume
// register, against the same set-based statements written by hand and run
// through libpq. Prints "name ours floor ratio" like rolvana_bench.
//   person_browser_surname  the most common surname: the search, the person
//                           list and "Działki" for everybody found
//   person_browser_holding  "UŻYTKOWANIE WIECZYSTE": the search and the
//                           person list
#include "bench/BenchProgram.h"
#include "persons/browser/SzukanieOsob.h"
#include "persons/browser/fmPrzeglad_osoby.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>

using bench::exec;
using bench::msSince;
using bench::plainRows;

namespace {

const int runs = 7;
const int kop = 1000000003; // far above the keys M_nowy_kod hands out here

// Quotes text for SQL by doubling each single quote: x'y becomes 'x''y'.
QString literal(const QString &text) { return "'" + QString(text).replace("'", "''") + "'"; }

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    // Starts the program for the year after the current one.
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year() + 1);
    const QString k = QString::number(kop);
    // The surname most often found among persons, counted through their name entries.
    const QString surname = bench::one(conn, "select s.opis from M_OSF o join M_SLOWNIK s on s.kod = o.kn"
                                             " group by s.opis order by count(*) desc limit 1");

    auto *f = new TfmPrzeglad_osoby;
    // The form's work rows use the same key that SzukajOsob fills.
    f->Kop = kop;
    int oursPersons = 0, oursParcels = 0, floorPersons = 0, floorParcels = 0;

    // ---- person_browser_surname --------------------------------------------
    persons::KryteriaOsob bySurname;
    bySurname.fizyczna.nazwisko = surname;
    // One pass: search, read the person list, then read "Działki" for everybody found, and keep
    // both counts.
    const auto oursSurname = [&] {
        return bench::timed([&] {
            persons::SzukajOsob(dmRolvana->ADO, bySurname, kop);
            f->CzytajOsoby();
            f->btDzialkiClick();
            oursPersons = f->QOsoby->recordCount();
            oursParcels = f->QDzialki->recordCount();
        });
    };
    oursSurname(); // the statements as the form runs them, for the floor
    const QString personList = bench::literal(f->QOsoby);
    const QString parcelList = bench::literal(f->QDzialki);
    // Puts every listed person under co 4, from OsobyKlucza with :kop replaced in the text by the
    // key.
    const QString everybody = "insert into T_WYBOR (obiekt, co, kop, obiekt1) select o.kod, 4, " + k + ", 0 from ("
        + TfmPrzeglad_osoby::OsobyKlucza().replace(QStringLiteral(":kop"), k) + ") o";
    const bench::Best surnameBest = bench::best(
        {"person_browser_surname", runs, oursSurname,
         [&] {
             QElapsedTimer t;
             t.start();
             // Clears the key's work rows and runs the surname search in one transaction.
             exec(conn, "begin; delete from T_WYBOR where kop = " + k + "; select M_LISTA_OSOBF(nazwisko => "
                            + literal(surname) + ", kop => " + k + "); commit");
             floorPersons = plainRows(conn, personList);
             // Replaces the co 4 rows with everybody found, then lists their parcels under the
             // key.
             exec(conn, "delete from T_WYBOR where kop = " + k + " and co = 4; " + everybody);
             exec(conn, "select M_LISTA_DZ_OSOBA(kop => " + k + ")");
             floorParcels = plainRows(conn, parcelList);
             // The parcel totals (count, area, value) over the co 5 rows; the result is only read.
             plainRows(conn, "select count(*), coalesce(sum(d.pow), 0), coalesce(sum(d.wartosc), 0) from T_WYBOR w"
                             " join M_DZIALKA d on d.kod = w.obiekt where w.kop = " + k + " and w.co = 5");
             // Drops the co 4 rows so the next run starts from the search alone.
             exec(conn, "delete from T_WYBOR where kop = " + k + " and co = 4");
             return msSince(t);
         },
         true});
    // Counts that differ, or no parcels at all, end the benchmark.
    if (oursPersons != floorPersons || oursParcels != floorParcels || oursParcels == 0)
        bench::fail("person_browser_surname", QStringLiteral("%1/%2 rows against %3/%4")
                                                  .arg(oursPersons).arg(oursParcels).arg(floorPersons).arg(floorParcels));
    bench::report("person_browser_surname", surnameBest);

    // ---- person_browser_holding --------------------------------------------
    persons::KryteriaOsob byHolding;
    // The holding kind is matched by its text.
    byHolding.wladanie.kch = QStringLiteral("UŻYTKOWANIE WIECZYSTE");
    const bench::Best holdingBest = bench::best(
        {"person_browser_holding", runs,
         [&] {
             return bench::timed([&] {
                 persons::SzukajOsob(dmRolvana->ADO, byHolding, kop);
                 f->CzytajOsoby();
                 oursPersons = f->QOsoby->recordCount();
             });
         },
         [&] {
             return bench::timed([&] {
                 exec(conn, "begin; delete from T_WYBOR where kop = " + k
                                + "; select M_LISTA_PODMIOT(kch => 'UŻYTKOWANIE WIECZYSTE', kop => " + k + "); commit");
                 // Reuses the person-list statement captured in the surname run, since it reads
                 // the same key's work rows.
                 floorPersons = plainRows(conn, personList);
             });
         },
         true});
    if (oursPersons != floorPersons || oursPersons == 0)
        bench::fail("person_browser_holding", QStringLiteral("%1 rows against %2").arg(oursPersons).arg(floorPersons));
    bench::report("person_browser_holding", holdingBest);

    delete f; // its work rows go with it
    PQfinish(conn);
    return 0;
}
