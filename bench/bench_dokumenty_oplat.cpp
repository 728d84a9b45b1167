// Benchmark of the fee-document generator on the volume register:
//   fee_documents_5000  one RTF document per person for 5 000 fee-paying
//                       persons (the run of "Generuj dokumenty": one
//                       transaction, numbered documents under temporary names
//                       renamed after the commit), against the same fee data
//                       read by hand through libpq and the document library
//                       alone writing as many documents from the same
//                       templates, with as many bookmarks, table cells and
//                       justifications.
//   rolvana_bench_dokumenty   (PG* of the environment: the volume database)
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "bench/BenchProgram.h"
#include "fees/documents/dmDrukOplata.h"
#include "fees/documents/GeneracjaDokumentow.h"
#include "rtf/RtfDataRec.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstring>
#include <dlfcn.h>
#include <vector>

using bench::literal;
using bench::one;
using bench::plainExec;

namespace {

// Number of timed runs handed to bench::best for the generator and for the hand-made floor alike.
const int runs = 2;
const int persons = 5000;
const QString kSzablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");

// Copies a UTF-8 name into a fixed 128-byte field of the library's records: at most 127 bytes,
// then a terminating zero, so a longer name is cut short instead of running past the field.
void name(char (&to)[128], const QByteArray &from)
{
    std::strncpy(to, from.constData(), sizeof to - 1);
    to[sizeof to - 1] = 0;
}

// One document through the library: the template, n bookmarks with the row's
// values in turn, an optional table of the rows and an optional component.
class PlainDocument {
public:
    // The output goes to dir/file, and the template and the optional component are both looked up
    // in kSzablony; with an empty component, ContentFiles and ContentFileCount keep the zeros of
    // rec_'s value-initialisation.
    PlainDocument(const QString &dir, const QString &file, const QString &templ, const QString &component)
    {
        name(rec_.Output.FileName, file.toUtf8());
        name(rec_.Output.Dir, dir.toUtf8());
        name(rec_.Template.FileName, templ.toUtf8());
        name(rec_.Template.Dir, kSzablony.toUtf8());
        if (!component.isEmpty()) {
            name(content_.FileName, component.toUtf8());
            name(content_.Dir, kSzablony.toUtf8());
            rec_.ContentFiles = &content_;
            rec_.ContentFileCount = 1;
        }
    }
    // Bookmarks are named bkmk00 to bkmk(n-1), and their values cycle through the row's columns;
    // for example, 48 bookmarks over a 20-column result reuse columns 0 to 7 for bkmk40 to bkmk47.
    // The values point into r, so r must stay alive until write has run.
    void bookmarks(int n, PGresult *r, int row)
    {
        marks_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            marks_[size_t(i)].Value = PQgetvalue(r, row, i % PQnfields(r));
            std::snprintf(marks_[size_t(i)].Name, sizeof marks_[size_t(i)].Name, "bkmk%02d", i);
        }
        rec_.Bookmarks = marks_.data();
        rec_.BookmarkCount = n;
    }
    void table(PGresult *r)
    {
        // One header row is added to the result's rows. Cells are stored column by column at c *
        // rows + i, and the first cell of each column keeps "Nagłówek". With 3 result rows, rows
        // is 4, and column 1 fills cells 4 to 7: cell 4 is the header and cells 5 to 7 hold result
        // rows 0 to 2.
        const int rows = PQntuples(r) + 1;
        cells_.assign(size_t(12 * rows), "Nagłówek");
        for (int c = 0; c < 12; ++c)
            for (int i = 0; i < rows - 1; ++i)
                cells_[size_t(c * rows + i + 1)] = PQgetvalue(r, i, c % PQnfields(r));
        widths_.assign(12, 10);
        table_.ColCount = 12;
        table_.RowCount = rows;
        table_.Cells = cells_.data();
        table_.CellCount = int32_t(cells_.size());
        table_.ColWidths = widths_.data();
        table_.ColWidthCount = 12;
        name(table_.BookmarkName, "bkmk10_tabela_dzialki");
        rec_.Tables = &table_;
        rec_.TableCount = 1;
    }
    // Hands the assembled record to the library's entry point; the caller compares the result with
    // kxRtfOk.
    int write(TKxRtfMakeRtfDocument make) const { return make(nullptr, &rec_); }

private:
    // rec_ holds pointers into content_, marks_, cells_, widths_ and table_ of this same object,
    // so a copy of a PlainDocument would still point at the original's storage.
    TRtfDataRec rec_{};
    TRtfFileNameRec content_{};
    std::vector<TRtfBookmarkRec> marks_;
    std::vector<const char *> cells_;
    std::vector<int32_t> widths_;
    TRtfTableRec table_{};
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    const int rok = QDate::currentDate().year();
    PGconn *conn = bench::startProgram(work, rok);
    {
        // The settings the generator reads (office, town, fee year and document number formula)
        // are saved before any run.
        TSettings s;
        s.LoadSettings();
        s.setNazwaUrzedu(QStringLiteral("Urząd Gminy"));
        s.setMiasto(QStringLiteral("Dębina"));
        s.setRokOplaty(QString::number(rok));
        s.setFormulaDocNo(QStringLiteral("GN.#N.#R"));
        s.SaveSettings();
    }
    // The current document number is kept so that cleanUp can put back the counter the generator
    // advances.
    const QString numer = TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No"));

