// Marks in a list of every parcel: Ctrl+A in the grid and reading the marked
// keys, against the plainest floor over the same rows: taking each row's
// place, and each row's key, in a loop of their own.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "bench/BenchKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <vector>

using namespace platform::db;

using bench::msSince;

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    Connection connection;
    bench::openConnection(connection);
    // Every parcel in key order, read through the model into the grid.
    Query q(&connection);
    q.setSql("select d.kod, d.numer, d.kn from M_dzialka d order by d.kod");
    q.open();
    QueryModel model(&q);
    platform::ui::DBGrid grid(&model);
    // Ctrl+A marks rows only when the grid allows more than one mark.
    grid.setMultiSelect(true);
    grid.resize(600, 400);
    grid.show();

    // Both the marks and the read values must number exactly this many.
    const int rows = q.recordCount();
    const int kod = q.fieldIndex("kod");
    bench::measureAll({
        {"marks_ctrl_a", 5,
        [&] {
            // Cleared outside the timer, so each run marks a grid with no marks.
            grid.clearMarks();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
            const double ms = msSince(t);
            // Any run that leaves rows unmarked ends the program with 1.
            if (int(grid.markedRows().size()) != rows)
                std::exit(1);
            return ms;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            // The floor only takes each row's place into a vector sized in advance.
            std::vector<Bookmark> all;
            all.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r)
                all.push_back(q.bookmarkAt(r));
            return msSince(t);
        }},
        {"marks_read_all", 5,
        [&] {
            QElapsedTimer t;
            t.start();
            // Nothing is marked here; the check below passes only while every row is still marked.
            const QVariantList keys = grid.markedValues("kod");
            const double ms = msSince(t);
            if (keys.size() != rows)
                std::exit(1);
            return ms;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            QVariantList keys;
            keys.reserve(rows);
            // The floor reads each row's kod by its field index.
            for (int r = 0; r < rows; ++r)
                keys << q.valueAt(r, kod);
            return msSince(t);
        }}});
    return 0;
}
