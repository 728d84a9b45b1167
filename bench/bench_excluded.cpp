// Benchmarks of the excluded parcels and the registration-group configurator
// on the volume register:
//   group_switch  the sub-group whose current holder rows number nearest to
//                 7 700 switched off and on again through the configurator
//                 ("Zastosuj" twice), against the two UPDATEs by hand;
//   rio_open      "Działki wyłączone z zasobu" opened with both lists read,
//                 against their two statements run by hand through libpq.
//   rolvana_bench_excluded  (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "parcels/excluded/DataConfigDlg.h"
#include "parcels/excluded/frmRejestrRIO.h"
#include "platform/ui/CheckListBox.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using bench::exec;

// A clerk's change left open (the volume's holds no rows, a database
// brought to the benchmark may hold some) keeps its rows to its clerk, who
// alone may switch them: the change ends before the measurement, as an
// office ends it before the switch (and as the update run's benchmark
// does), and is open again after it, under a new key holding the same rows.
QString endOpenChange(PGconn *conn)
{
    const QString kz = bench::one(conn, QStringLiteral("select min(kod) from M_ZMIANA where stan in (0, 1) "
                                                       "and kod not in (select kod from IMPORT)"));
    if (!kz.isEmpty())
        exec(conn, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));
    return kz;
}

void reopenChange(PGconn *conn, const QString &kz)
{
    if (kz.isEmpty())
        return;
    exec(conn, "begin");
    const QString nowa = bench::one(conn, QStringLiteral("insert into M_ZMIANA (rodzaj, kdok, opis, kto, stan, data_start) "
                                                         "select rodzaj, kdok, opis, kto, 1, data_start from M_ZMIANA "
                                                         "where kod = %1 returning kod").arg(kz));
    exec(conn, QStringLiteral(
                   "do $$ declare t record; begin "
                   "for t in select s.nazwa, s.kz, s.kz1, s.kz2 from zmiana_tabele_stemplowane() s "
                   "where s.nazwa like 'm\\_%' loop "
                   "execute format('update public.%I set %s where %s', t.nazwa, "
                   "concat_ws(', ', case when t.kz then 'kz = case kz when %1 then %2 else kz end' end, "
                   "case when t.kz1 then 'kz1 = case kz1 when %1 then %2 else kz1 end' end, "
                   "case when t.kz2 then 'kz2 = case kz2 when %1 then %2 else kz2 end' end), "
                   "concat_ws(' or ', case when t.kz then 'kz = %1' end, case when t.kz1 then 'kz1 = %1' end, "
                   "case when t.kz2 then 'kz2 = %1' end)); "
                   "end loop; end $$")
                   .arg(kz, nowa));
    exec(conn, "commit");
}

void groupSwitch(PGconn *conn)
{
    const QString otwarta = endOpenChange(conn);
    const QString grupa = bench::one(conn, QStringLiteral(
        "select grupa from M_PODMIOT where kz is null and grupa between 0 and 153 and grupa_wybor is distinct from 0 "
        "group by grupa order by abs(count(*) - 7700), grupa limit 1"));
    const QString wiersze = bench::one(
        conn, QStringLiteral("select count(*) from M_PODMIOT where kz is null and grupa = %1").arg(grupa));
    TDataConfigDlg dlg;
    dlg.show();
    QApplication::processEvents();
    int pozycja = -1;
    for (size_t i = 0; i < dlg.Grupy().size(); ++i)
        if (dlg.Grupy()[i]->Kod == grupa.toInt())
            pozycja = int(i);
    if (pozycja < 0)
        bench::fail("group_switch", QStringLiteral("sub-group %1 not listed").arg(grupa),
                    [&] { reopenChange(conn, otwarta); });
    const bench::Best best = bench::best(
        {"group_switch", 3,
         [&] {
             return bench::timed([&] {
                 for (bool wlaczona : {false, true}) {
                     dlg.clbGrupy->setChecked(pozycja, wlaczona);
                     dlg.btnZastosuj->click();
                 }
             });
         },
         [&] {
             return bench::timed([&] {
                 for (const char *wybor : {"0", "1"})
                     exec(conn, QStringLiteral("update M_PODMIOT set grupa_wybor = %1 where grupa = %2 and kz is null "
                                               "and grupa_wybor is distinct from %1")
                                    .arg(QLatin1String(wybor), grupa));
             });
         }});
    if (bench::one(conn, QStringLiteral("select count(*) from M_PODMIOT where kz is null and grupa_wybor = 0 "
                                        "and grupa = %1").arg(grupa)) != QLatin1String("0"))
        bench::fail("group_switch", QStringLiteral("sub-group %1 left switched off").arg(grupa),
                    [&] { reopenChange(conn, otwarta); });
    reopenChange(conn, otwarta);
    std::fprintf(stderr, "group_switch: sub-group %s, %s holder rows\n", grupa.toUtf8().constData(),
                 wiersze.toUtf8().constData());
    bench::report("group_switch", best);
}

void rioOpen(PGconn *conn)
{
    int ours = 0, plain = 0;
    QString dzialki, rio;
    const bench::Best best = bench::best(
        {"rio_open", 3,
         [&] {
             QElapsedTimer t;
             t.start();
             TfrmRejestrRIO f;
             f.show();
             QApplication::processEvents();
             ours = f.qrDzialki->recordCount() + f.qrRIO->recordCount();
             const double czas = bench::msSince(t);
             dzialki = bench::literal(f.qrDzialki);
             rio = bench::literal(f.qrRIO);
             return czas;
         },
         [&] { return bench::timed([&] { plain = bench::plainRows(conn, dzialki) + bench::plainRows(conn, rio); }); }});
    if (ours != plain || ours == 0)
        bench::fail("rio_open", QStringLiteral("%1 rows against %2").arg(ours).arg(plain));
    bench::report("rio_open", best);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    groupSwitch(conn);
    rioOpen(conn);
    PQfinish(conn);
    return 0;
}
