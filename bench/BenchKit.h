#pragma once
// The kit every benchmark is written with: a measurement is a Case (its name,
// how many runs, our side and the floor, each returning its own time in
// milliseconds) measured as the best of runs taken in turns and printed as
// one line "name ours_ms floor_ms ratio"; beside it the plain libpq calls of
// the floors, the program's own connection, a failure that cleans up, and
// the floor of a printout (lines of text on PDF pages).

#include "platform/db/ConnectionParams.h"

#include <QElapsedTimer>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
class StoredProc;
} // namespace platform::db
namespace platform::report {
class Report;
}

namespace bench {

// Milliseconds since the timer started.
double msSince(const QElapsedTimer &timer);
// The time one call of work takes, in milliseconds.
double timed(const std::function<void()> &work);

// One measurement. Each side returns its own time, so that it can leave what
// it sets up untimed; timed() serves a side that is timed whole.
struct Case {
    const char *name;
    int runs;
    std::function<double()> ours;
    std::function<double()> floor;
    bool floorFirst = false; // each turn runs the floor before ours
};

struct Best {
    double ours = 1e300;
    double floor = 1e300;
};

// The best of the case's runs of each side, taken in turns so that the load
// of the shared machine weighs on both alike.
Best best(const Case &measurement);
// The best of runs of one side alone.
double bestOf(int runs, const std::function<double()> &side);
// One line: name ours floor ratio.
void report(const char *name, double ours, double floor);
void report(const char *name, const Best &best);
// best() and its line, for a case with nothing to check between them.
Best measure(const Case &measurement);
// Each case of the table in turn, a line each.
void measureAll(const std::vector<Case> &cases);

// Says "name: what" on stderr, runs the clean-up and ends the program with 1.
[[noreturn]] void fail(const char *name, const QString &what, const std::function<void()> &cleanUp = {});

// Plain libpq, as the floors use it. The connection is PG* of the
// environment; a failing connection or statement ends the program with the
// server's message.
PGconn *plainConnection();
PGresult *plainExec(PGconn *conn, const QString &sql);
void exec(PGconn *conn, const QString &sql);
// The first value of a statement's first row ("" without rows; 0 for numbers).
QString one(PGconn *conn, const QString &sql);
long long number(PGconn *conn, const QString &sql);
// Rows of a statement, each value read as a client would; row() is told of
// each row. Returns how many.
int plainRows(PGconn *conn, const QString &sql, const std::function<void(PGresult *, int)> &row = {});

// An update run over the whole land register, as the menu runs it: opened,
// prepared, everything marked, the persons and the parcel steps. Its key.
int updateRun(PGconn *conn);

// Widgets drawn off screen unless the environment names a platform; before
// the application object.
void useOffscreen();
// The program's own connection, PG* of the environment.
void openConnection(platform::db::Connection &connection);
// A clerk: an operator of the database with the browsing and the changes
// rights only (bench_urzednik, made or given a new password through conn,
// the server's administrator's). His parameters, the server and database
// those of the environment; and a plain connection of his.
platform::db::ConnectionParams clerkParams(PGconn *conn);
PGconn *clerkConnection(PGconn *conn);
// A stored procedure of the program with its parameters set ("@name",
// value), ready to open or run.
std::unique_ptr<platform::db::StoredProc>
storedProc(platform::db::Connection &connection, const char *name,
           std::initializer_list<std::pair<const char *, QVariant>> parameters);

// A report built and saved to PDF as the program prints it; its page count.
// A failure ends the program.
int printToPdf(platform::report::Report &report, const QString &path);

// The floor of a printout: texts drawn line after line on A4 pages of a PDF
// at 600 dpi, a new page when a page is full.
class PdfLines {
public:
    explicit PdfLines(const QString &path, QPageLayout::Orientation orientation = QPageLayout::Portrait,
                      int pixelSize = 67);
    ~PdfLines();
    // Draws a text on the current line, x in device pixels from the left.
    void text(double x, const QString &text);
    // At (x, y) of the current page, y the top of the text's line.
    void textAt(double x, double y, const QString &text, double baseline);
    void advance();
    void newPage();
    int pages() const;
    void end();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace bench
