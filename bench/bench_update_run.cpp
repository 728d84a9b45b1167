// An update run from the land register on the volume register: the run's
// functions (IMP_START, everything marked, the persons and the parcel steps)
// against the hand-written set-based statements that make the same register
// writes through libpq. Both run in a transaction that is rolled back, so the
// volume database stays as it was. Prints "update_run_100k ours floor ratio".
// update_step_refused_200k: the parcel step of a run refused because a
// clerk's open change (his own connection, committed) holds a parcel it
// would write, against the one statement that finds that parcel: the
// refusal comes before the step locks or writes any row.
#include "bench/BenchKit.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using bench::exec;

int intValue(PGconn *conn, const QString &sql) { return int(bench::number(conn, sql)); }

double ours(PGconn *conn)
{
    exec(conn, "begin");
    // The clerks' open changes end first: the run would refuse the rows they hold.
    exec(conn, "update M_ZMIANA set stan = 2 where stan in (0, 1)");
    QElapsedTimer timer;
    timer.start();
    bench::updateRun(conn);
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    return ms;
}

// The same register writes, each one statement over the land register.
double reczne(PGconn *conn)
{
    exec(conn, "begin");
    exec(conn, "update M_ZMIANA set stan = 2 where stan in (0, 1)");
    QElapsedTimer timer;
    timer.start();
    const int kz = intValue(conn, "insert into M_ZMIANA (stan) values (1) returning kod");
    const QString k = QString::number(kz);
    exec(conn, "update M_DZIALKA d set n1 = g.n1, n2 = g.n2, pow = g.pow, kz2 = " + k +
                   " from gmina.dzialka g where g.kod = d.kodSIT and d.kz is null and g.kz is null"
                   " and (d.pow <> g.pow or d.n1 <> g.n1 or d.n2 is distinct from g.n2)");
    exec(conn, "insert into M_DZIALKA (kodSIT, ko, n1, n2, numer, pow, dokl, kz1)"
               " select g.kod, g.ko, g.n1, g.n2, g.n1 || coalesce('/' || g.n2, ''), g.pow, g.dokl, " + k +
               " from gmina.dzialka g where g.kz is null"
               " and not exists (select 1 from M_DZIALKA d where d.kodSIT = g.kod and d.kz is null)");
    exec(conn, "update M_PODMIOT p set kz = " + k + " from M_DZIALKA d where p.obiekt = d.kod"
               " and p.kz is null and d.kz is null and d.kodSIT is not null"
               " and not exists (select 1 from gmina.dzialka g where g.kod = d.kodSIT and g.kz is null)");
    exec(conn, "update M_DZIALKA d set kz = " + k + " where d.kz is null and d.kodSIT is not null"
               " and not exists (select 1 from gmina.dzialka g where g.kod = d.kodSIT and g.kz is null)");
    exec(conn, "insert into M_PODMIOT (kodSIT, obiekt, osoba, rodzaj_osoby, kch, ul, um, obiektSIT, grupa, kz1)"
               " select u.kod, d.kod, f.kod, (select min(s.kod) from M_SLOWNIK s where s.typ = 12 and s.kodSIT = u.rodzaj),"
               " (select min(s.kod) from M_SLOWNIK s where s.typ = 6 and s.kodSIT = u.kch), u.ul, u.um, u.dzialka, u.grupa, " + k +
               " from gmina.udzial u join M_DZIALKA d on d.kodSIT = u.dzialka and d.kz is null"
               " join M_OSF f on f.kodSIT = u.osoba and f.kz is null and u.rodzaj = 0"
               " where not exists (select 1 from M_PODMIOT p where p.kodSIT = u.kod and p.kz is null)");
    exec(conn, "update M_PODMIOT p set ul = u.ul, um = u.um, kz2 = " + k +
                   " from gmina.udzial u where u.kod = p.kodSIT and p.kz is null"
                   " and (p.ul is distinct from u.ul or p.um is distinct from u.um)");
    exec(conn, "update M_PODMIOT p set kz = " + k + " where p.kz is null and p.kodSIT is not null"
               " and not exists (select 1 from gmina.udzial u join gmina.dzialka g on g.kod = u.dzialka"
               " and g.kz is null where u.kod = p.kodSIT)");
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    return ms;
}

// A run prepared up to its parcel step in an open transaction, and a
// clerk's open change of a parcel that step writes; timed: the step refused
// (floor: the statement finding the parcel). Everything undone after.
double refusedStep(PGconn *conn, PGconn *clerk, bool floor)
{
    exec(conn, "begin");
    exec(conn, "update M_ZMIANA set stan = 2 where stan in (0, 1)");
    const int kop = intValue(conn, "select IMP_OTWORZ('benchmark')");
    exec(conn, QString("select IMP_START(%1)").arg(kop));
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        exec(conn, QString("update %1 set zapisac = 1 where kop = %2").arg(t).arg(kop));
    exec(conn, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    const int kod = intValue(conn, QString("select min(i.kd1) from IMP_DZIALKA i join M_DZIALKA d on d.kod = i.kd1 "
                                           "where i.kop = %1 and i.jest = 1 and (i.zNumer = 1 or i.zPow = 1) "
                                           "and d.kz1 is null and d.kz2 is null").arg(kop));
    const int kz = intValue(clerk, "insert into M_ZMIANA (stan, opis) values (1, 'benchmark') returning kod");
    exec(clerk, QString("update M_DZIALKA set karta_inw = 'B', kz2 = %1 where kod = %2").arg(kz).arg(kod));
    QElapsedTimer timer;
    timer.start();
    if (floor) {
        bench::one(conn, QString("select d.kod from IMP_DZIALKA i join M_DZIALKA d on d.kod = i.kd1 "
                                 "join M_ZMIANA z on z.kod in (d.kz, d.kz1, d.kz2) and z.stan in (0, 1) "
                                 "where i.kop = %1 and i.jest = 1 and (i.zNumer = 1 or i.zPow = 1) limit 1").arg(kop));
    } else {
        PGresult *r = PQexec(conn, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop).toUtf8().constData());
        const QString state = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        if (state != QLatin1String("42501"))
            bench::fail("update_step_refused_200k", "the step was not refused: " + state);
    }
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    exec(clerk, QString("select M_porzuc_zmiane(%1)").arg(kz));
    return ms;
}

} // namespace

int main()
{
    PGconn *conn = bench::plainConnection();
    bench::measure({"update_run_100k", 2, [&] { return ours(conn); }, [&] { return reczne(conn); }});
    PGconn *clerk = bench::clerkConnection(conn);
    bench::measure({"update_step_refused_200k", 3, [&] { return refusedStep(conn, clerk, false); },
                    [&] { return refusedStep(conn, clerk, true); }});
    PQfinish(clerk);
    PQfinish(conn);
    return 0;
}