    // The generator's selection of 5 000 persons.
    const QString kop = bench::feeDocumentSelection(conn, persons);
    // cleanUp is also handed to bench::fail, so the selection rows and the counter are restored on
    // failure as well.
    const auto cleanUp = [&] {
        bench::exec(conn, "delete from T_WYBOR where kop = " + kop);
        TSygnaturaDok().SetCurrentNumber(numer);
    };

    // The library is loaded from the program's own directory; if dlopen or dlsym fails, make stays
    // null and the failure carries dlerror's text.
    void *lib = dlopen(qPrintable(QCoreApplication::applicationDirPath() + QStringLiteral("/libKxRtf.so")), RTLD_NOW);
    const auto make = lib ? reinterpret_cast<TKxRtfMakeRtfDocument>(dlsym(lib, "KxRtfMakeRtfDocument")) : nullptr;
    if (!make)
        bench::fail("fee_documents_5000", QString::fromLocal8Bit(dlerror()), cleanUp);

    // The statements of the run, their parameters written in per person.
    TdmDrukOplata dm;
    dm.Kop = kop.toInt();
    dm.QOSOBA->setSql(QStringLiteral("select distinct obiekt as osoba, obiekt1 as rodzaj from T_WYBOR"
                                     " where kop=:kop1 and co=84 order by osoba"));
    dm.QOSOBA->setParam(QStringLiteral("kop1"), dm.Kop);
    // All three selection parameters of the fee statement take the same kop.
    for (const char *k : {"kop", "kop1", "kop2"})
        dm.QDO->setParam(QString::fromLatin1(k), dm.Kop);
    dm.QRaty->setParam(QStringLiteral("rok_oplaty"), rok);
    dm.OtworzOsoby(); // which also writes the totals' statement
    // The person statement, with its parameters written in as literals, is joined with each
    // person's name and address, as one floor read.
    const QString names = "select q.osoba, o.nazwa, o.adres from (" + literal(dm.QOSOBA)
                          + ") q cross join lateral M_opis_osoba(q.osoba, q.rodzaj) o";

