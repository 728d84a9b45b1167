/*
 * Implements the band report: cells and bands describe lines of text, levels walk the master and
 * sub-detail queries, and Report lays them out in pages and paints them. build() clears counters,
 * sums and the layout, calls prepare() to open the queries, measures the page header, footer and
 * column header once, then walks the master level through Impl, which places the bands' items on
 * pages; the summary comes last. Painting, render, pageTexts and crowdedTexts only read the pages
 * laid out by the last build. Positions are in the units dots() converts millimetres into, scaled
 * to the device's dpi when painted.
 */
#include "platform/report/Report.h"

#include "platform/db/DbError.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/report/ReportLayout.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <stdexcept>

namespace platform::report {

using platform::db::Decimal;
using platform::db::Query;

// --- Band --------------------------------------------------------------

Cell &Band::add(double x, double width, const QString &text)
{
    // The text is captured by value, so the cell keeps it even when the caller's string later
    // changes.
    return add(x, width, [text](const Context &) { return text; });
}

Cell &Band::add(double x, double width, TextFn text)
{
    Cell c;
    c.x_ = x;
    c.width_ = width;
    c.text_ = std::move(text);
    // Cells go on the band's current (last) line; line() starts another. The returned reference is
    // for chaining the style setters straight away.
    lines_.back().push_back(std::move(c));
    return lines_.back().back();
}

Cell &Band::field(double x, double width, const QString &fieldName, const QString &format)
{
    // Captures the band, not the query, so source_ is read when the text is computed: a report
    // band's field works whether master() is called before or after it is added.
    return add(x, width, [this, fieldName, format](const Context &c) -> QString {
        // Empty for an empty-row heading, a band without a query, and a query that is closed or
        // has no records.
        if (c.emptyRow || !source_ || !source_->isActive() || source_->isEmpty())
            return {};
        platform::db::Field f = source_->field(fieldName);
        // With no format, the field's own display text; otherwise the given pattern is applied to
        // its raw value.
        return format.isEmpty() ? f.displayText() : platform::db::formatValue(f.value(), format);
    });
}

Band &Band::line()
{
    lines_.emplace_back();
    return *this;
}

Band &Band::rule(double x, double width, bool bottom)
{
    // Bottom rules are marked -1. Otherwise the rule goes above the next line: while the current
    // line has no cells that is the current line (size − 1), once it has cells the one after it;
    // one line holding two cells gives index 1.
    rules_.push_back({x, width, bottom ? -1 : int(lines_.size()) - 1 + (lines_.back().empty() ? 0 : 1)});
    return *this;
}

bool Band::isEmpty() const
{
    // A minimum height, trailing space or a rule takes room even without cells, so such a band is
    // not empty.
    if (minHeight_ > 0 || spaceAfter_ > 0 || !rules_.empty())
        return false;
    return std::all_of(lines_.begin(), lines_.end(), [](const auto &l) { return l.empty(); });
}

// --- Level -------------------------------------------------------------

Level::Level(Query *query, Level *parent, const QString &linkField)
    : query_(query), parent_(parent), linkField_(linkField)
{
    // Every band of the level reads its fields from this level's query.
    heading.source_ = header.source_ = detail.source_ = footer.source_ = query;
}

Level &Level::sub(Query *query, const QString &linkField)
{
    // The child is owned here and keeps its address, so the returned reference stays valid as more
    // sub-levels are added.
    children_.push_back(std::unique_ptr<Level>(new Level(query, this, linkField)));
    return *children_.back();
}

void Level::reset()
{
    // Dropping the index makes rowsOf read the query afresh in the next build.
    indexed_ = false;
    index_.clear();
    number_ = numberInReport_ = 0;
    for (auto &c : children_)
        c->reset();
}

// The rows of one master key: the query is read once, in its order, and each
// key's run of rows noted, so that a master in any order finds its rows.
Level::Range Level::rowsOf(const QString &parentKey)
{
    // The index is built on the first call after reset; later calls only look keys up.
    if (!indexed_) {
        indexed_ = true;
        index_.clear();
        const int column = query_->fieldIndex(linkField_);
        if (column < 0)
            throw platform::db::DbError(QStringLiteral("Brak pola %1 w danych wydruku.").arg(linkField_));
        const int n = query_->recordCount();
        QString last;
        for (int row = 0; row < n; ++row) {
            const QString key = query_->valueAt(row, column).toString();
            // Link values A, A, B, C, C give A {1, 2}, B {3, 1}, C {4, 2}: each row that repeats
            // the previous key lengthens that key's run.
            if (row > 0 && key == last) {
                ++index_[key].count;
                continue;
            }
            // A key that comes back after another key breaks the ordering the index relies on, so
            // it is rejected rather than split into two runs.
            if (index_.contains(key))
                throw std::logic_error("report sub-detail is not ordered by its link field");
            index_.insert(key, Range{row + 1, 1});
            last = key;
        }
    }
    // An unknown key gives the default Range {0, 0}: no rows.
    return index_.value(parentKey);
}

// --- Report ------------------------------------------------------------

Report::Report() : d(std::make_unique<Impl>())
{
    d->r = this;
}

Report::~Report() = default;

Level &Report::master(Query *query)
{
    // Replaces any earlier master level together with its sub-levels.
    master_.reset(new Level(query, nullptr, QString()));
    for (Band *b : {&title_, &pageHeader_, &columnHeader_, &summary_, &pageFooter_})
        b->source_ = query;
    return *master_;
}

Sum &Report::sum(Level &of, std::function<Decimal()> value, Level *perGroupOf)
{
    // Held through unique_ptr so the returned Sum keeps its address while more sums are added;
    // computed texts may capture it.
    auto s = std::make_unique<Sum>();
    s->of_ = &of;
    s->per_ = perGroupOf;
    s->value_ = std::move(value);
    sums_.push_back(std::move(s));
    return *sums_.back();
}

QPageLayout Report::pageLayout() const
{
    // Zero margins: the report's margins are applied by paintPage, so printers and PDF writers get
    // the whole sheet.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool Report::build(const std::function<bool(int, int)> &progress)
{
    // Marked unbuilt first, so a cancelled or failing build leaves isBuilt() false.
    built_ = false;
    rows_ = 0;
    d->start();
    for (auto &s : sums_)
        s->group_ = s->total_ = Decimal();
    // The queries are opened before any band is measured or any row read.
    prepare();
    const QSizeF sheet = pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Portrait A4 is 297 mm tall; with margins of 10 and 10 the body is 277 mm, converted to dots.
    d->bodyHeight = dots(sheet.height() - margins.top() - margins.bottom());
    Context one;
    // Page header and footer texts are computed when painting, with the real page numbers; here
    // they are measured once as page 1 of 1.
    one.page = one.pages = 1;
    d->headerHeight = pageHeader_.isEmpty() ? 0 : d->measure(pageHeader_, one).height;
    d->footerHeight = pageFooter_.isEmpty() ? 0 : d->measure(pageFooter_, one).height;
    d->columnHeader = columnHeader_.isEmpty() ? Laid{} : d->measure(columnHeader_, Context{});
    d->newPage();
    // Without a master, or with its query not active, only the summary is laid out.
    if (master_ && master_->query_ && master_->query_->isActive()) {
        master_->reset();
        const int total = master_->query_->recordCount();
        int done = 0;
        // The master walks all its records, 1 to total; false from progress stops the layout, and
        // build returns false.
        if (!d->runLevel(*master_, Level::Range{1, total}, progress, done, total))
            return false;
        rows_ = master_->numberInReport_;
        // A final call at total of total lets the progress window reach its end.
        if (progress && !progress(total, total))
            return false;
    }
    d->printBand(summary_);
    built_ = true;
    return true;
}

int Report::pageCount() const
{
    return int(d->pages.size());
}

void Report::paintPage(QPainter &painter, int index) const
{
    // This public form draws every text with drawText; only render maps plain texts to glyphs.
    paintPage(painter, index, false);
}

// Plain texts may go as glyphs of their characters (GlyphMap); the glyphs
// and their places are the ones the painter would have shaped. The texts
// that follow one another in one style go as one glyph run, so that the
// painter's state is set once for them, not for every text; they keep their
// order, which readers take the words in. The rules and frames go first,
// with one pen: nothing on a page overlaps, so that order does not show.
void Report::paintPage(QPainter &painter, int index, bool mapGlyphs) const
{
    if (index < 0 || index >= pageCount())
        return;
    painter.save();
    const QPaintDevice *dev = painter.device();
    // Item positions are in the report's kDpi units; this scale maps them onto the device's
    // logical dpi.
    painter.scale(dev->logicalDpiX() / kDpi, dev->logicalDpiY() / kDpi);
    painter.translate(dots(margins.left()), dots(margins.top()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QLineF> lines;
    std::vector<QRectF> frames;
    d->eachItem(index, [&](const Item &it, double dy) {
        // A rule is horizontal: its width is its length, at the item's height.
        if (it.kind == Item::Rule)
            lines.emplace_back(it.x, it.y + dy, it.x + it.width, it.y + dy);
        else if (it.kind == Item::Frame)
            frames.emplace_back(it.x, it.y + dy, it.width, it.height);
    });
    if (!lines.empty() || !frames.empty()) {
        QPen pen(Qt::black);
        pen.setWidthF(dots(0.2));
        painter.setPen(pen);
        painter.drawLines(lines.data(), int(lines.size()));
        painter.drawRects(frames.data(), int(frames.size()));
    }
    int current = -1;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // The run is drawn with the painter's current pen, so pending glyphs are flushed before the
    // pen changes to the next style's colour and before any drawText.
    auto flush = [&] {
        if (glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(d->deviceFont(painter, current).raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(), run);
        glyphs.clear();
        positions.clear();
    };
    d->eachItem(index, [&](const Item &it, double dy) {
        if (it.kind != Item::Text)
            return;
        const Style &s = d->styles[size_t(it.style)];
        if (it.style != current) {
            flush();
            current = it.style;
            painter.setFont(s.font);
            painter.setPen(s.color);
        }
        // The item's y is its line's top; adding the style's ascent gives the baseline both
        // drawing paths expect.
        const QPointF at(it.textX, it.y + dy + s.ascent);
        // When append returns false the text needs shaping: the pending run is drawn first so the
        // texts keep their order, then this text is drawn normally.
        if (mapGlyphs && d->deviceFont(painter, it.style).map->append(it.text, at, glyphs, positions))
            return;
        flush();
        painter.drawText(at, it.text);
    });
    flush();
    painter.restore();
}

void Report::render(QPainter &painter, QPagedPaintDevice &device, int from, int to) const
{
    // from and to are 1-based, with 0 meaning open: from 2 to 5 on a 3-page report paints indices
    // 1 and 2; a from past the last page paints nothing.
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? std::min(to, pageCount()) - 1 : pageCount() - 1;
    for (int i = first; i <= last; ++i) {
        // The device already holds its first page, so newPage comes only between pages.
        if (i > first)
            device.newPage();
        paintPage(painter, i, true);
    }
}

QStringList Report::pageTexts(int index) const
{
    QStringList out;
    if (index < 0 || index >= pageCount())
        return out;
    d->eachItem(index, [&out](const Item &it, double) {
        if (it.kind == Item::Text)
            out << it.text;
    });
    return out;
}

QStringList Report::crowdedTexts(int index, double gapMm) const
{
    QStringList out;
    if (index < 0 || index >= pageCount())
        return out;
    struct Span {
        double left, right, top, bottom;
        QString text;
    };
    std::vector<Span> spans;
    d->eachItem(index, [&](const Item &it, double dy) {
        if (it.kind != Item::Text)
            return;
        const Style &s = d->styles[size_t(it.style)];
        spans.push_back({it.textX, it.textX + s.advance(it.text), it.y + dy, it.y + dy + s.height, it.text});
    });
    const double gap = dots(gapMm);
    // Every ordered pair is checked, so the work grows with the square of the page's texts.
    for (size_t a = 0; a < spans.size(); ++a)
        for (size_t b = 0; b < spans.size(); ++b) {
            const Span &l = spans[a], &r = spans[b];
            // On one line: each reaches past the other's middle.
            const bool sameLine = l.top < (r.top + r.bottom) / 2 && r.top < (l.top + l.bottom) / 2;
            // r must start inside l, or within gap past l's right edge; when both start at the
            // same x only the pair with a < b counts, so that pair is reported once.
            if (a != b && sameLine && l.left <= r.left && r.left < l.right + gap
                && (l.left < r.left || a < b))
                out << l.text + u'|' + r.text;
        }
    return out;
}

TextFn Report::counter(const Level &level, const QString &format, bool inReport)
{
    const Level *l = &level;
    // The level is captured by pointer and read when the text is computed, so it shows the number
    // of the row being laid out.
    return [l, format, inReport](const Context &c) {
        if (c.emptyRow)
            return QString();
        const int n = inReport ? l->numberInReport() : l->number();
        // A format with %d has it replaced as text; otherwise arg fills %1, so the default format
        // turns row 3 into "3.".
        return format.contains(QStringLiteral("%d")) ? QString(format).replace(QStringLiteral("%d"), QString::number(n))
                                                     : format.arg(n);
    };
}

TextFn Report::pageOfPages(const QString &format)
{
    // With the default format, page 2 of 7 gives "Strona 2/7"; page and pages are 0 except where
    // the engine sets them.
    return [format](const Context &c) { return format.arg(c.page).arg(c.pages); };
}

} // namespace platform::report
