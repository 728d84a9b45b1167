// Benchmark of the parcel editor's related lists on the volume register:
//   next_parcel_all_lists  the move to the next parcel with every related
//                          list open (documents, usage groups, addresses,
//                          land uses, plan contours, use plan, limited rights,
//                          valuations, holders, utilities, remarks, contracts,
//                          claims, proceedings) and the
//                          window painted, against the same statements run
//                          by hand through libpq.
//   rolvana_bench_relacje      (PG* of the environment: the volume database)
// With RELACJE_LOG set, one move runs with the editor's statements logged by
// the server (log_statement), to see what a move sends.
#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "bench/BenchProgram.h"
#include "fees/ModulOplat.h"
#include "parcels/ListaObiektu.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "persons/ModulOsob.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlExecutor.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

using bench::literal;
using bench::one;
using bench::plainRows;
using platform::db::Query;

namespace {

// A move takes some 15 ms: enough runs for the best of each to stand out of
// the noise of a shared machine.
const int runs = 40;

} // namespace

// Two parcels are built in the volume register, the parcel editor is opened on them, and the timed
// runs move back and forth between the two with every related list open. The runs are checked
// against what those lists show, and the parcels are removed again.
int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());

    // Two neighbouring parcels of the list, each with rows in every related
    // list and five holders; removed at the end.
    const QString precinct = one(conn, "select min(kod) from M_OBREBY");
    // The parcels' unit is bound to %2 of the inserts below, so each parcel's plan row
    // (M_PLAN.kje) belongs to the same unit as the precinct.
    const QString unit = one(conn, "select kje from M_OBREBY where kod = " + precinct);
    // What an interrupted run left behind goes first: its parcels are those
    // of the land-register keys this benchmark gives them.
    const QString left = one(conn, "select coalesce(string_agg(kod::text, ','), '') from M_DZIALKA "
                                   "where kodSIT in (99000001, 99000002)");
    // Removes the parcels of the list `both` with every row this benchmark
    // gives them, and the rows it marks "BENCH" or "B<parcel>".
    const auto cleanUpParcels = [&](const QString &both) {
        // Child rows go before the rows they point to, and M_DZIALKA goes last. Rows matched by
        // the "BENCH" and "B" prefixes are deleted whatever parcel they belong to.
        bench::exec(conn, QStringLiteral(R"SQL(
delete from M_RATY where kodd in (%1); delete from M_PODMIOT where obiekt in (%1) and rodzaj_obiekt = public.rodzaj_dzialka();
delete from M_DOKUMENT_OBIEKT where obiekt in (%1) and obiekt_rodzaj = public.rodzaj_dzialka();
delete from M_DOKUMENT where sygnatura like 'BENCH %';
delete from M_DZ_RGR where kd in (%1); delete from M_DZ_ADR where kd in (%1);
delete from M_ADRES where nrd like 'B%'; delete from M_DZ_UZ where kd in (%1);
delete from M_DZ_PLAN where kd in (%1); delete from M_PLAN where symbol like 'B%';
delete from M_OPR where obiekt in (%1); delete from M_WYCENA where obiekt in (%1) and rodzaj_obiekt = public.rodzaj_dzialka();
delete from M_DZ_UZB where kd in (%1); delete from M_UWAGI where obiekt in (%1);
delete from M_DZ_PLAN_WYK where kdSIT in (99000001, 99000002);
delete from M_SPRAWA_OBIEKT where obiekt in (%1) and obiekt_rodzaj = public.rodzaj_dzialka();
delete from M_SPRAWA where opis like 'BENCH %';
delete from M_UMOWA_OBIEKT where obiekt in (%1) and obiekt_rodzaj = public.rodzaj_dzialka();
delete from M_UMOWA where sygnatura like 'BENCH %';
delete from S_DZIALKA where kod in (%1); delete from M_DZIALKA where kod in (%1);
)SQL").arg(both));
    };
    // string_agg over no rows gives the coalesced empty string, and an empty list would make every
    // "in ()" above invalid SQL, so leftovers are cleaned only when some were found.
    if (!left.isEmpty())
        cleanUpParcels(left);

    QStringList parcels;
    // The n2 values 1 and 2 give numbers 32000/1 and 32000/2 and kodSIT 99000001 and 99000002, the
    // keys the leftover lookup above searches for.
    for (int n2 : {1, 2}) {
        const QString kod = one(conn, "insert into M_DZIALKA (ko, n1, n2, numer, pow, dokl, wartosc, kodSIT) values ("
                                          + precinct + ", 32000, " + QString::number(n2) + ", '32000/"
                                          + QString::number(n2) + "', 0.5, 4, 100000, 99000000 + "
                                          + QString::number(n2) + ") returning kod");
        parcels << kod;
        // %1 is the new parcel and %2 the unit. The five holders are the first five M_OSF rows;
        // (rn % 2) gives raty 1 to rows 1, 3 and 5, so three holders get instalments. Each pass
        // adds three more BENCH documents and links only those not linked yet, so each parcel gets
        // its own three.
        bench::exec(conn, QStringLiteral(R"SQL(
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana, raty, oplata)
select %1, 1, o.kod, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0),
       (select min(kod) from M_SLOWNIK where typ = 6), 1, 5, 1, 1, (o.rn % 2)::smallint, 300
  from (select kod, row_number() over (order by kod) rn from M_OSF order by kod limit 5) o;
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
select osoba, obiekt, kod, 100, extract(year from now())::int, extract(year from now())::int
  from M_PODMIOT where obiekt = %1 and raty = 1;
insert into M_DOKUMENT (sygnatura, data_dok) select 'BENCH ' || g, now() from generate_series(1, 3) g;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj)
select kod, %1, 1 from M_DOKUMENT where sygnatura like 'BENCH %' and kod not in (select kdok from M_DOKUMENT_OBIEKT);
insert into M_DZ_RGR (kd, krgr, pow) select %1, null, 0.1 from generate_series(1, 2);
insert into M_ADRES (ku, nrd, kod_p) select min(kod), 'B%1', '00-001' from M_ULICA;
insert into M_DZ_ADR (kd, ka) select %1, kod from M_ADRES where nrd = 'B%1';
insert into M_DZ_UZ (kd, ku, pow) select %1, kod, 0.1 from M_UZYTKI limit 3;
insert into M_PLAN (kje, symbol, ustalenia, zalecenia) values (%2, 'B%1', 'u', 'z');
insert into M_DZ_PLAN (kp, kd) select kod, %1 from M_PLAN where symbol = 'B%1';
insert into M_OPR (kpr, rodzaj_obiekt, obiekt, opis) values (null, 1, %1, 'a'), (null, 1, %1, 'b');
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) values
  (1, %1, 1, now(), 100000), (1, %1, 0, now(), 90000), (1, %1, 3, now(), 80000);
