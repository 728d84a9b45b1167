#pragma once
// Band reports laid out in pages with QPainter: the printed reports and
// statements of the program. A report is a C++ class that builds its bands
// in its constructor and opens its queries in prepare():
//
//   class MyReport : public platform::report::Report {
//   public:
//       MyReport(Connection *c) : parcels(c), holders(c) {
//           parcels.setSql("select kod, numer from M_DZIALKA ... order by ...");
//           holders.setSql("select obiekt, opis from ... order by obiekt, grupa");
//           pageHeader().add(0, 60, [](auto &) { return "data wydruku: " + today; });
//           titleBand().add(0, 190, "Tytuł").bold().size(12).align(Qt::AlignHCenter);
//           columnHeader().add(0, 10, "Lp.").bold().frame();
//           Level &p = master(&parcels);
//           p.keyField = "kod";
//           p.detail.add(0, 10, counter(p, "%d."));
//           p.detail.field(10, 80, "numer");
//           Level &h = p.sub(&holders, "obiekt");        // one query, merged by key
//           h.heading.add(10, 80, "Władający:");       // once, only when rows
//           h.detail.add(10, 80, ...); h.detail.line(); // a second line
//           Sum &s = sum(h, [this] { return Decimal::fromString(...).value(); }, &p);
//           p.footer.add(100, 30, [&s](auto &) { return s.group().toPolishString(2); });
//           pageFooter().add(0, 190, pageOfPages()).align(Qt::AlignRight);
//       }
//       void prepare() override { parcels.open(); holders.open(); }
//   };
//
// Then ReportPreview shows it ("Drukuj", "Zapisz PDF..."), and PrintOutput.h
// prints it or saves it as PDF. Measures are millimetres from the top left
// corner of the printable area (inside the margins); font sizes are points.
// Texts of bands are computed when the report is laid out (build), those of
// the page header and footer when each page is painted, so that they know
// the page count. A group that does not fit below the cursor is measured
// whole first, so a text may be computed more than once for a row: it reads
// the row, the counters and the sums, and keeps no count of its own.
//
// Page breaks keep a heading with what stands under it: a row with its
// sub-detail rows is a group that moves whole to the next page when it fits
// there; a longer one begins where it is (its heading with a line under it)
// and continues on the next page under its header (or its detail line),
// printed again with " (cd.)" (Level::keepAsGroup). Letters are
// never joined into ligatures, so that a PDF's text reads as typed.

#include "platform/db/Decimal.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace platform::db {
class Query;
}

namespace platform::report {

class Level;

// What a computed text or condition may ask of the engine.
struct Context {
    int page = 0;          // 1-based; in the page header and footer only
    int pages = 0;         // total pages; in the page header and footer only
    bool emptyRow = false; // a heading printed once with empty fields
};

using TextFn = std::function<QString(const Context &)>;
using Condition = std::function<bool()>;

// One text of a band: its place on the line, what it shows and how.
class Cell {
public:
    Cell &bold(bool on = true) { bold_ = on; return *this; }
    Cell &italic(bool on = true) { italic_ = on; return *this; }
    Cell &size(double points) { size_ = points; return *this; }
    Cell &color(const QColor &c) { color_ = c; return *this; }
    Cell &align(Qt::Alignment a) { align_ = a; return *this; }
    // Word-wrapped within the width; the line (and its band) grows.
    Cell &wrap(bool on = true) { wrap_ = on; return *this; }
    // A frame drawn round the cell.
    Cell &frame(bool on = true) { frame_ = on; return *this; }
    // Left out of the printout (the cell keeps its place on the line).
    Cell &hidden(bool on = true) { hidden_ = on; return *this; }
    // Printed only when the condition holds for the current row.
    Cell &printIf(Condition c) { condition_ = std::move(c); return *this; }
    // Where a group's heading is printed again on a page that continues the
    // group, this cell's text is followed by " (cd.)" (by default, the widest
    // text of the heading's first line).
    Cell &continuedMark(bool on = true) { mark_ = on; return *this; }

private:
    friend class Band;
    friend class Report;
    double x_ = 0, width_ = 0;
    TextFn text_;
    bool bold_ = false, italic_ = false, wrap_ = false, frame_ = false, hidden_ = false, mark_ = false;
    double size_ = 0; // 0: the report's size
    QColor color_ = Qt::black;
    Qt::Alignment align_ = Qt::AlignLeft;
    Condition condition_;
};

// A band: lines of cells stacked from the top, each line as tall as its
// tallest (wrapped) cell, and horizontal rules.
class Band {
public:
    // A fixed text, or a computed one.
    Cell &add(double x, double width, const QString &text);
    Cell &add(double x, double width, TextFn text);
    // A field of the band's query (the level's query; for the report's own
    // bands, the master's), in its display format or in the format given
    // here (platform/db DisplayFormat patterns: "#,##0.00", "yyyy-MM-dd").
    Cell &field(double x, double width, const QString &fieldName, const QString &format = {});
    // Starts a new line below the current one.
    Band &line();
    // A horizontal rule across [x, x + width] at the top of the next line,
    // or below the band's last line (bottom = true).
    Band &rule(double x, double width, bool bottom = false);
    // The band is at least this tall (mm).
    Band &minHeight(double mm) { minHeight_ = mm; return *this; }
    // Blank space below the band (mm).
    Band &spaceAfter(double mm) { spaceAfter_ = mm; return *this; }
    // The band starts a new page (unless the page is still empty).
    Band &newPageBefore(bool on = true) { newPage_ = on; return *this; }
    // The band prints only when the condition holds.
    Band &printIf(Condition c) { condition_ = std::move(c); return *this; }
    // A band with no cells and no height prints nothing.
    bool isEmpty() const;

private:
    friend class Report;
    friend class Level;
    struct Rule {
        double x, width;
        int line; // rule above this line; lines.size() = below the band
    };
    std::vector<std::vector<Cell>> lines_{1};
    std::vector<Rule> rules_;
    double minHeight_ = 0, spaceAfter_ = 0;
    bool newPage_ = false;
    Condition condition_;
    platform::db::Query *source_ = nullptr;
};

// One level of the data: the master rows, or a sub-detail fed by one query
// over the whole master set, ordered by the master's key, whose rows are
// taken up as the master advances (never one query per master row).
class Level {
public:
    platform::db::Query *query() const { return query_; }
    // This level's key, which its sub-details link to (default "kod").
    QString keyField = QStringLiteral("kod");

