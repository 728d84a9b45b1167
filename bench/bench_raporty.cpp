// Reports against the plainest floor: the same statements through libpq and
// the same texts drawn by a bare QPainter on a QPdfWriter.
//   excluded_groups_report: the register with one registration sub-group of
//   about 7 700 current holder rows switched off, the report to PDF.
//   register_printout: 10 000 parcels of the register with every section,
//   the municipality's shares generated and the printout to PDF.
#include "bench/BenchKit.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "parcels/register/repDzialki.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

using namespace platform::db;

namespace {

// The floor: both statements through libpq, then every text of the report
// drawn line after line, a new page when the page is full.
double plainReport(PGconn *conn, const QString &parcels, const QString &holders, const QString &path, int *pages)
{
    QElapsedTimer t;
    t.start();
    PGresult *p = bench::plainExec(conn, parcels);
    PGresult *h = bench::plainExec(conn, holders);
    bench::PdfLines pdf(path);
    auto v = [](PGresult *r, int row, int col) { return QString::fromUtf8(PQgetvalue(r, row, col)); };
    // The holders of each parcel: one run of rows per parcel.
    QHash<QString, std::pair<int, int>> runs;
    for (int row = 0; row < PQntuples(h); ++row) {
        auto &run = runs[v(h, row, 0)];
        if (run.second++ == 0)
            run.first = row;
    }
    for (int i = 0; i < PQntuples(p); ++i) {
        const QString kod = v(p, i, 0);
        const bool ark = v(p, i, 5) == QLatin1String("1");
        pdf.text(236, QString::number(i + 1) + u'.');
        pdf.text(520, TekstDzialkiRaportu(v(p, i, 1), v(p, i, 4), ark, v(p, i, 7), v(p, i, 6)));
        pdf.text(3190, IdDzialkiRaportu(v(p, i, 2), v(p, i, 3), ark, v(p, i, 7), v(p, i, 6)));
        pdf.advance();
        const auto run = runs.value(kod);
        for (int n = 1, hrow = run.first; n <= run.second; ++hrow, ++n) {
            pdf.text(520, QString::number(n) + u'.');
            pdf.text(750, v(h, hrow, 4));
            pdf.text(2480, QStringLiteral("Udział: %1/%2").arg(v(h, hrow, 5), v(h, hrow, 6)));
            pdf.text(3780, QStringLiteral("Grupa rej.: ") + v(h, hrow, 1));
            pdf.advance();
            pdf.text(750, v(h, hrow, 3));
            pdf.advance();
        }
    }
    pdf.end();
    *pages = pdf.pages();
    PQclear(p);
    PQclear(h);
    return bench::msSince(t);
}

// The register printout's floor: the share procedure and every statement
// through libpq with the parameters written in, then the report's texts,
// page by page, drawn one under another.
double plainRegister(PGconn *conn, const QStringList &statements, const std::vector<QStringList> &pages,
                     const QString &path)
{
    QElapsedTimer t;
    t.start();
    std::vector<PGresult *> results;
    for (const QString &s : statements)
        results.push_back(bench::plainExec(conn, s));
    bench::PdfLines pdf(path, QPageLayout::Landscape, 58);
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            pdf.newPage();
        double x = 236, y = 236;
        for (const QString &text : pages[p]) {
            pdf.textAt(x, y, text, 50);
            x += 700;
            if (x > 6500) {
                x = 236;
                y += 70;
            }
        }
    }
    pdf.end();
    for (PGresult *r : results)
        PQclear(r);
    return bench::msSince(t);
}

