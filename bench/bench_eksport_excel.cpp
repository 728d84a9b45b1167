// Benchmark of the parcel editor's Excel export on the volume register:
//   excel_export_10000  10 000 current parcels listed in the editor, with
//                       their holders and fees, to an .xlsx file through
//                       "Excel", against the same work set and rows read by
//                       hand through libpq and written by libxlsxwriter alone.
//   rolvana_bench_excel    (PG* of the environment: the volume database)
#include "bench/BenchProgram.h"
#include "parcels/EksportExcel.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/filter/fmFILTR_dzialka.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using bench::one;
using bench::plainExec;

namespace {

// Number of timed runs that bench::best is given for each side.
const int runs = 3;
// The number of parcels the condition in main aims at: the first 10 000 current parcels by key, or
// all of them in a smaller register.
const int kParcels = 10000;

// PQgetvalue gives an empty string for a NULL cell, so NULL and empty text both come back as an
// empty QString.
QString text(PGresult *r, int row, int col) { return QString::fromUtf8(PQgetvalue(r, row, col)); }

// The floor: the key's work set and every row of the workbook through libpq,
// the workbook written cell by cell with no formatting of values.
double floorExport(PGconn *conn, const QString &warunek, PGresult *list, const QString &plik)
{
    // The timer covers the whole floor: building the work set, the five reads, the workbook, and
    // the closing delete of the work rows.
    QElapsedTimer t;
    t.start();
    // The work key sits far above every key in T_WYBOR so the floor's rows never mix with the
    // editor's. For example, a largest kop of 57 gives 1000000057.
    const QString kop = one(conn, "select coalesce(max(kop), 0) + 1000000000 from T_WYBOR");
    // Subquery text reused by every later statement to restrict it to this key's parcels (co 9).
    const QString set = "(select w.obiekt from T_WYBOR w where w.kop=" + kop + " and w.co=9)";
    // Fills co 9 with each parcel's key and its kn, from the same list statement the editor uses,
    // with the benchmark's condition and no sort.
    bench::exec(conn, "insert into T_WYBOR (obiekt, co, kop, obiekt1) select x.kod, 9, " + kop + ", x.kn from ("
                          + parcels::parcelListStatement(warunek, QString()) + ") x");
    // Under co 10 goes each distinct kch held by a current fee-paying holder of those parcels.
    bench::exec(conn, "insert into T_WYBOR (kop, co, obiekt) select distinct " + kop + ", 10, kch from M_PODMIOT"
                      " where kz is null and oplaty=1 and rodzaj_obiekt=public.rodzaj_dzialka() and obiekt in " + set);
    // Generates the key's T_WIECZYSCI rows, whose brutto the holders read joins as each holding's
    // fee; they are deleted again at the end.
    bench::exec(conn, "select T_WIECZYSCI_generuj(" + kop + ", 0, false)");
    // Keeps one document per parcel: distinct on keeps the first row of the order, so the greatest
    // podstawa wins, then the latest data_dok, then the lowest dd.kod.
    PGresult *docs = plainExec(
        conn, "select distinct on (dd.obiekt) dd.obiekt, d.sygnatura, s.opis from M_DOKUMENT_OBIEKT dd"
              " join M_DOKUMENT d on dd.kdok=d.kod left join M_SLOWNIK s on s.kod=d.rodzaj"
              " where dd.obiekt_rodzaj=public.rodzaj_dzialka() and (dd.kz is null or dd.kz=0) and dd.obiekt in " + set +
              " order by dd.obiekt, dd.podstawa desc, d.data_dok desc, dd.kod");
    // Keeps the latest valuation date per parcel, leaving out wycena 3; on equal dates the highest
    // kod wins.
    PGresult *vals = plainExec(conn, "select distinct on (obiekt) obiekt, data from M_WYCENA where rodzaj_obiekt=public.rodzaj_dzialka()"
                                     " and wycena <> 3 and obiekt in " + set + " order by obiekt, data desc, kod desc");
    // Keeps one address line per parcel, the first by street, number and link key; concat_ws skips
    // NULL parts.
    PGresult *addrs = plainExec(
        conn, "select distinct on (l.kd) l.kd, concat_ws(' ', u.nazwa, a.nrd, a.kod_p, m.nazwa) from M_DZ_ADR l"
              " join M_ADRES a on a.kod = l.ka left join M_ULICA u on u.kod = a.ku left join M_Miasto m on m.kod = u.km"
              " where (l.kz is null or l.kz=0) and l.kd in " + set + " order by l.kd, a.ku, a.nrd, l.kod");
    // Every holder row of each parcel, sorted by parcel so that one parcel's holders lie next to
    // each other, which the holder loop below needs. coalesce makes the fee column never NULL.
    PGresult *holders = plainExec(
        conn, "select p.obiekt, o.opis_id, o.adres, k.opis, p.ul || '/' || p.um,"
              " coalesce(t.brutto, 0) from M_PODMIOT p left join V_OPIS_OSOBY o on o.kod = p.osoba"
              " left join M_SLOWNIK k on k.kod = p.kch and k.typ = 6"
              " left join T_WIECZYSCI t on t.kop = " + kop + " and t.kodp = p.kod"
              " where p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null and p.obiekt in " + set + " order by p.obiekt, p.kch, p.kod");
    // Maps the first column to the row where that key first appears. The walk runs backwards and
    // insert overwrites, so the earliest row wins: holder rows 7, 8 and 9 of one parcel leave 7,
    // the start of its run.
    const auto index = [](PGresult *r) {
        QHash<QString, int> at;
        for (int i = PQntuples(r) - 1; i >= 0; --i)
            at.insert(text(r, i, 0), i);
        return at;
    };
    const QHash<QString, int> docAt = index(docs), valAt = index(vals), addrAt = index(addrs), holderAt = index(holders);

    // In constant-memory mode libxlsxwriter flushes each row as it moves on, so rows must be
    // written in rising order; row below only ever grows.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(plik.toUtf8().constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "DZIAŁKI");
    lxw_row_t row = 0;
    // Row 0 holds 14 headers, one over each data column 0 to 13 used below.
    for (int c = 0; c < 14; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), "NAGŁÓWEK", nullptr);
    // A NULL cell is left blank; every other value is written as raw text with no formatting.
    const auto put = [&](lxw_col_t c, PGresult *r, int i, int col) {
        if (!PQgetisnull(r, i, col))
            worksheet_write_string(ws, row, c, PQgetvalue(r, i, col), nullptr);
    };
    // The list's columns are: 0 key, then 1 to 4 (unit, precinct, identifier, area) written to
    // sheet columns 0 to 3, and 5 the value, written as a number to column 7.
    for (int p = 0; p < PQntuples(list); ++p) {
        const QString kod = text(list, p, 0);
        // Incremented before writing, so the first parcel lands on row 1, under the header.
        ++row;
        for (int c = 1; c < 5; ++c)
            put(lxw_col_t(c - 1), list, p, c);
        // -1 means the parcel has no document; otherwise its signature and kind go to columns 4
        // and 5.
        if (const int i = docAt.value(kod, -1); i >= 0) {
            put(4, docs, i, 1);
            put(5, docs, i, 2);
        }
        if (const int i = valAt.value(kod, -1); i >= 0)
            put(6, vals, i, 1);
        // The value is written as a number through atof, unless it is NULL.
        if (!PQgetisnull(list, p, 5))
            worksheet_write_number(ws, row, 7, std::atof(PQgetvalue(list, p, 5)), nullptr);
        if (const int i = addrAt.value(kod, -1); i >= 0)
            put(8, addrs, i, 1);
        bool any = false;
        // Starts at the parcel's first holder row, or at PQntuples when it has none, so the loop
        // does not run; it stops where the key changes.
        for (int i = holderAt.value(kod, PQntuples(holders)); i < PQntuples(holders) && text(holders, i, 0) == kod;
             ++i) {
            // The first holder shares the parcel's row; each further holder goes one row down,
            // with its columns 1 to 4 in sheet columns 9 to 12 and its fee in column 13.
            if (any)
                ++row;
            any = true;
            for (int c = 1; c < 5; ++c)
                put(lxw_col_t(c + 8), holders, i, c);
            worksheet_write_number(ws, row, 13, std::atof(PQgetvalue(holders, i, 5)), nullptr);
        }
        if (any)
            ++row;
    }
    // Closing writes the file. Its error is checked only after the results are freed and the work
    // rows deleted, so a failed write still leaves no rows behind.
    const lxw_error closed = workbook_close(wb);
    // list is not cleared here: main reads it once and keeps it for every run.
    for (PGresult *r : {docs, vals, addrs, holders})
        PQclear(r);
    // Removes both tables' rows under this key, so repeated runs start from the same state.
    bench::exec(conn, "delete from T_WIECZYSCI where kop = " + kop + "; delete from T_WYBOR where kop = " + kop);
    if (closed != LXW_NO_ERROR)
        bench::fail("excel_export_10000", QString::fromUtf8(lxw_strerror(closed)));
    return bench::msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    // Starts the program over the temporary directory for the current year.
    PGconn *conn = bench::startProgram(work, QDate::currentDate().year());
    Uprawnienia = PRAWA_WSZYSTKIE;