    Band heading; // once before the first row under the parent, only when there are rows
    Band header;  // before each row (group header)
    Band detail;  // each row
    Band footer;  // after each row and its sub-details (group footer)

    // A row with sub-detail rows stays on one page with them when it fits
    // there; a longer one begins where it is and continues on the next page
    // under its header (or its detail, when it has no header), printed again
    // and marked " (cd.)".
    // With repeatHeader, so does a row without sub-detail rows (its header
    // over a detail longer than the page).
    bool repeatHeader = false;
    // False for rows that are no group under a heading (a row that only
    // opens the printout, with its title): they neither move nor repeat.
    bool keepAsGroup = true;
    // With no rows under a parent, the heading and the detail print once with
    // empty fields (Context::emptyRow; fields of the query give "").
    bool printWhenEmpty = false;
    // A row prints only when this holds (the query is on the row).
    Condition rowIf;
    // A row prints only when this sub-detail of it has rows.
    Level *requireRowsOf = nullptr;

    // A sub-detail: query's field linkField holds this level's key.
    Level &sub(platform::db::Query *query, const QString &linkField);

    // The row's number within its parent (1-based), and within the report.
    int number() const { return number_; }
    int numberInReport() const { return numberInReport_; }

    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;

private:
    friend class Report;
    Level(platform::db::Query *query, Level *parent, const QString &linkField);
    struct Range {
        int first = 0; // 1-based record numbers
        int count = 0;
    };
    Range rowsOf(const QString &parentKey);
    void reset();

    platform::db::Query *query_;
    Level *parent_;
    QString linkField_;
    std::vector<std::unique_ptr<Level>> children_;
    bool indexed_ = false;
    QHash<QString, Range> index_;
    int number_ = 0, numberInReport_ = 0;
};

// A sum of exact decimals over the printed rows of a level, per group of an
// outer level (reset when that level's row starts) and over the report.
class Sum {
public:
    platform::db::Decimal group() const { return group_; }
    platform::db::Decimal total() const { return total_; }

private:
    friend class Report;
    Level *of_ = nullptr;
    Level *per_ = nullptr;
    std::function<platform::db::Decimal()> value_;
    platform::db::Decimal group_, total_;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The report's name: the PDF's title and the print job's name.
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // mm
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 8; // points

    Band &titleBand() { return title_; }       // first page, below the page header
    Band &pageHeader() { return pageHeader_; } // every page
    Band &columnHeader() { return columnHeader_; } // top of every page, below the title
    Band &summary() { return summary_; }       // after the data
    Band &pageFooter() { return pageFooter_; } // bottom of every page, the last one included

    // The master level (one per report).
    Level &master(platform::db::Query *query);
    Level *masterLevel() const { return master_.get(); }
    Sum &sum(Level &of, std::function<platform::db::Decimal()> value, Level *perGroupOf = nullptr);

    // Opens the queries; a report overrides it. Called by build().
    virtual void prepare() {}

    // Lays the report out in pages. progress(done, total) is told of the master
    // rows now and then; returning false cancels, and build returns false.
    bool build(const std::function<bool(int, int)> &progress = {});
    bool isBuilt() const { return built_; }
    int pageCount() const;
    // Whether the data gave any row (after build).
    bool hasRows() const { return rows_ > 0; }

    // The page as laid out; for output.
    QPageLayout pageLayout() const;
    // Paints page `index` (0-based) on a painter whose device shows the
    // whole sheet from its top left corner.
    void paintPage(QPainter &painter, int index) const;
    // Paints every page (or pages from..to, 1-based) on a device already set
    // up with pageLayout() and full-page coordinates.
    void render(QPainter &painter, QPagedPaintDevice &device, int from = 0, int to = 0) const;

    // The laid-out texts of a page, top to bottom; for tests and exports.
    QStringList pageTexts(int index) const;
    // Texts of a page that overlap or come nearer to each other on a line
    // than gapMm, as "left|right"; for tests: no two may touch.
    QStringList crowdedTexts(int index, double gapMm = 0.8) const;

    // Helpers for computed texts.
    static TextFn counter(const Level &level, const QString &format = QStringLiteral("%1."),
                          bool inReport = false);
    static TextFn pageOfPages(const QString &format = QStringLiteral("Strona %1/%2"));

private:
    void paintPage(QPainter &painter, int index, bool mapGlyphs) const;

    struct Impl;
    std::unique_ptr<Impl> d;
    Band title_, pageHeader_, columnHeader_, summary_, pageFooter_;
    std::unique_ptr<Level> master_;
    std::vector<std::unique_ptr<Sum>> sums_;
    bool built_ = false;
    int rows_ = 0;
};

} // namespace platform::report
