/*
 * Timing helpers feed best(), which runs both sides of a Case in turns and keeps each side's
 * minimum. measure() and measureAll() then print one line per case, and an environment variable
 * can narrow the cases that run. The plain libpq helpers end the process on a failed connection or
 * statement, so callers never get an error result back. clerkParams creates the clerk operator
 * through the administrator's connection, and clerkConnection then opens a libpq connection with
 * those credentials. PdfLines keeps a painter on a 600 dpi PDF writer and a running line position
 * that advance() moves down and wraps onto new pages.
 */
#include "bench/BenchKit.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Nanoseconds divided by 1e6 give fractional milliseconds, e.g. 2 500 000 ns gives 2.5 ms.
double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return msSince(t);
}

Best best(const Case &measurement)
{
    Best b;
    // Each turn calls both sides once, and floorFirst only swaps their order within the turn. With
    // runs of 0 both sides keep 1e300.
    for (int i = 0; i < measurement.runs; ++i) {
        if (measurement.floorFirst)
            b.floor = std::min(b.floor, measurement.floor());
        b.ours = std::min(b.ours, measurement.ours());
        if (!measurement.floorFirst)
            b.floor = std::min(b.floor, measurement.floor());
    }
    return b;
}

double bestOf(int runs, const std::function<double()> &side)
{
    // 1e300 exceeds any real time, so the first call always replaces it; runs of 0 or less return
    // 1e300.
    double result = 1e300;
    for (int i = 0; i < runs; ++i)
        result = std::min(result, side());
    return result;
}

