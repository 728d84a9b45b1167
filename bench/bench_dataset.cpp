// Benchmarks of the dataset layer against the plainest floor: the same
// statement fetched with libpq into memory, the same work done over the rows
// libpq holds. Prints "name ours floor ratio"; mem_ lines hold megabytes.
//   rolvana_bench              every measurement (PG* of the environment)
//   rolvana_bench --mem WHICH  one memory measurement in a fresh process
#include "bench/BenchKit.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <string>
#include <unordered_set>
#include <malloc.h>
#include <numeric>
#include <strings.h>
#include <unistd.h>

using namespace platform::db;

namespace {

// Both sides fetch this statement. M_je joins M_obreby on je.kod=o.kje first, and that pair then
// joins the parcels on d.ko=o.kod. numer is selected twice, the second time as ndz.
const char *const parcelList =
    "select d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz, d.kod, d.ko, d.n1, d.n2, d.kn, "
    "d.pow, d.dokl, d.komuna, d.karta_inw, d.stary_nrdz, d.wartosc, d.wartosc_rodzaj, d.zasob, "
    "d.kz, d.kz1,d.kz2, d.data_in, d.data_out,d.data_wyceny,d.data_akt_oplata, d.datax, d.data1, "
    "d.ktox, d.kto1,d.nr_inwentarzowy,d.znizka_generalna from M_dzialka d join M_obreby o join "
    "M_je je on je.kod=o.kje on d.ko=o.kod";

const int runs = 5;

PGresult *plainFetch(PGconn *conn)
{
    // The whole result is read into client memory at once; anything but rows ends the program.
    PGresult *result = PQexec(conn, parcelList);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return result;
}

// The parcel editor's list: the statement, two calculated columns, and the
// precincts it looks the shown precinct up in.
struct ParcelList {
    Connection connection;
    Query obreby{&connection};
    Query q{&connection};
    QueryModel model{&q};

    ParcelList()
    {
        bench::openConnection(connection);
        obreby.setSql("select o.kod, trim(case when o.wyr = 'M' then o.numer else o.nazwa end) pokaz, "
                      "je.nazwa jednostka from M_obreby o join M_je je on je.kod = o.kje");
        q.setSql(parcelList);
        q.addCalcField("Cnrd");
        q.addCalcField("Cobreb");
        // Cnrd appends ".AR_" and the sheet when nd_ark is 1, e.g. numer 12 and arkusz 3 give
        // "12.AR_3". Cobreb looks ko up in obreby twice, once for the shown name and once for the
        // unit.
        q.OnCalcFields = [this](Query &self) {
            const QString numer = self.field("numer").toString();
            self.field("Cnrd").setValue(self.field("nd_ark").toInt() == 1
                                            ? numer + ".AR_" + self.field("arkusz").toString()
                                            : numer);
            const int ko = self.field("ko").toInt();
            self.field("Cobreb").setValue(obreby.lookup("kod", {ko}, "pokaz").toString().trimmed()
                                          + "-" + obreby.lookup("kod", {ko}, "jednostka").toString());
        };
        q.setDisplayFormat("pow", "########.0000");
        q.setDisplayFormat("wartosc", "########.00");
    }

    // Opens the list and draws the first screen of the grid.
    void open()
    {
        obreby.open();
        q.open();
        // Reading every column of up to 40 rows through the model puts the cost of showing the
        // first screen into the open.
        for (int row = 0; row < 40 && row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column));
    }
};