    // The first 10 000 current parcels by key (all of a smaller register).
    const QString last = one(conn, QStringLiteral("select max(kod) from (select kod from M_DZIALKA where kz is null"
                                                  " order by kod limit %1) d").arg(kParcels));
    // d.kod <= last takes the first kParcels current parcels by key; when the register holds
    // fewer, last is the largest key and the condition takes them all.
    const QString warunek = "d.kz is null and d.kod <= " + last;
    // The exact count the editor must list, checked after it opens.
    const int parcels = one(conn, "select count(*) from M_DZIALKA d where " + warunek).toInt();

    auto *f = new TfmED_dzialka;
    // Stands in for the filter dialog: it sets the condition and a sort equal to the floor list's
    // order, marks the filter closed, and returns 1.
    f->PokazFiltr = [&](TfmFILTR_dzialka &filtr) {
        filtr.Warunek = warunek;
        filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.n2, d.kod");
        FiltrDzialekZamkniety = true;
        return 1;
    };
    f->show();
    // Lets the editor open its list before the check below.
    QApplication::processEvents();
    if (!f->QD->isActive() || f->QD->recordCount() != parcels)
        bench::fail("excel_export_10000", QStringLiteral("the editor lists %1 parcels").arg(f->QD->recordCount()));
    const QString ours = work.filePath(QStringLiteral("ours.xlsx"));
    const QString plain = work.filePath(QStringLiteral("floor.xlsx"));
    // Every run of the editor's export writes to this same path.
    parcels::WybierzPlikExcel = [&](QWidget *) { return ours; };
    // The parcels as the floor gets them from the list: key, unit, precinct,
    // identifier, area and value.
    PGresult *list = plainExec(conn, "select d.kod, je.nazwa, coalesce(nullif(trim(o.nazwa), ''), o.numer),"
                                     " concat_ws('.', je.kod, o.numer, d.numer), d.pow, d.wartosc from M_dzialka d"
                                     " join M_obreby o on o.kod = d.ko join M_je je on je.kod = o.kje where "
                                         + warunek + " order by d.ko, d.n1, d.n2, d.kod");
    // The editor's side times the action and the events it posts; the floor side times floorExport
    // over the list read once before.
    const bench::Best best = bench::best({"excel_export_10000", runs,
                                          [&] {
                                              return bench::timed([&] {
                                                  f->ActionExcel->trigger();
                                                  QApplication::processEvents();
                                              });
                                          },
                                          [&] { return floorExport(conn, warunek, list, plain); }});
    // Freed only after every run of the floor.
    PQclear(list);
    std::fprintf(stderr, "excel_export_10000: %lld bytes (floor %lld bytes)\n", QFileInfo(ours).size(),
                 QFileInfo(plain).size());
    // With no file from the editor, no result is reported.
    if (!QFileInfo::exists(ours))
        return 1;
    bench::report("excel_export_10000", best);
    delete f;
    PQfinish(conn);
    return 0;
}