void report(const char *name, double ours, double floor)
{
    // The ratio is ours divided by floor, printed as 0.00 when floor is not positive, e.g. ours
    // 12.0 and floor 4.0 give 3.00.
    std::printf("%-18s %10.1f %10.1f %6.2f\n", name, ours, floor, floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

void report(const char *name, const Best &best) { report(name, best.ours, best.floor); }

Best measure(const Case &measurement)
{
    const Best b = best(measurement);
    report(measurement.name, b);
    return b;
}

// ROLVANA_BENCH_LINES, when set, names the lines to measure (separated by
// spaces or commas): a side-by-side comparison runs only those.
static bool chosen(const char *name)
{
    const QString lines = qEnvironmentVariable("ROLVANA_BENCH_LINES");
    // A blank or unset variable selects every case. Otherwise the name must equal one listed word
    // exactly, e.g. "open_parcels, client_sort" selects those two.
    return lines.trimmed().isEmpty()
        || lines.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts).contains(QLatin1String(name));
}

void measureAll(const std::vector<Case> &cases)
{
    for (const Case &measurement : cases)
        if (chosen(measurement.name))
            measure(measurement);
}

void fail(const char *name, const QString &what, const std::function<void()> &cleanUp)
{
    std::fprintf(stderr, "%s: %s\n", name, what.toUtf8().constData());
    if (cleanUp)
        cleanUp();
    // std::exit does not run the destructors of locals, so anything that must be undone has to
    // happen in cleanUp first.
    std::exit(1);
}

PGconn *plainConnection()
{
    // An empty connection string leaves every setting to libpq's PG* environment variables and
    // defaults.
    PGconn *conn = PQconnectdb("");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return conn;
}

PGresult *plainExec(PGconn *conn, const QString &sql)
{
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Only rows or a completed command count as success; any other status prints the connection's
    // message and exits.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return result;
}

void exec(PGconn *conn, const QString &sql) { PQclear(plainExec(conn, sql)); }

QString one(PGconn *conn, const QString &sql)
{
    PGresult *r = plainExec(conn, sql);
    // A statement without rows yields a null QString.
    const QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
}

long long number(PGconn *conn, const QString &sql)
{
    PGresult *r = plainExec(conn, sql);
    // atoll turns an empty or non-numeric first value into 0.
    const long long value = PQntuples(r) > 0 ? std::atoll(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    return value;
}

int plainRows(PGconn *conn, const QString &sql, const std::function<void(PGresult *, int)> &row)
{
    PGresult *r = plainExec(conn, sql);
    const int n = PQntuples(r);
    for (int i = 0; i < n; ++i) {
        // Every value is fetched even without a row callback, so the floor pays what a client
        // reading each field would.
        for (int c = 0; c < PQnfields(r); ++c)
            (void)PQgetvalue(r, i, c);
        if (row)
            row(r, i);
    }
    PQclear(r);
    return n;
}

void useOffscreen()
{
    // A platform already named in the environment wins. This must run before the application
    // object reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void openConnection(platform::db::Connection &connection)
{
    connection.setParams(platform::db::ConnectionParams::fromEnvironment());
    connection.open();
}

platform::db::ConnectionParams clerkParams(PGconn *conn)
{
    // login and password are static, so later calls in the process pass the same pair to
    // db_create_operator again.
    static const QString login = QStringLiteral("bench_urzednik");
    static const QString password = QStringLiteral("Bench-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // Raising the threshold to warning keeps notices from the next statement off the output.
    exec(conn, QStringLiteral("set client_min_messages = warning"));
    exec(conn, QStringLiteral("select serwer.db_create_operator('%1', '%2', array['m_przeglad', 'm_zmiana'])")
                   .arg(login, password));
    platform::db::ConnectionParams params = platform::db::ConnectionParams::fromEnvironment();
    params.user = login;
    params.password = password;
    return params;
}

PGconn *clerkConnection(PGconn *conn)
{
    const platform::db::ConnectionParams p = clerkParams(conn);
    const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), user = p.user.toUtf8(),
                     password = p.password.toUtf8(), database = p.database.toUtf8();
    const char *keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    // An empty host or database, or a port of 0 or less, passes nullptr so libpq uses its own
    // default for that key. The trailing nullptr ends both arrays.
    const char *values[] = {host.isEmpty() ? nullptr : host.constData(), p.port > 0 ? port.constData() : nullptr,
                            user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), nullptr};
    PGconn *clerk = PQconnectdbParams(keys, values, 0);
    if (PQstatus(clerk) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(clerk));
        std::exit(1);
    }
    return clerk;
}

std::unique_ptr<platform::db::StoredProc>
storedProc(platform::db::Connection &connection, const char *name,
           std::initializer_list<std::pair<const char *, QVariant>> parameters)
{
    auto sp = std::make_unique<platform::db::StoredProc>(&connection);
    sp->setProcName(QString::fromLatin1(name));
    for (const auto &[parameter, value] : parameters)
        sp->setParameter(QString::fromLatin1(parameter), value);
    return sp;
}

int printToPdf(platform::report::Report &report, const QString &path)
{
    QString error;
    // savePdf runs only after build succeeds, so a build failure prints an empty error.
    if (!report.build() || !platform::report::savePdf(report, path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    return report.pageCount();
}

struct PdfLines::Impl {
    QPdfWriter writer;
    QPainter painter;
    double y = 236;
    int pages = 1;

    explicit Impl(const QString &path) : writer(path) {}
};

namespace {
// Units are device pixels at 600 dpi: a line is 80 px, the top margin 236 px, and kBottom is 7000
// - 236 = 6764.
const double kLine = 80, kTop = 236, kBottom = 7000 - 236;
} // namespace

PdfLines::PdfLines(const QString &path, QPageLayout::Orientation orientation, int pixelSize)
    : d(std::make_unique<Impl>(path))
{
    // The resolution and page layout are set before the painter begins, so drawing coordinates are
    // 600 dpi pixels on a margin-less A4 page.
    d->writer.setResolution(600);
    d->writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
    d->painter.begin(&d->writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    d->painter.setFont(font);
}

PdfLines::~PdfLines() = default;

// The text is drawn 60 px below the line's top.
void PdfLines::text(double x, const QString &text) { d->painter.drawText(QPointF(x, d->y + 60), text); }

void PdfLines::textAt(double x, double y, const QString &text, double baseline)
{
    d->painter.drawText(QPointF(x, y + baseline), text);
}

void PdfLines::advance()
{
    // For example, from y 6740 adding 80 gives 6820, which is above 6764, so a new page starts
    // with y back at 236.
    d->y += kLine;
    if (d->y > kBottom) {
        newPage();
        d->y = kTop;
    }
}

void PdfLines::newPage()
{
    d->writer.newPage();
    ++d->pages;
}

int PdfLines::pages() const { return d->pages; }

// Ending the painter finishes the PDF.
void PdfLines::end() { d->painter.end(); }

int updateRun(PGconn *conn)
{
    // IMP_OTWORZ returns the run's key, which each later step is given.
    const int kop = int(number(conn, "select IMP_OTWORZ('benchmark')"));
    exec(conn, QString("select IMP_START(%1)").arg(kop));
    // Every row of the five import tables in this run is marked to be saved before the persons
    // step and then the parcels step.
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        exec(conn, QString("update %1 set zapisac = 1 where kop = %2").arg(t).arg(kop));
    exec(conn, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    exec(conn, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    return kop;
}

} // namespace bench
