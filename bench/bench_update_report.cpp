// The update report against the plainest floor: the same section statements
// through libpq and the same texts drawn by a bare QPainter on a QPdfWriter.
//   update_report: a run prepared on the volume register (about 1 % new,
//   vanished and changed-holder parcels), all four sections, to PDF. The run
//   is abandoned and its rows removed afterwards.
#include "bench/BenchKit.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "update/repImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <vector>

using namespace platform::db;

namespace {

QString withRun(QString sql, int kop)
{
    // Returns the statement with every ":kop" and ":kod" replaced by the run key as literal text,
    // e.g. "where kop = :kop" with kop 42 becomes "where kop = 42"; `sql` is taken by value, so
    // the caller's text stays as it was.
    return sql.replace(QStringLiteral(":kop"), QString::number(kop)).replace(QStringLiteral(":kod"),
                                                                              QString::number(kop));
}

// Only reads a libpq result; it never frees it, so plainReport keeps each PGresult in `all` and
// clears them all at the end.
struct Result {
    PGresult *r;
    QString v(int row, const char *col) const
    {
        // Looks up the column by name on every call, so each text of the report costs a PQfnumber
        // search.
        return QString::fromUtf8(PQgetvalue(r, row, PQfnumber(r, col)));
    }
    bool null(int row, const char *col) const { return PQgetisnull(r, row, PQfnumber(r, col)); }
    int rows() const { return PQntuples(r); }
};

// The floor: every statement through libpq, then every text of the report
// drawn line after line, a new page when the page is full.
double plainReport(PGconn *conn, int kop, const QString &path, int *pages)
{
    // The time covers the statements, the drawing and the closing of the PDF.
    QElapsedTimer t;
    t.start();
    auto run = [&](TrepImport::Sekcja s) { return Result{bench::plainExec(conn, withRun(TrepImport::Sql(s), kop))}; };
    bench::PdfLines pdf(path);
    const auto text = [&](double x, const QString &s) { pdf.text(x, s); };
    const auto advance = [&] { pdf.advance(); };
    // Row 0 of the run's own statement supplies the description under the title.
    Result imp = run(TrepImport::sQIMP);
    text(236, QStringLiteral("ZESTAWIENIE DZIAŁEK I PODMIOTÓW W AKTUALIZACJI BAZY ROLVANY"));
    advance();
    text(236, QStringLiteral("opis aktualizacji: ") + imp.v(0, "opis"));
    advance();
    // The four sections differ in the column names for unit, precinct, precinct number and parcel
    // key. Each also lists its holder statements, paired with the column that links a holder row
    // to a parcel's key.
    struct Section {
        TrepImport::Sekcja parcels;
        const char *unit, *precinct, *precinctNo, *key;
        std::vector<std::pair<TrepImport::Sekcja, const char *>> holders;
    };
    const Section sections[] = {
        {TrepImport::sQDN, "nazwa", "obreb", "no", "kd", {{TrepImport::sQPN, "obiekt"}}},
        {TrepImport::sQDU1, "nazwa_je", "obreb", "nob", "kdm", {{TrepImport::sQPU, "obiekt"}}},
        {TrepImport::sQDPZ, "nazwa", "obreb", "no", "kd", {{TrepImport::sQPZ1, "obiekt"}, {TrepImport::sQPZ2, "dz"}}},
        {TrepImport::sQDP, "nazwa", "obreb", "no", "kd", {{TrepImport::sQrPodmiot, "obiekt"}}},
    };
    std::vector<PGresult *> all{imp.r};
    for (const Section &s : sections) {
        Result p = run(s.parcels);
        all.push_back(p.r);
        std::vector<std::pair<Result, QHash<QString, std::pair<int, int>>>> holders;
        for (const auto &[h, link] : s.holders) {
            Result r = run(h);
            all.push_back(r.r);
            // Maps each link value to (first row, row count). The count is kept whole, but only
            // the row of a value's first appearance is stored, so one parcel's holder rows must
            // lie next to each other in the statement's order. For example, links A, A, B give
            // A:(0,2) and B:(2,1).
            QHash<QString, std::pair<int, int>> runs;
            for (int row = 0; row < r.rows(); ++row) {
                auto &range = runs[r.v(row, link)];
                // The post-increment sees 0 only on a value's first row, and that row becomes the
                // start of its range.
                if (range.second++ == 0)
                    range.first = row;
            }
            holders.emplace_back(r, std::move(runs));
        }
        for (int i = 0; i < p.rows(); ++i) {
            // An "nd_ark" of "1" makes both the parcel text and the id include the sheet.
            const bool ark = p.v(i, "nd_ark") == QLatin1String("1");
            text(236, TekstDzialkiRaportu(p.v(i, s.unit), p.v(i, s.precinct), ark, p.v(i, "arkusz"),
                                          p.v(i, "dzialka")));
            text(3190, IdDzialkiRaportu(p.v(i, "teryt"), p.v(i, s.precinctNo), ark, p.v(i, "arkusz"),
                                        p.v(i, "dzialka")));
            advance();
            for (const auto &[r, runs] : holders) {
                // A parcel with no holders gets the default (0,0), so the loop below draws nothing
                // for it.
                const auto range = runs.value(p.v(i, s.key));
                for (int row = range.first; row < range.first + range.second; ++row) {
                    // The restore section's holder statement names person, kind and address
                    // columns differently from the other sections.
                    const bool restore = s.parcels == TrepImport::sQDP;
                    text(236, r.v(row, restore ? "cnazwaosoby" : "nazwa"));
                    text(2500, r.v(row, restore ? "opis" : "kch_opis"));
                    text(3500, QStringLiteral("udział: ") + UdzialTekst(r.v(row, "ul"), r.v(row, "um")));
                    text(4050, r.v(row, "grupa"));
                    advance();
                    text(236, r.v(row, restore ? "cadresosoby" : "adres"));
                    advance();
                }
            }
        }
    }
    pdf.end();
    *pages = pdf.pages();
    for (PGresult *r : all)
        PQclear(r);
    return bench::msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    PGconn *conn = bench::plainConnection();
    Connection connection;
    bench::openConnection(connection);

    // An open run would mix its rows with the benchmark's, so the program returns 0 without
    // measuring.
    if (bench::number(conn, "select count(*) from IMPORT where stan <> 2") > 0) {
        std::fprintf(stderr, "update_report: an update run is open; not measured\n");
        return 0;
    }
    // Both sides report on this one started run, identified by its key.
    const int kop = int(bench::number(conn, "select IMP_OTWORZ('benchmark')"));
    bench::exec(conn, QStringLiteral("select IMP_START(%1)").arg(kop));

    QTemporaryDir dir;
    int oursPages = 0, floorPages = 0;
    const bench::Best best = bench::best(
        {"update_report", 3,
         [&] {
             QElapsedTimer t;
             t.start();
             TrepImport r(&connection);
             // All four sections are switched on, to match the four sections the floor draws.
             r.DrukujNoweDzialki = r.DrukujDzialkiDoUsuniecia = r.DrukujZmienionePodmioty =
                 r.DrukujDzialkiDoPrzywrocenia = true;
             r.QIMP->setParam(QStringLiteral("kod"), kop);
             oursPages = bench::printToPdf(r, dir.filePath(QStringLiteral("ours.pdf")));
             return bench::msSince(t);
         },
         [&] { return plainReport(conn, kop, dir.filePath(QStringLiteral("floor.pdf")), &floorPages); }});

    // Abandons the run, then deletes its buffer rows and the run row, so the volume database is
    // left as before.
    bench::exec(conn, QStringLiteral("select IMP_PORZUC(%1)").arg(kop));
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        bench::exec(conn, QStringLiteral("delete from %1 where kop = %2").arg(t).arg(kop));
    bench::exec(conn, QStringLiteral("delete from IMPORT where kod = %1").arg(kop));
    // The page counts are only printed, not compared.
    std::fprintf(stderr, "update_report: %d pages (floor %d)\n", oursPages, floorPages);
    bench::report("update_report", best);
    PQfinish(conn);
    return 0;
}
