// The fee statements against the plainest floor, on the volume register:
//   fee_sum_all: "SUMA" of the fee printout selection for the whole register
//     and every kind with fees, against the same statements through libpq
//     (the sets, the fee list, the total).
//   fee_statement_20000: the statement by persons of every fee-paying kind
//     for the precincts with the most fee rows, as many as give 20 000 of
//     them (the volume register has about 1 000 a precinct, so some twenty),
//     to PDF, against the fee list generated and the master and detail rows
//     read through libpq.
#include "bench/BenchProgram.h"
#include "fees/statements/fmDruk_oplaty.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "fees/statements/repOplatyOsoba.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>

namespace {

using bench::exec;
using bench::msSince;

// The sets of key kop: every kind with fees, and the parcels of `where`.
QString zbiory(int kop, const QString &where)
{
    return QStringLiteral("delete from T_WYBOR where kop = %1;\n"
                          "insert into T_WYBOR (kop, co, obiekt) select %1, 10, kod from M_SLOWNIK where typ = 6 and "
                          "kod in (select kch from M_PODMIOT where kz is null and oplaty = 1);\n"
                          "insert into T_WYBOR (kop, co, obiekt) select %1, 9, kod from M_DZIALKA where kz is null %2")
        .arg(kop)
        .arg(where);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());

    // "SUMA" for the whole register.
    QString sumaOurs;
    bench::Best suma;
    {
        TfmDruk_oplaty okno;
        const int kopFloor = okno.Kop + 1000000000;
        okno.rbCalaBaza->setChecked(true);
        okno.rbWszystkie->setChecked(true);
        QString sumaFloor;
        suma = bench::best(
            {"fee_sum_all", 3,
             [&] {
                 return bench::timed([&] {
                     okno.BitBtn3Click();
                     sumaOurs = okno.Panel4->text();
                 });
             },
             [&] {
                 QElapsedTimer t;
                 t.start();
                 exec(conn, zbiory(kopFloor, QString()));
                 exec(conn, QStringLiteral("select T_WIECZYSCI_generuj(%1, 0, false)").arg(kopFloor));
                 PGresult *r = bench::plainExec(
                     conn, QStringLiteral("select count(*), sum(round(kwota, 2)) from T_WIECZYSCI where kop = %1").arg(kopFloor));
                 sumaFloor = QString::fromUtf8(PQgetvalue(r, 0, 1));
                 PQclear(r);
                 return msSince(t);
             }});
        exec(conn, QStringLiteral("delete from T_WYBOR where kop = %1; delete from T_WIECZYSCI where kop = %1").arg(kopFloor));
        std::fprintf(stderr, "fee_sum_all: %s (floor %s)\n", qPrintable(sumaOurs), qPrintable(sumaFloor));
    }
    bench::report("fee_sum_all", suma);

    // The statement by persons for 20 000 fee rows: the fullest precincts
    // first, until the rows before a precinct reach that many.
    const QString obreby = bench::one(
        conn, "select string_agg(ko::text, ',') from (select ko, sum(n) over (order by n desc, ko) - n as przed"
              " from (select d.ko, count(*) as n from M_DZIALKA d join M_PODMIOT p on p.rodzaj_obiekt = public.rodzaj_dzialka()"
              " and p.obiekt = d.kod and p.kz is null where d.kz is null and (p.oplaty = 1 or exists"
              " (select 1 from M_DZIERZAWA z where z.kodp = p.kod)) and p.kch in (select kch from M_PODMIOT"
              " where kz is null and oplaty = 1) group by d.ko) c) x where przed < 20000");
    const int kop = NowyKod(2);
    const QString where = QStringLiteral("and ko in (%1)").arg(obreby);
    int wiersze = 0, strony = 0, wierszeFloor = 0;
    const bench::Best wykaz = bench::best(
        {"fee_statement_20000", 3,
         [&] {
            QElapsedTimer t;
            t.start();
            exec(conn, zbiory(kop, where));
            wiersze = GenerujWykazOplat(kop, 0);
            TrepOplatyOsoba r(dmRolvana->ADO);
            r.Ustaw(kop, fees::RodzajWszystkie, QDate::currentDate().year(),
                    {QStringLiteral("Rodzaj opłat : Wszystkie prawa za rok %1").arg(QDate::currentDate().year())});
            strony = bench::printToPdf(r, work.filePath(QStringLiteral("ours.pdf")));
            return msSince(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            exec(conn, zbiory(kop, where));
            exec(conn, QStringLiteral("select T_WIECZYSCI_generuj(%1, 0, false)").arg(kop));
            TrepOplatyOsoba r(dmRolvana->ADO);
            r.Ustaw(kop, fees::RodzajWszystkie, QDate::currentDate().year(), {});
            exec(conn, bench::literal(r.QMaster));
            PGresult *d = bench::plainExec(conn, bench::literal(r.QPozycja));
            wierszeFloor = PQntuples(d);
            PQclear(d);
            return msSince(t);
        }});
    exec(conn, QStringLiteral("delete from T_WYBOR where kop = %1; delete from T_WIECZYSCI where kop = %1").arg(kop));
    std::fprintf(stderr, "fee_statement_20000: %d precincts, %d fee rows, %d detail rows, %d pages\n",
                 int(obreby.count(QLatin1Char(',')) + 1), wiersze, wierszeFloor, strony);
    bench::report("fee_statement_20000", wykaz);
    PQfinish(conn);
    return 0;
}