insert into M_DZ_UZB (kd, kuz, opis) values (%1, null, 'a'), (%1, null, 'b');
insert into M_UWAGI (rodzaj, obiekt, tresc) values (10, %1, 'a'), (0, %1, 'b');
insert into M_DZ_PLAN_WYK (kdSIT, rok, opis) select kodSIT, 2020, 'a' from M_DZIALKA where kod = %1;
insert into M_SPRAWA (typ, rodzaj, opis, kz1)
select t, coalesce((select min(kod) from M_SLOWNIK where typ = 23 + t), 0), 'BENCH %1', 1
  from (values (1), (1), (2)) v(t);
insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj, kz1) select kod, %1, 1, 1 from M_SPRAWA where opis = 'BENCH %1';
insert into M_UMOWA (rodzaj, sposob, sygnatura, data, data_koniec, opis)
select (select min(kod) from M_SLOWNIK where typ = 26), (select min(kod) from M_SLOWNIK where typ = 27),
       'BENCH %1', now(), now() + interval '3 years', 'b' from generate_series(1, 2);
insert into M_UMOWA_OBIEKT (kum, obiekt, obiekt_rodzaj, kz1) select kod, %1, 1, 1 from M_UMOWA where sygnatura = 'BENCH %1';
)SQL").arg(kod, unit));
    }
    // For example "101,102", written straight into the "in (%1)" lists of the cleanup.
    const QString both = parcels.join(u',');
    const auto cleanUp = [&] { cleanUpParcels(both); };

    // Owned here and deleted explicitly, either after the logged move or at the end.
    auto *f = new TfmED_dzialka;
    // The filter is answered in code, not in a dialog: only current parcels, sorted by precinct
    // and number, so 32000/1 and 32000/2 sort next to each other.
    f->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
        filtr.Warunek = QStringLiteral("d.kz is null");
        filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.n2, d.kod");
        FiltrDzialekZamkniety = true;
        return 1;
    };
    // The window is shown and sized so the moves below also lay out and paint the lists.
    // processEvents lets it finish opening.
    f->resize(1400, 1000);
    f->show();
    QApplication::processEvents();
    // cleanUp is handed to bench::fail along with each message.
    const auto fail = [&](const char *what) {
        bench::fail("next_parcel_all_lists", QString::fromLatin1(what), cleanUp);
    };
    if (!f->QD->isActive() || !f->Podmioty || !f->Dokumenty || !f->Umowy || !f->Roszczenia
        || !f->Postepowania || !f->RelacjeWlaczone)
        fail("the editor did not open its lists");
    // Landing on the first parcel and stepping once must reach the second. Otherwise the timed
    // moves would leave the pair and read lists without the benchmark's rows.
    if (!f->QD->locate(QStringLiteral("kod"), {parcels[0].toInt()}))
        fail("the parcel is not listed");
    f->QD->next();
    if (f->QD->value("kod").toString() != parcels[1])
        fail("the two parcels are not neighbours");
    QApplication::processEvents();

    // log_statement is set on the editor's own connection, dmRolvana->ADO, and reset after one
    // move. Only that move's statements reach the server log; the program then ends without
    // timing.
    if (qEnvironmentVariableIsSet("RELACJE_LOG")) {
        platform::db::Command c(dmRolvana->ADO);
        c.setCommandText(QStringLiteral("set log_statement = 'all'"));
        c.execute();
        f->QD->prior();
        QApplication::processEvents();
        c.setCommandText(QStringLiteral("set log_statement = 'none'"));
        c.execute();
        delete f;
        cleanUp();
        return 0;
    }

    // The cursor sits on the second parcel, so the first run moves back to the first. Every later
    // run swaps back, so each move lands on a parcel with full lists.
    bool forward = false;
    const bench::Best best = bench::best({"next_parcel_all_lists", runs,
        [&] {
            return bench::timed([&] {
                if (forward)
                    f->QD->next();
                else
                    f->QD->prior();
                forward = !forward;
                // Processing events inside the timing counts the repaint of the window and its
                // lists as part of the move.
                QApplication::processEvents();
            });
        },
        [&] {
            // What the move reads, for the parcel it reached, as literals.
            QStringList lists;
            // The statements are taken, as literals, for the parcel the last move reached. They
            // are built before the timer starts, so only running them is timed.
            for (const Query *q :
                 {f->PlanWykorzystania->QPLAN, f->QUZ, f->QUW, f->Dokumenty->Lista(), f->PlanDzialki->QPLAN_DZ,
                  f->GrupyRodzajowe->QD_RGR, f->OgraniczonePrawa->QOPR, f->Adresy->QA, f->Wyceny->QW,
                  f->Wyceny->QW_DOK, f->Uzbrojenie->QUZ, f->Uwagi->QM, f->QWK, f->Umowy->Lista(),
                  f->Roszczenia->Lista(), f->Postepowania->Lista()})
                lists << literal(q);
            // The land register's area and divisions, where it has them.
            for (const Query *q : {f->QDG, f->qrScaleniaPodzialy})
                if (q && q->isActive())
                    lists << literal(q);
            // The holders are read apart from the other lists because their rows decide the
            // statements that follow.
            const QString holders = literal(f->Podmioty->QP);
            QElapsedTimer t;
            t.start();
            for (const QString &sql : lists)
                plainRows(conn, sql);
            // The holders with their descriptions, the remarks of the first;
            // their last instalment years.
            QStringList then, withInstalments;
            // The first holder adds one remarks statement (rodzaj 236), covering the person and
            // the members of its group. Each holder with raty "1" adds its kod; with the rows
            // built above that is three keys.
            plainRows(conn, holders, [&](PGresult *r, int i) {
                const QString o = QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "osoba")));
                if (i == 0)
                    then << "select left(string_agg(tresc, E'\\r\\n' order by kod), 8000) as tresc from M_uwagi "
                            "where rodzaj = 236 and (obiekt = " + o + " or obiekt in (select g.osoba from M_GRUPA g "
                            "where g.kgr = " + o + "))";
                if (QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "raty"))) == u"1")
                    withInstalments << QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "kod")));
            });
            for (const QString &sql : then)
                plainRows(conn, sql);
            // The left join on true always yields exactly one row. With no holder on instalments
            // the array is '{}', which matches nothing, and m's columns come back null.
            plainRows(conn, "select extract(year from GetDate())::integer as rok, m.kodp, m.rata_za_rok from "
                            "(select 1) j left join (select kodp, max(rata_za_rok) as rata_za_rok from M_RATY "
                            "where kodp = any('{" + withInstalments.join(',') + "}'::integer[]) group by kodp) m on true");
            return bench::msSince(t);
        }});
    // Every list holds the parcel's rows.
    const QString expected = QStringLiteral("DOK:3|R.UŻ.:2|ADR:1|OPR:2|WYC:2|PLAN:1|OSÓB:5");
    // Panels 1 to 7 give the list counts; the action captions give the rest.
    QStringList panels;
    for (int i = 1; i <= 7; ++i)
        panels << f->Panele[size_t(i)]->text();
    const QString captions = QStringList{f->ActionUzbrojenie->text(), f->ActionUmowy->text(),
                                         f->ActionRoszczenia->text(), f->ActionPostepowania->text()}
                                 .join(u'|');
    // Both parcels carry the same rows, so this holds whichever of the two the last move reached.
    // A mismatch reports what was shown and cleans up.
    if (panels.join(u'|') != expected || captions != u"Uzbrojenie:2|Umowy:2|Roszczenia:2|Postępowania:1")
        bench::fail("next_parcel_all_lists", panels.join(u'|') + u' ' + captions, cleanUp);
    bench::report("next_parcel_all_lists", best);

    // The editor is closed before its parcels are deleted.
    delete f;
    cleanUp();
    PQfinish(conn);
    return 0;
}