long residentKb()
{
    long pages = 0, resident = 0;
    // The second field of statm is resident pages. A missing or unreadable file gives 0, and pages
    // times the page size in KB gives kilobytes, e.g. 1000 pages of 4096 bytes give 4000 KB.
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident memory taken by the open rows, in a process of its own.
int memoryChild(const QString &which)
{
    if (which == "floor") {
        PGconn *conn = bench::plainConnection();
        // Free heap is handed back before the first reading, so earlier freed memory does not skew
        // the difference.
        malloc_trim(0);
        const long before = residentKb();
        PGresult *result = plainFetch(conn);
        const long after = residentKb();
        // Kilobytes divided by 1024 give megabytes, e.g. 51200 KB prints 50.0.
        std::printf("%.1f\n", double(after - before) / 1024.0);
        PQclear(result);
        PQfinish(conn);
        return 0;
    }
    // Any value other than "floor" measures the Query side.
    ParcelList list;
    malloc_trim(0);
    const long before = residentKb();
    list.open();
    const long after = residentKb();
    std::printf("%.1f\n", double(after - before) / 1024.0);
    return 0;
}

double childMemory(const QString &which)
{
    QProcess child;
    // The same executable runs again with --mem so each measurement starts in a fresh process. The
    // wait has no timeout.
    child.start(QCoreApplication::applicationFilePath(), {"--mem", which});
    child.waitForFinished(-1);
    // A child that prints nothing reads as 0.
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--mem")
        return memoryChild(args[2]);

    PGconn *conn = bench::plainConnection();
    ParcelList list;

    // open_parcels: the statement into Query with its calculated columns and
    // the grid's first screen, against PQexec into memory.
    const double floorOpen = bench::bestOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        PGresult *result = plainFetch(conn);
        const double ms = bench::msSince(t);
        PQclear(result);
        return ms;
    });
    const double oursOpen = bench::bestOf(runs, [&] {
        // Closing first makes each run read the rows again.
        list.q.close();
        QElapsedTimer t;
        t.start();
        list.open();
        return bench::msSince(t);
    });
    bench::report("open_parcels", oursOpen, floorOpen);

    PGresult *rows = plainFetch(conn);
    const int n = PQntuples(rows);
    const int numer = PQfnumber(rows, "numer");
    const int zasob = PQfnumber(rows, "zasob");
    // The number whose first occurrence comes last in the list, as a quick
    // search types it: both sides scan nearly every row before they find it.
    QByteArray prefix;
    {
        std::unordered_set<std::string> seen;
        // Each successful insert is a first occurrence and overwrites prefix, so the last first
        // occurrence stays, e.g. numbers 5, 7, 5, 9 leave 9.
        for (int i = 0; i < n; ++i)
            if (seen.insert(PQgetvalue(rows, i, numer)).second)
                prefix = PQgetvalue(rows, i, numer);
    }

    const double floorLocate = bench::bestOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        // volatile keeps the search loop from being removed as unused.
        volatile int found = -1;
        for (int i = 0; i < n; ++i)
            if (strncasecmp(PQgetvalue(rows, i, numer), prefix.constData(), size_t(prefix.size())) == 0) {
                found = i;
                break;
            }
        (void)found;
        return bench::msSince(t);
    });
    const double oursLocate = bench::bestOf(runs, [&] {
        // Both sides start the search from the top, and positioning is left untimed.
        list.q.first();
        QElapsedTimer t;
        t.start();
        list.q.locate("numer", {QString::fromLatin1(prefix)}, LocateOptions{true, true});
        return bench::msSince(t);
    });
    bench::report("locate_prefix", oursLocate, floorLocate);

    const double floorSort = bench::bestOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        // The floor sorts row indexes by a byte comparison of numer, stably, leaving the rows in
        // place.
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::strcmp(PQgetvalue(rows, a, numer), PQgetvalue(rows, b, numer)) < 0;
        });
        return bench::msSince(t);
    });
    const double oursSort = bench::bestOf(runs, [&] {
        // Clearing the sort untimed before each run makes setSort("numer") sort from scratch; the
        // sort is cleared again afterwards.
        list.q.setSort("");
        QElapsedTimer t;
        t.start();
        list.q.setSort("numer");
        return bench::msSince(t);
    });
    list.q.setSort("");
    bench::report("client_sort", oursSort, floorSort);

    const double floorFilter = bench::bestOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        std::vector<int> shown;
        shown.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            if (!PQgetisnull(rows, i, zasob) && std::atoi(PQgetvalue(rows, i, zasob)) == 1)
                shown.push_back(i);
        return bench::msSince(t);
    });
    const double oursFilter = bench::bestOf(runs, [&] {
        // The filter is switched off and its text set outside the timer, so only switching it on
        // is timed.
        list.q.setFiltered(false);
        list.q.setFilter("zasob = 1");
        QElapsedTimer t;
        t.start();
        list.q.setFiltered(true);
        return bench::msSince(t);
    });
    list.q.setFiltered(false);
    bench::report("client_filter", oursFilter, floorFilter);

    PQclear(rows);
    PQfinish(conn);
    list.q.close();

    // Each side is measured in a separate child process, ours first and then the floor.
    bench::report("mem_open_parcels", childMemory("ours"), childMemory("floor"));
    return 0;
}