    // documents counts the generator's files and floorDocuments counts the library's writes; the
    // two must match at the end.
    int documents = 0, floorDocuments = 0;
    const bench::Best best = bench::best({"fee_documents_5000", runs,
        [&] {
            // Each run writes into a fresh temporary directory, which is removed when the lambda
            // returns.
            QTemporaryDir target;
            ParametryGeneracji p;
            p.kop = kop.toInt();
            p.plikWzorcowy = kSzablony + QStringLiteral("/1nowy.rtf");
            p.plikUzasadnienia = kSzablony + QStringLiteral("/uzasadnienie.rtf");
            p.katalogDocelowy = target.path();
            TGeneracjaDokumentow run(p);
            run.pokazPostep = false;
            // The instalment question is always answered yes, so no question stops a run.
            run.pytanieORaty = [](const QString &) { return true; };
            // Only Wykonaj is timed; building the parameters and the generator is not counted.
            QElapsedTimer t;
            t.start();
            const WynikGeneracji w = run.Wykonaj();
            const double elapsed = bench::msSince(t);
            documents = int(w.pliki.size());
            return elapsed;
        },
        [&] {
            QTemporaryDir target;
            QElapsedTimer t;
            t.start();
            // The floor also runs in one transaction: the shared reads first, then the person
            // list, and then each person in turn.
            bench::exec(conn, "begin");
            bench::plainRows(conn, names);
            bench::plainRows(conn, literal(dm.QDOsoba));
            QStringList osoby;
            bench::plainRows(conn, literal(dm.QOSOBA),
                             [&](PGresult *r, int i) { osoby << QString::fromUtf8(PQgetvalue(r, i, 0)); });
            floorDocuments = 0;
            for (const QString &osoba : osoby) {
                dm.QAdresOsoby->setParam(QStringLiteral("osoba"), osoba.toInt());
                dm.QAdresOsoby->setParam(QStringLiteral("osoba1"), osoba.toInt());
                bench::plainRows(conn, literal(dm.QAdresOsoby));
                bench::plainRows(conn, "select suma_oplat_stara from V_OPLATY where osoba = " + osoba);
                dm.QDO->setParam(QStringLiteral("osoba"), osoba.toInt());
                PGresult *d = plainExec(conn, literal(dm.QDO));
                const int n = PQntuples(d);
                // A person without fee rows gets no document and is not counted.
                if (n == 0) {
                    PQclear(d);
                    continue;
                }
                bool raty = false;
                // The instalment variant is chosen if any of the person's rows has a nonzero raty.
                for (int i = 0; i < n; ++i)
                    raty = raty || std::atoi(PQgetvalue(d, i, PQfnumber(d, "raty"))) != 0;
                PGresult *r = nullptr;
                if (raty) {
                    const QString kodd = QString::fromUtf8(PQgetvalue(d, 0, PQfnumber(d, "kd")));
                    // A single row selects the instalments by person and kodd. Several rows select
                    // them by kod_osoba1 and wiele_dzialek, and the slots that are not used get
                    // -1.
                    dm.QRaty->setParam(QStringLiteral("kod_osoba"), n < 2 ? osoba.toInt() : -1);
                    dm.QRaty->setParam(QStringLiteral("kodd"), n < 2 ? kodd.toInt() : -1);
                    dm.QRaty->setParam(QStringLiteral("kod_osoba1"), n < 2 ? -1 : osoba.toInt());
                    dm.QRaty->setParam(QStringLiteral("wiele_dzialek"), n < 2 ? -1 : 1);
                    r = plainExec(conn, literal(dm.QRaty));
                }
                // The template name is "1" or "2" for one row or several, then "raty.rtf" or
                // "nowy.rtf"; three rows with instalments give "2raty.rtf". The component is used
                // only with instalments.
                const QString templ = QStringLiteral("%1%2").arg(n < 2 ? 1 : 2).arg(
                    raty ? QStringLiteral("raty.rtf") : QStringLiteral("nowy.rtf"));
                PlainDocument doc(target.path(), osoba + QStringLiteral(".rtf"), templ,
                                  raty ? QStringLiteral("uzasadnienie.rtf") : QString());
                // The bookmark count depends on single or several rows and on instalments, and the
                // values come from the last row; one row without instalments gives 48 bookmarks
                // taken from row 0.
                doc.bookmarks(n < 2 ? (raty ? 56 : 48) : (raty ? 35 : 27), d, n - 1);
                // The table of all rows is written only when there are several rows.
                if (n >= 2)
                    doc.table(d);
                // Any failed write ends the program at once with status 1.
                if (doc.write(make) != kxRtfOk) {
                    std::fprintf(stderr, "fee_documents_5000: the library wrote no document\n");
                    std::exit(1);
                }
                ++floorDocuments;
                // r and d are cleared only after the write, because the bookmark and cell values
                // point into d.
                if (r)
                    PQclear(r);
                PQclear(d);
            }
            bench::exec(conn, "commit");
            return bench::msSince(t);
        }});
    // Cleanup runs before the check, so the selection and the counter are restored whatever the
    // outcome.
    cleanUp();
    std::fprintf(stderr, "fee_documents_5000: %d documents (floor %d)\n", documents, floorDocuments);
    // The program exits with 1, without a report, when the two counts differ or no document was
    // written.
    if (documents != floorDocuments || documents == 0)
        return 1;
    bench::report("fee_documents_5000", best);
    PQfinish(conn);
    return 0;
}
