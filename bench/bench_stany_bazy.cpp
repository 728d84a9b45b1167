// The snapshot browser's printout and the land-use statistics on the volume
// register, against the plainest floor:
//   snapshot_report_1000: 1 000 parcels of a snapshot with every section the
//   snapshot keeps, the municipality's shares taken from the snapshot and the
//   printout to PDF, against the same statements through libpq;
//   rgr_statistics: the statistics of every land-use group for the whole
//   register (T_RGR_przygotuj, its rows held by the program's dataset) against
//   one hand-written statement read through libpq.
// The snapshot is saved for the run and deleted after it.
#include "bench/BenchProgram.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "update/repStanDzialki.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

using platform::db::Connection;

namespace {

using bench::exec;

// Selects the first 1 000 parcels of snapshot `stan` under a fresh selection key. It then times
// share generation and the snapshot printout against the same statements read through libpq, and
// removes the selection and shares afterwards.
void raportStanu(PGconn *conn, Connection &connection, const QString &stan, QTemporaryDir &dir)
{
    // A new key, so the selection and the shares generated under it can be deleted by key at the
    // end.
    const QString kop = bench::one(conn, "select M_nowy_kod(2)");
    exec(conn, QStringLiteral("insert into T_WYBOR (kop, co, obiekt) select %1, 5, kod from A_DZIALKA "
                              "where kop = %2 order by kod limit 1000")
                   .arg(kop, stan));
    const QString gmina = bench::one(conn, "select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4");
    // These are the same five arguments, in the same order, that the stored-procedure call in the
    // timed run passes: gmina, kop, false, null, stan.
    const QString udzialy =
        QStringLiteral("select A_DZIALKI_UDZIAL_generuj(%1, %2, false, null, %3)").arg(gmina, kop, stan);
    const auto ustaw = [&](TrepDzialki &r) {
        r.Kop = kop.toInt();
        r.RodzajWlasciciela = 4;
        for (auto s : {TrepDzialki::Wladajacy, TrepDzialki::Uzytki, TrepDzialki::Grupy,
                       TrepDzialki::PlanZagospodarowania, TrepDzialki::Adres, TrepDzialki::Dokument,
                       TrepDzialki::Uwagi, TrepDzialki::Roszczenia, TrepDzialki::Postepowania, TrepDzialki::Wyceny})
            r.UstawSekcje(s, true);
    };

    // The share statement comes first, so the floor builds the shares before the report's
    // statements read them.
    QStringList statements{udzialy};
    {
        // This report is built only to read its statements. It is freed at the end of the block,
        // before any timing.
        TrepStanDzialki r(&connection, stan.toInt(), QStringLiteral("2026-01-01"));
        ustaw(r);
        for (platform::db::Query *q : {r.QN, r.Q1D, r.qrTotalWartosc, r.QWN, r.QDA, r.QDOS, r.QDok, r.QGrupy, r.QDUZ,
                                       r.QDuw, r.Qplan, r.QROSZ, r.QPOST, r.QWD}) {
            QString s = q->sql();
            // \b keeps a longer name from being replaced: in ":kopA" the "p" and "A" are both word
            // characters, so there is no boundary and it stays as it is.
            s.replace(QRegularExpression(QStringLiteral(":kop\\b")), kop);
            s.replace(QRegularExpression(QStringLiteral(":stan\\b")), stan);
            s.replace(QRegularExpression(QStringLiteral(":rodzaj\\b")), QStringLiteral("4"));
            statements << s;
        }
    }

    int strony = 0;
    const bench::Best best = bench::best(
        {"snapshot_report_1000", 3,
         [&] {
             QElapsedTimer t;
             t.start();
             const auto sp = bench::storedProc(connection, "A_DZIALKI_UDZIAL_generuj",
                                               {{"@GMrodzaj", gmina.toInt()}, {"@kop", kop.toInt()},
                                                {"@uwzgledniac_zasob", false}, {"@zasob", QVariant()},
                                                {"@kopA", stan.toInt()}});
             sp->execProc();
             TrepStanDzialki r(&connection, stan.toInt(), QStringLiteral("2026-01-01"));
             ustaw(r);
             strony = bench::printToPdf(r, dir.filePath(QStringLiteral("stan.pdf")));
             return bench::msSince(t);
         },
         [&] {
             // The floor only runs and reads the statements; it draws no PDF.
             return bench::timed([&] {
                 for (const QString &s : statements)
                     bench::plainRows(conn, s);
             });
         }});
    exec(conn, QStringLiteral("delete from T_WYBOR where kop = %1; delete from T_DZIALKA_UDZIAL where kop = %1").arg(kop));
    std::fprintf(stderr, "snapshot_report_1000: %d pages\n", strony);
    bench::report("snapshot_report_1000", best);
}

// Every group, whole areas, written as one statement.
const char *kRgrRecznie =
    "select je.nazwa, case o.wyr when 'M' then o.numer else o.nazwa end,"
    " round(sum(g.pow), 4), round(sum(g.pow * 10000 * coalesce(r.wartosc, 0)), 2)"
    " from M_DZ_RGR g join M_DZIALKA d on d.kod = g.kd and d.kz is null"
    " left join M_SLOWNIK_RGR r on r.kod = g.krgr"
    " join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje"
    " where g.kz is null and g.pow is not null"
    " group by je.kod, je.nazwa, o.kod, o.wyr, o.numer, o.nazwa"
    " order by je.nazwa, o.numer";

// T_WYBOR gets one row (co 6) for every M_SLOWNIK_RGR entry under a fresh key. The procedure's
// opened dataset is timed against the hand-written statement, and the row counts of both sides are
// printed side by side.
void statystyka(PGconn *conn, Connection &connection)
{
    const QString kop = bench::one(conn, "select M_nowy_kod(2)");
    exec(conn, "insert into T_WYBOR (obiekt, co, kop) select kod, 6, " + kop + " from M_SLOWNIK_RGR");
    int wiersze = 0, wierszeRecznie = 0;
    const bench::Best best = bench::best(
        {"rgr_statistics", 5,
         [&] {
             QElapsedTimer t;
             t.start();
             const auto sp = bench::storedProc(connection, "T_RGR_przygotuj",
                                               {{"@kop", kop.toInt()}, {"@rodzajSIT", 0}, {"@Z_WU", true}});
             // The result set is opened, not just executed, so its rows are held by the dataset
             // and recordCount can count them.
             sp->openProc();
             wiersze = sp->recordCount();
             return bench::msSince(t);
         },
         [&] { return bench::timed([&] { wierszeRecznie = bench::plainRows(conn, QString::fromLatin1(kRgrRecznie)); }); }});
    exec(conn, "delete from T_WYBOR where kop = " + kop);
    std::fprintf(stderr, "rgr_statistics: %d rows (floor %d)\n", wiersze, wierszeRecznie);
    bench::report("rgr_statistics", best);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    PGconn *conn = bench::plainConnection();
    Connection connection;
    bench::openConnection(connection);
    QTemporaryDir dir;

    // The snapshot's key feeds the report's selection and its statements. It is removed before the
    // statistics, which read the current register only.
    const QString stan = bench::one(conn, "select M_ZESTAW_generuj(localtimestamp::timestamp, 'benchmark')");
    raportStanu(conn, connection, stan, dir);
    exec(conn, "select M_ZESTAW_usun(" + stan + ")");
    statystyka(conn, connection);
    PQfinish(conn);
    return 0;
}
