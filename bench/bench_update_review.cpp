// The review of an update run on the volume register, as the clerk opens it:
//   review_open_100k  the run prepared by Start (every second parcel of the
//                     register with another area: over 100 000 changed
//                     parcels at 200 000), "Raporty" of the main menu
//                     clicked, the window shown with its counts, then each
//                     page shown with its first list; against the same
//                     statements, each once, run through libpq and their
//                     rows read. The time to the first page is said on stderr.
// Start and the giving up of the run are untimed and the same for both; the
// run's rows are removed afterwards, so the volume database stays as it was.
//   rolvana_bench_update_review  (PG* of the environment: the volume database)
#include "app/fmMenuG.h"
#include "bench/BenchProgram.h"
#include "tests/support/WhenModal.h"
#include "update/ModulAktualizacji.h"
#include "update/fmImport.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bench::exec;
using bench::msSince;

// What one opening of the review showed: the time to the first page, the
// whole time, the rows of the main lists and the statements of every list
// with the parameters they were last opened with.
struct Przeglad {
    double otwarcie = 0;
    double calosc = 0;
    int wiersze = 0;
    QStringList instrukcje;
};

Przeglad przegladZMenu()
{
    Przeglad p;
    bool byl = false;
    QElapsedTimer t;
    testsupport::whenModal<TfmImport>([&](TfmImport *f) {
        byl = true;
        QApplication::processEvents(); // the first page painted
        p.otwarcie = msSince(t);
        // The main lists' rows are counted as each page shows them: a later
        // page closes the lists it does not show.
        for (QWidget *strona : {f->tsOsoby, f->tsDzialki, f->tsPodmioty, f->tsStatystyka}) {
            f->pageImport->setCurrentWidget(strona);
            QApplication::processEvents();
            if (strona == f->tsOsoby)
                p.wiersze += f->QFZ.q->recordCount();
            else if (strona == f->tsDzialki)
                p.wiersze += f->QDN->recordCount() + f->QDU.q->recordCount() + f->QDZ->recordCount()
                             + f->qrDzialkiDoPrzywrocenia->recordCount();
            else if (strona == f->tsPodmioty)
                p.wiersze += f->QDPZ->recordCount();
        }
        p.calosc = msSince(t);
        for (platform::db::Query *q : {f->qrDzialkiDoPrzywrocenia, f->QFZ.q, f->VF, f->QDN, f->QDU.q, f->QPU.q,
                                       f->QDZ, f->QDPZ, f->QPN.q, f->QPZ1.q, f->QPZ2.q})
            p.instrukcje << bench::literal(q);
        f->reject();
    });
    t.start();
    OtwieraczAkcjiMenu(QStringLiteral("aktRaporty"))();
    if (!byl)
        bench::fail("review_open_100k", QStringLiteral("the review did not open"));
    return p;
}

// The floor: the open run, its state and counts, and every list's statement,
// each once, their rows read.
int recznie(PGconn *conn, int kop, const QStringList &instrukcje)
{
    bench::plainRows(conn, "select kod, stan, data_start, data_koniec, kto, opis from IMPORT where stan <> 2"
                           " order by kod limit 1");
    bench::plainRows(conn, QStringLiteral("select stan from IMPORT where kod = %1").arg(kop));
    bench::plainRows(conn, QStringLiteral("select * from IMP_LICZNIKI(%1)").arg(kop));
    int wiersze = 0;
    for (int i = 0; i < instrukcje.size(); ++i) {
        const int n = bench::plainRows(conn, instrukcje[i]);
        // As counted on our side: the restore list, QFZ, QDN, QDU, QDZ and QDPZ.
        if (i == 0 || i == 1 || i == 3 || i == 4 || i == 6 || i == 7)
            wiersze += n;
    }
    return wiersze;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    ZarejestrujModulAktualizacji();

    if (bench::one(conn, "select count(*) from IMPORT where stan <> 2") != QLatin1String("0")) {
        std::fprintf(stderr, "review_open_100k: an update run is open; not measured\n");
        return 0;
    }
    const int kop = bench::one(conn, "select IMP_OTWORZ('benchmark')").toInt();
    exec(conn, QStringLiteral("select IMP_START(%1)").arg(kop));
    const QString zmienione = bench::one(
        conn, QStringLiteral("select zmien_dz from IMP_LICZNIKI(%1)").arg(kop));

    Przeglad najlepszy;
    najlepszy.calosc = najlepszy.otwarcie = 1e300;
    int wierszeRecznie = 0, wiersze = 0;
    QStringList instrukcje;
    const bench::Best best = bench::best(
        {"review_open_100k", 3,
         [&] {
             const Przeglad p = przegladZMenu();
             najlepszy.otwarcie = std::min(najlepszy.otwarcie, p.otwarcie);
             instrukcje = p.instrukcje;
             wiersze = p.wiersze;
             return p.calosc;
         },
         [&] { return bench::timed([&] { wierszeRecznie = recznie(conn, kop, instrukcje); }); }});

    exec(conn, QStringLiteral("select IMP_PORZUC(%1)").arg(kop));
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        exec(conn, QStringLiteral("delete from %1 where kop = %2").arg(QLatin1String(t)).arg(kop));
    exec(conn, QStringLiteral("delete from IMPORT where kod = %1").arg(kop));

    if (wiersze != wierszeRecznie || wiersze == 0)
        bench::fail("review_open_100k", QStringLiteral("%1 rows against %2").arg(wiersze).arg(wierszeRecznie));
    std::fprintf(stderr, "review_open_100k: %s changed parcels, %d rows of the main lists, first page after %.1f ms\n",
                 zmienione.toUtf8().constData(), wiersze, najlepszy.otwarcie);
    bench::report("review_open_100k", best);
    PQfinish(conn);
    return 0;
}