void registerPrintout(PGconn *conn, Connection &connection, QTemporaryDir &dir)
{
    const int kop = 987654;
    bench::exec(conn, QStringLiteral("delete from T_WYBOR where kop = %1;"
                                     "insert into T_WYBOR (kop, co, obiekt) select %1, 5, kod from "
                                     "M_DZIALKA where kz is null order by kod limit 10000")
                          .arg(kop));
    const QString gmina = bench::one(conn, "select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4");
    const QString shares = QStringLiteral("select T_DZIALKI_UDZIAL_generuj(%1, %2)").arg(gmina).arg(kop);
    const auto raport = [&](TrepDzialki &r) {
        r.Kop = kop;
        r.RodzajWlasciciela = 4;
        r.SposobPozyskania = true;
        for (int s = 0; s < TrepDzialki::LiczbaSekcji; ++s)
            r.UstawSekcje(TrepDzialki::Sekcja(s), true);
    };

    // The floor's statements and texts, as the report runs and lays them out.
    bench::exec(conn, shares);
    QStringList statements{shares};
    std::vector<QStringList> pages;
    {
        TrepDzialki r(&connection);
        raport(r);
        for (platform::db::Query *q : {r.QN, r.Q1D, r.qrTotalWartosc, r.QWN, r.QDA, r.QDOS, r.QDok, r.QGrupy, r.QDUZ,
                                       r.QDuw, r.Qplan, r.QROSZ, r.QPOST, r.QUM, r.QWD, r.QPLAN_WYK, r.QOPR,
                                       r.QPozyskanie, r.qrWartoscKsiegowa, r.qrAdresKoresp}) {
            QString s = q->sql();
            s.replace(QRegularExpression(QStringLiteral(":kop\\b")), QString::number(kop));
            s.replace(QRegularExpression(QStringLiteral(":rodzaj\\b")), QStringLiteral("4"));
            s.replace(QRegularExpression(QStringLiteral(":rok\\b")), QStringLiteral("0"));
            statements << s;
        }
        if (!r.build()) {
            std::fprintf(stderr, "register printout: build failed\n");
            std::exit(1);
        }
        for (int i = 0; i < r.pageCount(); ++i)
            pages.push_back(r.pageTexts(i));
    }

    int oursPages = 0;
    const bench::Best best = bench::best(
        {"register_printout", 3,
         [&] {
             QElapsedTimer t;
             t.start();
             bench::exec(conn, shares);
             TrepDzialki r(&connection);
             raport(r);
             oursPages = bench::printToPdf(r, dir.filePath(QStringLiteral("rejestr.pdf")));
             return bench::msSince(t); // the report is freed untimed
         },
         [&] { return plainRegister(conn, statements, pages, dir.filePath(QStringLiteral("rejestr0.pdf"))); }});
    bench::exec(conn, QStringLiteral("delete from T_WYBOR where kop = %1;"
                                     "delete from T_DZIALKA_UDZIAL where kop = %1")
                          .arg(kop));
    std::fprintf(stderr, "register_printout: %d pages\n", oursPages);
    bench::report("register_printout", best);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    PGconn *conn = bench::plainConnection();
    Connection connection;
    bench::openConnection(connection);

    // The sub-group whose current holder rows come nearest to 7 700, switched
    // off for the run and on again after it; the rows of the volume's open
    // change stay as they are (only its clerk may write them).
    const QString grupa = bench::one(conn, "select grupa from M_PODMIOT where kz is null and grupa is not null"
                                           " group by grupa order by abs(count(*) - 7700), grupa limit 1");
    if (grupa.isEmpty())
        bench::fail("excluded_groups_report", QStringLiteral("no registration sub-group in the register"));
    const QString wiersze = " where p.kz is null and p.grupa = " + grupa +
                            " and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1)"
                            " and z.kod in (p.kz1, p.kz2))";
    bench::exec(conn, "update M_PODMIOT p set grupa_wybor = 0" + wiersze);

    QTemporaryDir dir;
    TfrmRapDzialkiWylaczoneGrupyRej probe(&connection);
    const QString parcels = probe.qrDzialkiWylaczoneGrupyRej->sql();
    const QString holders = probe.qrPodmiotyGrupyRej->sql();
    int oursPages = 0, floorPages = 0;
    const bench::Best best = bench::best(
        {"excluded_groups_report", 3,
         [&] {
             QElapsedTimer t;
             t.start();
             TfrmRapDzialkiWylaczoneGrupyRej r(&connection);
             oursPages = bench::printToPdf(r, dir.filePath(QStringLiteral("ours.pdf")));
             return bench::msSince(t);
         },
         [&] { return plainReport(conn, parcels, holders, dir.filePath(QStringLiteral("floor.pdf")), &floorPages); }});
    bench::exec(conn, "update M_PODMIOT p set grupa_wybor = 1" + wiersze);
    std::fprintf(stderr, "excluded_groups_report: %d pages (floor %d)\n", oursPages, floorPages);
    bench::report("excluded_groups_report", best);
    registerPrintout(conn, connection, dir);
    PQfinish(conn);
    return 0;
}
