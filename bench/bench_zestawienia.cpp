// Snapshots and statements on the volume register: saving a snapshot
// (M_ZESTAW_generuj) against the same set-based inserts written by hand, and
// a whole-base difference statement of the precincts (T_ZESTAW_generuj, its
// rows held by the program's dataset) against one hand-written statement
// read through libpq. The saves run in transactions that are rolled back; the
// snapshot the statement compares with is deleted at the end.
// Prints "snapshot_save" and "statement_units" lines.
#include "bench/BenchProgram.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

using platform::db::Connection;

namespace {

using bench::exec;

// Times the stored function's snapshot save inside a transaction that is rolled back, so each
// repeated run starts from the same register and leaves no snapshot behind. Only the select is
// inside the timer; begin and rollback are not.
double zapisFunkcja(PGconn *conn)
{
    exec(conn, "begin");
    QElapsedTimer t;
    t.start();
    exec(conn, "select M_ZESTAW_generuj(localtimestamp::timestamp, 'benchmark')");
    const double ms = bench::msSince(t);
    // The rollback comes after the time is taken, so its cost is not counted.
    exec(conn, "rollback");
    return ms;
}

// The same rows, one insert per table, written out.
double zapisReczny(PGconn *conn)
{
    exec(conn, "begin");
    QElapsedTimer t;
    t.start();
    // The key the insert returns is spliced as text into every following insert as the first
    // column, so each copied row carries this snapshot's key.
    const QString k = bench::one(conn, "insert into M_ZESTAW (data, opis) values (localtimestamp, 'reczny') "
                                       "returning kod");
    exec(conn, "insert into M_SUMY select " + k + ", * from zestaw_sumy(null, null, null)");
    // Each pair is target then source. The loop runs "insert into target select key, * from source
    // where kz is null", so a target's columns must be the key followed by the source's columns in
    // the same order. There are 18 pairs, so 18 inserts.
    const char *const zwykle[][2] = {
        {"A_DZIALKA", "M_DZIALKA"}, {"A_DZ_UZ", "M_DZ_UZ"}, {"A_DOKUMENT_OBIEKT", "M_DOKUMENT_OBIEKT"},
        {"A_DZ_ADR", "M_DZ_ADR"},   {"A_DZ_PLAN", "M_DZ_PLAN"}, {"A_DZ_RGR", "M_DZ_RGR"},
        {"A_DZ_UZB", "M_DZ_UZB"},   {"A_GRUPA", "M_GRUPA"},     {"A_NIE", "M_NIE"},
        {"A_OPR", "M_OPR"},         {"A_OSF", "M_OSF"},         {"A_OSP", "M_OSP"},
        {"A_PLAN", "M_PLAN"},       {"A_PODMIOT", "M_PODMIOT"}, {"A_SPRAWA", "M_SPRAWA"},
        {"A_SPRAWA_OBIEKT", "M_SPRAWA_OBIEKT"}, {"A_UWAGI", "M_UWAGI"}, {"A_WYCENA", "M_WYCENA"}};
    for (const auto &p : zwykle)
        exec(conn, QStringLiteral("insert into %1 select %2, * from %3 where kz is null").arg(p[0], k, p[1]));
    // These two copy every row, with no kz filter.
    exec(conn, "insert into A_SLOWNIK_RGR select " + k + ", * from M_SLOWNIK_RGR");
    exec(conn, "insert into A_STAN select " + k + ", * from M_ZASOB");
    // One row per live parcel and per type-12 dictionary entry whose kodSIT is one of the four
    // listed, taken from dzialka_udzialy. The two greatest() columns clamp wl_gm - wu at zero:
    // with wl_gm 0.5 and wu 0.7 they hold 0.
    exec(conn, "insert into A_DZIALKA_UDZIAL (kop, kd, gmrodzaj, rodzaj, wl, wu, wl_wu, u_in_gm, u_wl_gm, "
                   "u_wl_in, u_wl_wu_gm, u_wu) select " + k +
                   ", d.kod, g.kod, 1, u.wl_gm, u.wu, greatest(u.wl_gm - u.wu, 0), u.in_gm, u.wl_gm, u.wl_in, "
                   "greatest(u.wl_gm - u.wu, 0), u.wu from M_DZIALKA d "
                   "cross join (select kod from M_SLOWNIK where typ = 12 and kodSIT in (3, 4, 36, 37)) g "
                   "cross join lateral dzialka_udzialy(g.kod, d.kod) u where d.kz is null");
    // Keeps only the live document links whose object is a parcel.
    exec(conn, "insert into A_DZ_DOK select " + k +
                   ", kod, obiekt, kdok, podstawa, ewid from M_DOKUMENT_OBIEKT where obiekt_rodzaj = public.rodzaj_dzialka() and kz is null");
    // The join to M_PODMIOT supplies osoba. A link is left out if either the link or its subject
    // has kz set.
    exec(conn, "insert into A_OSOBA_DOK select " + k +
                   ", o.kod, p.osoba, o.obiekt, o.kdok, o.podstawa, o.ewid from M_DOKUMENT_OBIEKT o "
                   "join M_PODMIOT p on p.kod = o.obiekt where o.obiekt_rodzaj = public.rodzaj_podmiot() and o.kz is null and p.kz is null");
    // The timer stops before the rollback, matching zapisFunkcja.
    const double ms = bench::msSince(t);
    exec(conn, "rollback");
    return ms;
}

// The precincts' difference written as one statement.
QString zestawienieReczne(const QString &kodz)
{
    // b sums the area and value of live parcels per ko, and s takes the snapshot's rodzaj-0 sums.
    // The full join keeps a precinct found on only one side, and coalesce makes the missing side
    // 0. Each side is rounded before subtracting (area to 4 places, value to 2), so b.pow 1.23456
    // with no s row gives 1.2346 and a difference of 1.2346. M_OBREBY is joined on coalesce(b.ko,
    // s.ko) because either side may be null.
    return "select ltrim(je.teryt), je.nazwa, case o.wyr when 'M' then o.numer else o.nazwa end,"
           " round(coalesce(b.pow, 0), 4), round(coalesce(b.wart, 0), 2),"
           " round(coalesce(b.pow, 0), 4) - round(coalesce(s.pow, 0), 4),"
           " round(coalesce(b.wart, 0), 2) - round(coalesce(s.wart, 0), 2)"
           " from (select ko, sum(pow) as pow, sum(coalesce(wartosc, 0)) as wart from M_DZIALKA"
           "       where kz is null group by ko) b"
           " full join (select ko, pow, wart from M_SUMY where zestawienie = " + kodz + " and rodzaj = 0) s"
           "   on s.ko = b.ko"
           " join M_OBREBY o on o.kod = coalesce(b.ko, s.ko) join M_JE je on je.kod = o.kje"
           " order by je.nazwa, o.numer";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PGconn *conn = bench::plainConnection();
    bench::measure({"snapshot_save", 3, [&] { return zapisFunkcja(conn); }, [&] { return zapisReczny(conn); }});

    Connection connection;
    bench::openConnection(connection);
    // This snapshot is committed, unlike the timed saves, because the program's Connection is a
    // separate session and sees only committed rows. It is deleted at the end.
    const QString kodz = bench::one(conn, "select M_ZESTAW_generuj(localtimestamp::timestamp, 'benchmark')");
    const QString kop = bench::one(conn, "select M_nowy_kod(2)");
    // Every precinct goes into T_WYBOR under a fresh kop, with co 8. The procedure receives that
    // kop as @kop.
    exec(conn, "insert into T_WYBOR (obiekt, co, kop) select kod, 8, " + kop + " from M_OBREBY");
    int wiersze = 0, wierszeRecznie = 0;
    const bench::Best best = bench::best(
        {"statement_units", 5,
         [&] {
             QElapsedTimer t;
             t.start();
             // rodzaj 0 matches the hand-written statement's "rodzaj = 0", so both sides compare
             // the same sums. The timer covers building the call, opening it and counting its
             // rows.
             const auto sp = bench::storedProc(connection, "T_ZESTAW_generuj",
                                               {{"@kodz", kodz.toInt()}, {"@rodzaj", 0}, {"@roznicowy", true},
                                                {"@kop", kop.toInt()}});
             sp->openProc();
             wiersze = sp->recordCount();
             return bench::msSince(t);
         },
         [&] { return bench::timed([&] { wierszeRecznie = bench::plainRows(conn, zestawienieReczne(kodz)); }); }});
    // Cleanup runs in this order: the selection rows first, then the snapshot through
    // M_ZESTAW_usun.
    exec(conn, "delete from T_WYBOR where kop = " + kop);
    exec(conn, "select M_ZESTAW_usun(" + kodz + ")");
    // Both row counts go to stderr so the two sides can be compared.
    std::fprintf(stderr, "statement_units: %d rows (floor %d)\n", wiersze, wierszeRecznie);
    bench::report("statement_units", best);
    PQfinish(conn);
    return 0;
}
