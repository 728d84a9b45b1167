// Benchmarks of the parcel filter, from the criteria to the rows of the
// parcel list, against the same statements written by hand and run through
// libpq. Prints "name ours floor ratio" like rolvana_bench.
//   rolvana_bench_filter      (PG* of the environment: the volume database)
#include "bench/BenchKit.h"
#include "parcels/filter/ParcelFilter.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>

using namespace platform::db;
using namespace parcels;

namespace {

const int runs = 15;
const int kop = 1000000001; // far above the keys M_nowy_kod hands out here

using bench::plainExec;

const char *const list =
    "select d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz,\n"
    "d.kod, d.ko, d.n1, d.n2, d.kn, d.pow, d.dokl, d.komuna, d.karta_inw, d.stary_nrdz,\n"
    "d.wartosc, d.wartosc_rodzaj, d.zasob, d.kz, d.kz1,d.kz2, d.data_in, d.data_out,d.data_wyceny,d.data_akt_oplata,\n"
    "d.datax, d.data1, d.ktox, d.kto1,d.nr_inwentarzowy,d.znizka_generalna\n"
    "from M_dzialka d join M_obreby o join M_je je on je.kod=o.kje on d.ko=o.kod  \n";

// The filter's way: criteria, condition, work rows, the list held in a Query.
double ours(Connection &connection, const ParcelFilterCriteria &c, int *rows)
{
    QElapsedTimer t;
    t.start();
    const ParcelFilterResult r = buildParcelFilter(c, kop, 0);
    prepareFilterWorkRows(&connection, r, kop);
    Query q(&connection);
    q.setSql(parcelListStatement(r.warunek, r.sortowanie));
    q.open();
    *rows = q.recordCount();
    return bench::msSince(t);
}

double plain(PGconn *conn, const QStringList &statements, int *rows)
{
    QElapsedTimer t;
    t.start();
    PGresult *last = nullptr;
    for (const QString &sql : statements) {
        if (last)
            PQclear(last);
        last = plainExec(conn, sql);
    }
    *rows = PQntuples(last);
    PQclear(last);
    return bench::msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PGconn *conn = bench::plainConnection();
    Connection connection;
    bench::openConnection(connection);

    int oursRows = 0, floorRows = 0;

    // filter_number: parcels whose number starts with 12.
    ParcelFilterCriteria number;
    number.number = "12%";
    const bench::Best byNumber = bench::best(
        {"filter_number", runs, [&] { return ours(connection, number, &oursRows); },
         [&] {
             return plain(conn,
                          {QString::fromLatin1(list)
                           + " where d.kz is NULL and patindex('12%',ltrim(d.numer))>0"
                             " order by je.nazwa, o.numer, d.n1, d.n2"},
                          &floorRows);
         },
         true});
    if (oursRows != floorRows)
        bench::fail("filter_number", QStringLiteral("%1 rows against %2").arg(oursRows).arg(floorRows));
    bench::report("filter_number", byNumber);

    // filter_surname: parcels held by persons of the register's most common
    // surname (or a marriage or group of theirs).
    const QString surname = bench::one(conn, "select s.opis from M_OSF o join M_SLOWNIK s on s.kod = o.kn"
                                             " group by s.opis order by count(*) desc limit 1");
    ParcelFilterCriteria person;
    person.natural.surname = surname;
    const QString k = QString::number(kop);
    const QString literal = "'" + QString(surname).replace("'", "''") + "'";
    const bench::Best bySurname = bench::best(
        {"filter_surname", runs, [&] { return ours(connection, person, &oursRows); },
         [&] {
             return plain(conn,
                          {"begin", "delete from T_WYBOR where kop=" + k,
                           "select * from M_LISTA_OSOBF(nazwisko => " + literal + ", kop => " + k + ")",
                           "commit",
                           QString::fromLatin1(list)
                               + " where d.kz is NULL and d.kod in (select obiekt from M_PODMIOT where (kz is"
                                 " NULL or kz=0) and rodzaj_obiekt=public.rodzaj_dzialka() and osoba in (select obiekt from T_WYBOR"
                                 " where co=1 and kop=" + k + ")) order by je.nazwa, o.numer, d.n1, d.n2"},
                          &floorRows);
         },
         true});
    dropFilterWorkRows(&connection, kop);
    if (oursRows != floorRows || oursRows == 0)
        bench::fail("filter_surname", QStringLiteral("%1 rows against %2").arg(oursRows).arg(floorRows));
    bench::report("filter_surname", bySurname);
    PQfinish(conn);
    return 0;
}
