// Abandoning register changes on the volume register, against the plainest
// SQL that puts the same rows back from their history in the same run:
//   change_abandon_20000     a clerk's change over 20 000 parcels, written in
//                            one statement and abandoned (M_porzuc_zmiane)
//                            right after it, with nothing analysed between;
//   change_abandon_10        the same with a change of 10 parcels;
//   update_run_abandon_100k  an update run (persons and parcels over the
//                            whole land register), abandoned (IMP_PORZUC);
//   change_abandon_10_after_run  change_abandon_10 right after an update
//                            run over the whole register, undone, whose
//                            change's bookkeeping it leaves behind;
//   change_write_20000_held  20 000 parcels written in one statement in a
//                            clerk's change by his session that holds it for
//                            a program (M_trzymaj_zmiane), against the same
//                            statement by his session that holds none.
// The clerk's lines run as a clerk (an operator with the changes right),
// the update run's as the server's administrator.
// The floor puts the rows back with the register's triggers off: the first
// version each row lost to the change, the rows it created deleted, the rows
// it closed current again and its versions deleted. Each side writes its
// change first, untimed, in a transaction rolled back afterwards, so the
// volume database stays as it was.
#include "bench/BenchKit.h"

#include <QElapsedTimer>
#include <QString>
#include <libpq-fe.h>

namespace {

using bench::exec;

int intValue(PGconn *conn, const QString &sql) { return int(bench::number(conn, sql)); }

// A change of the connected operator that modified n current parcels.
int clerksChange(PGconn *conn, int n)
{
    const int kz = intValue(conn, "insert into M_ZMIANA (stan, opis) values (1, 'benchmark') returning kod");
    exec(conn, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod in (select d.kod from M_DZIALKA d "
                       "where d.kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) "
                       "and z.kod in (d.kz1, d.kz2) and z.kod <> %1) order by d.kod limit %2)").arg(kz).arg(n));
    return kz;
}

// An update run that wrote persons and parcels: its key. The clerks' open
// changes end first: the run would refuse the rows they hold.
int updateRun(PGconn *conn)
{
    exec(conn, "update M_ZMIANA set stan = 2 where stan in (0, 1)");
    return bench::updateRun(conn);
}

double timedRolledBack(PGconn *conn, const std::function<int(PGconn *)> &write, const QString &abandon)
{
    exec(conn, "begin");
    const int kz = write(conn);
    QElapsedTimer timer;
    timer.start();
    exec(conn, abandon.arg(kz));
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    return ms;
}

// The rows of table t that change kz wrote, put back from its history S_t.
QString restoreTable(PGconn *conn, const QString &t, int kz)
{
    const QString columns = bench::one(conn, QString("select string_agg(quote_ident(attname), ', ' order by attnum) "
                                                     "from pg_attribute where attrelid = '%1'::regclass and attnum > 0 "
                                                     "and not attisdropped and attgenerated = '' and attname <> 'kod'")
                                                 .arg(t));
    const QString s = "s_" + t.mid(2);
    const QString k = QString::number(kz);
    return QString("delete from %1 where kz1 = %3;"
                   "update %1 m set (%4) = (%5) from (select distinct on (kod) * from %2 "
                   "where kz = %3 and usun = 0 order by kod, datax) v where m.kod = v.kod;"
                   "update %1 set kz = null where kz = %3;"
                   "delete from %2 where kz = %3 or kz1 = %3 or kz2 = %3;")
        .arg(t, s, k, columns, "v." + columns.split(", ").join(", v."));
}

double floorOf(PGconn *conn, const std::function<int(PGconn *)> &write, const QStringList &tables)
{
    exec(conn, "begin");
    const int kz = write(conn);
    QString sql = "set local session_replication_role = replica;";
    for (const QString &t : tables)
        sql += restoreTable(conn, t, kz);
    sql += QString("delete from M_OSF where kz1 = %1; delete from M_OSP where kz1 = %1; "
                   "delete from M_GRUPA where kz1 = %1; update M_ZMIANA set stan = 11 where kod = %1")
               .arg(kz);
    QElapsedTimer timer;
    timer.start();
    exec(conn, sql);
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    return ms;
}

// The statement of clerksChange in a change of its own, timed, in a
// transaction rolled back; the session holds the change first when held.
double timedWrite(PGconn *conn, bool held)
{
    exec(conn, "begin");
    const int kz = intValue(conn, "insert into M_ZMIANA (stan, opis) values (1, 'benchmark') returning kod");
    if (held)
        exec(conn, QString("select M_trzymaj_zmiane(%1)").arg(kz));
    QElapsedTimer timer;
    timer.start();
    exec(conn, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod in (select d.kod from M_DZIALKA d "
                       "where d.kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) "
                       "and z.kod in (d.kz1, d.kz2) and z.kod <> %1) order by d.kod limit 20000)").arg(kz));
    const double ms = bench::msSince(timer);
    exec(conn, "rollback");
    // The hold's lock is the session's, not the transaction's.
    exec(conn, "select pg_advisory_unlock_all()");
    return ms;
}

} // namespace

int main()
{
    PGconn *conn = bench::plainConnection();
    PGconn *clerk = bench::clerkConnection(conn);
    const auto change = [](PGconn *c) { return clerksChange(c, 20000); };
    const auto small = [](PGconn *c) { return clerksChange(c, 10); };
    bench::measureAll({
        {"change_abandon_20000", 3,
         [&] { return timedRolledBack(clerk, change, QStringLiteral("select M_porzuc_zmiane(%1)")); },
         [&] { return floorOf(conn, change, {QStringLiteral("m_dzialka")}); }},
        {"change_abandon_10", 5,
         [&] { return timedRolledBack(clerk, small, QStringLiteral("select M_porzuc_zmiane(%1)")); },
         [&] { return floorOf(conn, small, {QStringLiteral("m_dzialka")}); }},
        {"change_abandon_10_after_run", 3,
         [&] {
             exec(conn, "begin");
             updateRun(conn);
             exec(conn, "rollback");
             return timedRolledBack(clerk, small, QStringLiteral("select M_porzuc_zmiane(%1)"));
         },
         [&] { return floorOf(conn, small, {QStringLiteral("m_dzialka")}); }},
        {"update_run_abandon_100k", 2,
         [&] { return timedRolledBack(conn, updateRun, QStringLiteral("select IMP_PORZUC(%1)")); },
         [&] { return floorOf(conn, updateRun, {QStringLiteral("m_dzialka"), QStringLiteral("m_podmiot")}); }},
        {"change_write_20000_held", 3, [&] { return timedWrite(clerk, true); },
         [&] { return timedWrite(clerk, false); }},
    });
    PQfinish(clerk);
    PQfinish(conn);
    return 0;
}
