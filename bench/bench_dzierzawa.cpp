// Benchmark of the lease dialog on the volume register:
//   lease_dialog_open  the dialog opened for a lessee's holder row (its lists,
//                      the leases, the rate and amounts of the first) and a
//                      move through each of its leases with the amounts
//                      shown, against the same statements run by hand
//                      through libpq.
//   rolvana_bench_dzierzawa    (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "fees/leases/frmDzierzawa.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

using bench::one;
using bench::plainExec;
using bench::plainRows;

namespace {

const int runs = 30;
// The holder row gets this many leases in all for the move.
const int leases = 5;

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    Uprawnienia = PRAWA_WSZYSTKIE;

    // A lessee's holder row of the volume with a computed lease, and more
    // leases of its own copied from it; removed at the end.
    const QString kodp = one(conn, "select min(h.kod) from M_PODMIOT h join M_DZIERZAWA l on l.kod = h.oplata_dzierzawna"
                                   " where h.kz is null and l.wyliczana = 1");
    if (kodp.isEmpty())
        bench::fail("lease_dialog_open", QStringLiteral("no lease in the volume database"));
    const QString obiekt = one(conn, "select obiekt from M_PODMIOT where kod = " + kodp);
    const QString osoba = one(conn, "select osoba from M_PODMIOT where kod = " + kodp);
    bench::exec(conn, QStringLiteral(
        "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat, okres_dzierzawy,"
        " powierzchnia, oplata, oplata_od, wyliczana, status, uwagi)"
        " select kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat, okres_dzierzawy + g, powierzchnia,"
        " oplata, oplata_od + make_interval(years => g), wyliczana, status, 'BENCH'"
        " from M_DZIERZAWA, generate_series(1, %1) g where kodp = %2 and uwagi is null").arg(leases - 1).arg(kodp));
    const auto cleanUp = [&] { bench::exec(conn, "delete from M_DZIERZAWA where uwagi = 'BENCH' and kodp = " + kodp); };

    DzierzawaKodDzialki = obiekt.toInt();
    DzierzawaKodOsoby = osoba.toInt();
    DzierzawaOplataWUNaliczona = false;
    int shown = 0;
    QString bruttoFirst;
    const bench::Best best = bench::best({"lease_dialog_open", runs,
        [&] {
            QElapsedTimer t;
            t.start();
            auto *d = new TfrmDzierzawa;
            d->Kodp = kodp.toInt();
            d->show();
            QApplication::processEvents();
            bruttoFirst = d->edtOplataBrutto->text();
            shown = 1;
            for (d->qrDzierzawy->next(); !d->qrDzierzawy->eof(); d->qrDzierzawy->next()) {
                QApplication::processEvents();
                if (!d->edtOplataBrutto->text().isEmpty())
                    ++shown;
            }
            delete d;
            return bench::msSince(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            // Opening: units, rate years, VAT list, the activities of the
            // leases, the holder's lease, the zones and the leases.
            plainRows(conn, "select kod, opis, skrot from M_slownik where typ = 31 order by kod");
            plainRows(conn, "select distinct st.rok from M_StawkiCD st inner join M_slownik sl on st.kod_strefy = sl.kod"
                            " where sl.typ = 29 order by st.rok");
            plainRows(conn, "select kod, procent, opis from M_Slownik where typ = 22 union all select null, null, '(brak)'"
                            " order by kod nulls first");
            plainRows(conn, "select distinct st.kod_przedmiotu, sl.opis as dzialalnosc from M_DZIERZAWA d join M_StawkiCD st"
                            " on st.kod = d.kod_stawki left join M_slownik sl on sl.typ = 30 and sl.kod = st.kod_przedmiotu"
                            " where d.kod_dzialka = " + obiekt + " and d.kod_osoba = " + osoba + " and d.kodp = " + kodp +
                            " order by sl.opis");
            plainRows(conn, "select oplata_dzierzawna from M_PODMIOT where kod = " + kodp);
            plainRows(conn, "select distinct st.kod_strefy, sl.opis from M_StawkiCD st inner join M_slownik sl"
                            " on st.kod_strefy = sl.kod where sl.typ = 29 order by sl.opis");
            PGresult *r = plainExec(conn,
                "select M_DZIERZAWA.*, md5(M_DZIERZAWA::text) as wersja, M_Slownik.procent,"
                " coalesce(M_DZIERZAWA.wyliczana, 1) wyliczana_, case st.rodzaj_okresu when 1 then 0 when 2 then 1"
                " when 3 then 2 when 4 then 3 end rodzaj_okresu_czd, st.kod_strefy, st.kod_przedmiotu, st.rok as rok_stawki"
                " from M_DZIERZAWA left outer join M_slownik on M_slownik.typ = 22 and M_slownik.kod = M_dzierzawa.kod_stawki_vat"
                " left outer join M_StawkiCD st on st.kod = M_DZIERZAWA.kod_stawki where kod_dzialka = " + obiekt +
                " and kod_osoba = " + osoba + " and kodp = " + kodp + " and (st.kod_przedmiotu = 0 or 0 = 0)"
                " order by M_DZIERZAWA.kod");
            // Each lease shown: the activities of its zone, its rate and the
            // holder row's gross rent of its year.
            for (int i = 0; i < PQntuples(r); ++i) {
                const QString strefa = QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "kod_strefy")));
                const QString przedmiot = QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "kod_przedmiotu")));
                const QString rok = QString::fromUtf8(PQgetvalue(r, i, PQfnumber(r, "rok_stawki")));
                plainRows(conn, "select distinct st.kod_przedmiotu, sl.opis from M_StawkiCD st inner join M_slownik sl"
                                " on st.kod_przedmiotu = sl.kod where sl.typ = 30 and st.kod_strefy = " + strefa +
                                " order by sl.opis");
                plainRows(conn, "select st.kod, st.wartosc, st.rodzaj_okresu okres, st.kod_jednostki, (select skrot from"
                                " M_Slownik where kod = st.kod_jednostki and typ = 31) skrot from M_StawkiCD st where"
                                " st.kod_strefy = " + strefa + " and st.kod_przedmiotu = " + przedmiot + " and st.rok = " + rok);
                plainRows(conn, "select dr.oplata_od::date as oplata_od, dr.okres_dzierzawy, dr.oplata as netto,"
                                " coalesce(st.rodzaj_okresu, dr.rodzaj_okresu) as rodzaj_okresu, s.procent as vat_procent,"
                                " coalesce(dr.wyliczana, 1) as wyliczana from M_DZIERZAWA dr left join M_StawkiCD st on"
                                " st.kod = dr.kod_stawki left join M_Slownik s on dr.kod_stawki_vat = s.kod and s.typ = 22"
                                " where dr.kodp = " + kodp + " and dr.oplata_od is not null order by dr.kod");
            }
            PQclear(r);
            return bench::msSince(t);
        }});
    if (shown != leases || bruttoFirst.isEmpty())
        bench::fail("lease_dialog_open", QStringLiteral("%1 of %2 leases shown their amounts").arg(shown).arg(leases),
                    cleanUp);
    bench::report("lease_dialog_open", best);
    cleanUp();
    PQfinish(conn);
    return 0;
}
