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

using bench::plainExec;
using bench::plainRows;
using bench::report;

namespace {

const int runs = 7;
const int kop = 1000000003; // far above the keys M_nowy_kod hands out here

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QString literal(const QString &text) { return "'" + QString(text).replace("'", "''") + "'"; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year() + 1);
    if (!conn)
        return 1;
    const QString k = QString::number(kop);
    const QString surname = bench::one(conn, "select s.opis from M_OSF o join M_SLOWNIK s on s.kod = o.kn"
                                             " group by s.opis order by count(*) desc limit 1");

    auto *f = new TfmPrzeglad_osoby;
    f->Kop = kop;
    int oursPersons = 0, oursParcels = 0, floorPersons = 0, floorParcels = 0;

    // ---- person_browser_surname --------------------------------------------
    persons::KryteriaOsob bySurname;
    bySurname.fizyczna.nazwisko = surname;
    const auto oursSurname = [&] {
        QElapsedTimer t;
        t.start();
        persons::SzukajOsob(dmRolvana->ADO, bySurname, kop);
        f->CzytajOsoby();
        f->btDzialkiClick();
        oursPersons = f->QOsoby->recordCount();
        oursParcels = f->QDzialki->recordCount();
        return ms(t);
    };
    oursSurname(); // the statements as the form runs them, for the floor
    const QString personList = bench::literal(f->QOsoby);
    const QString parcelList = bench::literal(f->QDzialki);
    const QString everybody = "insert into T_WYBOR (obiekt, co, kop, obiekt1) select o.kod, 4, " + k + ", 0 from ("
        + TfmPrzeglad_osoby::OsobyKlucza().replace(QStringLiteral(":kop"), k) + ") o";
    double ours = 0, floor = 0;
    bench::bestOfBoth(
        runs,
        [&] {
            QElapsedTimer t;
            t.start();
            PQclear(plainExec(conn, "begin; delete from T_WYBOR where kop = " + k
                                        + "; select M_LISTA_OSOBF(nazwisko => " + literal(surname) + ", kop => " + k
                                        + "); commit"));
            floorPersons = plainRows(conn, personList);
            PQclear(plainExec(conn, "delete from T_WYBOR where kop = " + k + " and co = 4; " + everybody));
            PQclear(plainExec(conn, "select M_LISTA_DZ_OSOBA(kop => " + k + ")"));
            floorParcels = plainRows(conn, parcelList);
            plainRows(conn, "select count(*), coalesce(sum(d.pow), 0), coalesce(sum(d.wartosc), 0) from T_WYBOR w"
                            " join M_DZIALKA d on d.kod = w.obiekt where w.kop = " + k + " and w.co = 5");
            PQclear(plainExec(conn, "delete from T_WYBOR where kop = " + k + " and co = 4"));
            return ms(t);
        },
        &floor, oursSurname, &ours);
    if (oursPersons != floorPersons || oursParcels != floorParcels || oursParcels == 0) {
        std::fprintf(stderr, "person_browser_surname: %d/%d rows against %d/%d\n", oursPersons, oursParcels,
                     floorPersons, floorParcels);
        return 1;
    }
    report("person_browser_surname", ours, floor);

    // ---- person_browser_holding --------------------------------------------
    persons::KryteriaOsob byHolding;
    byHolding.wladanie.kch = QStringLiteral("UŻYTKOWANIE WIECZYSTE");
    const auto oursHolding = [&] {
        QElapsedTimer t;
        t.start();
        persons::SzukajOsob(dmRolvana->ADO, byHolding, kop);
        f->CzytajOsoby();
        oursPersons = f->QOsoby->recordCount();
        return ms(t);
    };
    bench::bestOfBoth(
        runs,
        [&] {
            QElapsedTimer t;
            t.start();
            PQclear(plainExec(conn, "begin; delete from T_WYBOR where kop = " + k
                                        + "; select M_LISTA_PODMIOT(kch => 'UŻYTKOWANIE WIECZYSTE', kop => " + k
                                        + "); commit"));
            floorPersons = plainRows(conn, personList);
            return ms(t);
        },
        &floor, oursHolding, &ours);
    if (oursPersons != floorPersons || oursPersons == 0) {
        std::fprintf(stderr, "person_browser_holding: %d rows against %d\n", oursPersons, floorPersons);
        return 1;
    }
    report("person_browser_holding", ours, floor);

    delete f; // its work rows go with it
    PQfinish(conn);
    return 0;
}
