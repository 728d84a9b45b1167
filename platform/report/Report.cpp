#include "platform/report/Report.h"

#include "platform/db/DbError.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/report/GlyphMap.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>

namespace platform::report {

using platform::db::Decimal;
using platform::db::Query;

namespace {

// Layout happens in dots of 1/600 inch, whatever the device; painting scales
// to the device. Fonts are sized in these dots, so text measures the same on
// the PDF, the printer and the preview.
constexpr double kDpi = 600.0;
double dots(double mm) { return mm * kDpi / 25.4; }

// A text keeps this far from either side of its cell, so that the texts of
// two cells side by side never touch, however full they are (a number to the
// right of its cell beside a title at the left of the next).
constexpr double kInsetMm = 0.5;

} // namespace

// --- Band --------------------------------------------------------------

Cell &Band::add(double x, double width, const QString &text)
{
    return add(x, width, [text](const Context &) { return text; });
}

Cell &Band::add(double x, double width, TextFn text)
{
    Cell c;
    c.x_ = x;
    c.width_ = width;
    c.text_ = std::move(text);
    lines_.back().push_back(std::move(c));
    return lines_.back().back();
}

Cell &Band::field(double x, double width, const QString &fieldName, const QString &format)
{
    return add(x, width, [this, fieldName, format](const Context &c) -> QString {
        if (c.emptyRow || !source_ || !source_->isActive() || source_->isEmpty())
            return {};
        platform::db::Field f = source_->field(fieldName);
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
    rules_.push_back({x, width, bottom ? -1 : int(lines_.size()) - 1 + (lines_.back().empty() ? 0 : 1)});
    return *this;
}

bool Band::isEmpty() const
{
    if (minHeight_ > 0 || spaceAfter_ > 0 || !rules_.empty())
        return false;
    return std::all_of(lines_.begin(), lines_.end(), [](const auto &l) { return l.empty(); });
}

// --- Level -------------------------------------------------------------

Level::Level(Query *query, Level *parent, const QString &linkField)
    : query_(query), parent_(parent), linkField_(linkField)
{
    heading.source_ = header.source_ = detail.source_ = footer.source_ = query;
}

Level &Level::sub(Query *query, const QString &linkField)
{
    children_.push_back(std::unique_ptr<Level>(new Level(query, this, linkField)));
    return *children_.back();
}

void Level::reset()
{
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
            if (row > 0 && key == last) {
                ++index_[key].count;
                continue;
            }
            if (index_.contains(key))
                throw std::logic_error("report sub-detail is not ordered by its link field");
            index_.insert(key, Range{row + 1, 1});
            last = key;
        }
    }
    return index_.value(parentKey);
}

// --- Report ------------------------------------------------------------

namespace {

struct Style {
    QFont font;
    QColor color;
    double ascent = 0;
    double height = 0;
    double widest = 0; // the widest character's advance
    // Advances of the characters met so far: with kerning off a text's width
    // is the sum of its characters', and a statement measures the same
    // characters hundreds of thousands of times. Those of the Latin letters
    // in a table (-1 until met), the rest in a hash.
    static constexpr char16_t kTable = 0x180;
    std::shared_ptr<QFontMetricsF> metrics;
    std::shared_ptr<std::array<double, kTable>> table;
    std::shared_ptr<QHash<char16_t, double>> advances;

    double advance(QStringView text) const
    {
        double width = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < kTable) {
                double &a = (*table)[u];
                if (a < 0)
                    a = metrics->horizontalAdvance(c);
                width += a;
                continue;
            }
            auto it = advances->constFind(u);
            if (it == advances->constEnd())
                it = advances->insert(u, metrics->horizontalAdvance(c));
            width += *it;
        }
        return width;
    }
};

struct Item {
    enum Kind : quint8 { Text, Rule, Frame };
    Kind kind = Text;
    int style = 0;
    double x = 0, y = 0, width = 0, height = 0; // y relative to the band, then to the page
    double textX = 0;                           // where the text starts
    QString text;
};

struct Laid {
    std::vector<Item> items;
    double height = 0;
};

struct Page {
    std::vector<Item> items;
};

} // namespace

struct Report::Impl {
    Report *r;
    std::vector<Style> styles;
    std::map<std::tuple<int, bool, bool, QRgb>, int> styleIndex;
    std::vector<Page> pages;
    double bodyHeight = 0; // printable height, dots
    double headerHeight = 0, footerHeight = 0;
    double cursor = 0;
    double pageTop = 0; // where the data of the current page starts
    bool contentOnPage = false;
    Laid columnHeader;
    std::vector<Laid> repeating; // group headers to repeat on a continuing page
    // Bands that must not end a page: a heading, a group header, a master
    // line before its sub-details. They wait here until the band after them
    // is placed; when that one needs a new page, they move along with it.
    struct Kept {
        bool active = false;
        size_t page = 0;
        size_t item = 0;      // first item of the block on the current page
        double top = 0;       // where the block starts
        size_t repeating = 0; // group headers repeated before the block began
    } kept;
    // The styles' fonts as resolved for the device painted on (its dpi),
    // with their glyph maps; resolving one costs more than a page's texts.
    struct DeviceFont {
        int dpi = 0;
        QRawFont raw;
        std::shared_ptr<const GlyphMap> map;
    };
    std::vector<DeviceFont> deviceFonts;

    const DeviceFont &deviceFont(QPainter &painter, int style)
    {
        const int dpi = painter.device()->logicalDpiY();
        deviceFonts.resize(styles.size());
        DeviceFont &f = deviceFonts[size_t(style)];
        if (f.dpi != dpi) {
            painter.save();
            painter.setFont(styles[size_t(style)].font);
            f = DeviceFont{dpi, QRawFont::fromFont(painter.font()), GlyphMap::of(painter.font(), dpi)};
            painter.restore();
        }
        return f;
    }

    // Where the last band placed began.
    size_t placedPage = 0, placedItem = 0;
    double placedTop = 0;

    int style(double points, bool bold, bool italic, const QColor &color)
    {
        const int px = qRound(points * kDpi / 72.0 * 10);
        const auto key = std::make_tuple(px, bold, italic, color.rgba());
        auto it = styleIndex.find(key);
        if (it != styleIndex.end())
            return it->second;
        Style s;
        s.font = QFont(r->fontFamily);
        s.font.setPixelSize(qMax(1, qRound(px / 10.0)));
        s.font.setBold(bold);
        s.font.setItalic(italic);
        s.font.setKerning(false);
        s.color = color;
        s.metrics = std::make_shared<QFontMetricsF>(s.font);
        s.table = std::make_shared<std::array<double, Style::kTable>>();
        s.table->fill(-1);
        s.advances = std::make_shared<QHash<char16_t, double>>();
        s.ascent = s.metrics->ascent();
        s.height = s.metrics->height();
        s.widest = s.metrics->maxWidth();
        styles.push_back(s);
        styleIndex.emplace(key, int(styles.size()) - 1);
        return int(styles.size()) - 1;
    }

    // Lines of the text within width; a single word that fits only the whole
    // cell (room, the width with the cell's insets) stays whole.
    static QStringList wrapText(const QString &text, const Style &fm, double width, double room)
    {
        QStringList out;
        for (const QString &paragraph : text.split(u'\n')) {
            QString line;
            const QStringList words = paragraph.split(u' ');
            for (const QString &word : words) {
                const QString candidate = line.isEmpty() ? word : line + u' ' + word;
                if (line.isEmpty() || fm.advance(candidate) <= width) {
                    line = candidate;
                    continue;
                }
                out << line;
                line = word;
            }
            // A single word wider than the cell is broken by characters.
            while (fm.advance(line) > room && line.size() > 1) {
                qsizetype n = line.size() - 1;
                while (n > 1 && fm.advance(QStringView(line).left(n)) > width)
                    --n;
                out << line.left(n);
                line = line.mid(n);
            }
            out << line;
        }
        return out;
    }

    Laid measure(const Band &band, const Context &ctx)
    {
        Laid laid;
        double y = 0;
        auto rulesAt = [&](int line) {
            for (const auto &rule : band.rules_)
                if (rule.line == line) {
                    Item it;
                    it.kind = Item::Rule;
                    it.x = dots(rule.x);
                    it.width = dots(rule.width);
                    it.y = y;
                    laid.items.push_back(it);
                }
        };
        const int base = style(r->fontSize, false, false, Qt::black);
        size_t cells = band.rules_.size();
        for (const auto &line : band.lines_)
            cells += line.size();
        laid.items.reserve(cells);
        for (size_t li = 0; li < band.lines_.size(); ++li) {
            rulesAt(int(li));
            const auto &cells = band.lines_[li];
            if (cells.empty())
                continue;
            double lineHeight = styles[size_t(base)].height;
            std::vector<size_t> frames;
            for (const Cell &c : cells) {
                if (c.hidden_ || c.width_ <= 0 || (c.condition_ && !c.condition_()))
                    continue;
                const int si = style(c.size_ > 0 ? c.size_ : r->fontSize, c.bold_, c.italic_, c.color_);
                const Style &s = styles[size_t(si)];
                const QString text = c.text_ ? c.text_(ctx) : QString();
                const double x = dots(c.x_), w = dots(c.width_);
                const double inset = std::min(dots(kInsetMm), w / 4);
                double ty = y;
                auto put = [&](const QString &part) {
                    if (!part.isEmpty()) {
                        Item it;
                        it.kind = Item::Text;
                        it.style = si;
                        it.x = x;
                        it.width = w;
                        it.y = ty;
                        it.height = s.height;
                        it.text = part;
                        // A text that fills its cell keeps what room there is on
                        // both sides alike; most texts are too short to need
                        // measuring for it.
                        const bool measured = (c.align_ & (Qt::AlignRight | Qt::AlignHCenter))
                                              || s.widest * double(part.size()) > w - 2 * inset;
                        const double adv = measured ? s.advance(part) : 0;
                        const double pad = measured ? std::clamp((w - adv) / 2, 0.0, inset) : inset;
                        it.textX = x + pad;
                        if (c.align_ & (Qt::AlignRight | Qt::AlignHCenter))
                            it.textX = (c.align_ & Qt::AlignRight) ? x + w - pad - adv : x + (w - adv) / 2;
                        laid.items.push_back(std::move(it));
                    }
                    ty += s.height;
                };
                // Most cells hold one line of text: no list is made for it.
                if (c.wrap_ || text.contains(u'\n')) {
                    const QStringList parts = c.wrap_ ? wrapText(text, s, w - 2 * inset, w) : text.split(u'\n');
                    for (const QString &part : parts)
                        put(part);
                } else {
                    put(text);
                }
                lineHeight = std::max(lineHeight, ty - y);
                if (c.frame_) {
                    Item it;
                    it.kind = Item::Frame;
                    it.x = x;
                    it.width = w;
                    it.y = y;
                    frames.push_back(laid.items.size());
                    laid.items.push_back(it);
                }
            }
            for (size_t f : frames)
                laid.items[f].height = lineHeight;
            y += lineHeight;
        }
        rulesAt(-1);
        rulesAt(int(band.lines_.size()));
        laid.height = std::max(y, dots(band.minHeight_)) + dots(band.spaceAfter_);
        return laid;
    }

    void placeAt(const Laid &laid, double top)
    {
        for (const Item &it : laid.items) {
            Item copy = it;
            copy.y += top;
            pages.back().items.push_back(std::move(copy));
        }
    }

    // A band laid out for this place only: its items move to the page.
    void placeAt(Laid &&laid, double top)
    {
        auto &items = pages.back().items;
        for (Item &it : laid.items) {
            it.y += top;
            items.push_back(std::move(it));
        }
    }

    void newPage()
    {
        pages.emplace_back();
        cursor = headerHeight;
        contentOnPage = false;
        if (pages.size() == 1 && !r->title_.isEmpty()) {
            const Laid t = measure(r->title_, Context{});
            placeAt(t, cursor);
            cursor += t.height;
        }
        placeAt(columnHeader, cursor);
        cursor += columnHeader.height;
        for (const Laid &h : repeating) {
            placeAt(h, cursor);
            cursor += h.height;
        }
        pageTop = cursor;
    }

    double bottom() const { return bodyHeight - footerHeight; }

    // Every item of a page as it is painted: the page header's, the page's
    // own, and the page footer's, which lies below the body (dy).
    template <class Fn>
    void eachItem(int index, Fn fn)
    {
        Context ctx;
        ctx.page = index + 1;
        ctx.pages = int(pages.size());
        if (!r->pageHeader_.isEmpty())
            for (const Item &it : measure(r->pageHeader_, ctx).items)
                fn(it, 0.0);
        for (const Item &it : pages[size_t(index)].items)
            fn(it, 0.0);
        if (!r->pageFooter_.isEmpty())
            for (const Item &it : measure(r->pageFooter_, ctx).items)
                fn(it, bottom());
    }

    // Moves the waiting block to a new page, so that it starts the page
    // together with the band that follows it. Nothing moves when the block
    // already starts the page (moving would not help).
    bool moveKept()
    {
        if (!kept.active || kept.page + 1 != pages.size() || kept.top <= pageTop + 0.5)
            return false;
        auto &items = pages.back().items;
        std::vector<Item> moved(items.begin() + std::ptrdiff_t(kept.item), items.end());
        items.erase(items.begin() + std::ptrdiff_t(kept.item), items.end());
        const double height = cursor - kept.top;
        // Headers that began inside the block move with it, not repeated.
        std::vector<Laid> inside(repeating.begin() + std::ptrdiff_t(kept.repeating), repeating.end());
        repeating.resize(kept.repeating);
        newPage();
        repeating.insert(repeating.end(), inside.begin(), inside.end());
        const double shift = cursor - kept.top;
        kept.page = pages.size() - 1;
        kept.item = pages.back().items.size();
        kept.top = cursor;
        for (Item &it : moved) {
            it.y += shift;
            pages.back().items.push_back(std::move(it));
        }
        cursor += height;
        contentOnPage = true;
        return true;
    }

    // Puts a laid-out band on the page: on the next page when it does not
    // fit, and line by line over several pages when it is taller than a page.
    void place(Laid &&laid)
    {
        if (cursor + laid.height > bottom() && contentOnPage && !moveKept())
            newPage();
        contentOnPage = true;
        placedPage = pages.size() - 1;
        placedItem = pages.back().items.size();
        placedTop = cursor;
        if (cursor + laid.height <= bottom()) {
            const double height = laid.height;
            placeAt(std::move(laid), cursor);
            cursor += height;
            return;
        }
        std::vector<Item> items = std::move(laid.items);
        std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.y < b.y; });
        double base = cursor;
        for (const Item &it : items) {
            if (it.kind == Item::Text && base + it.y + it.height > bottom() && base + it.y > pageTop + 0.5) {
                newPage();
                contentOnPage = true;
                base = cursor - it.y;
            }
            Item copy = it;
            copy.y += base;
            if (copy.kind == Item::Frame)
                copy.height = std::min(copy.height, bottom() - copy.y);
            pages.back().items.push_back(std::move(copy));
        }
        cursor = base + laid.height;
    }

    // Prints a band for the current row; returns what it laid out when asked
    // to (a group header to repeat). A band kept with the next one waits for
    // it (see Kept).
    Laid printBand(const Band &band, const Context &ctx = {}, bool keepWithNext = false, bool keepLaid = false)
    {
        if (band.isEmpty() || (band.condition_ && !band.condition_()))
            return {};
        if (band.newPage_ && contentOnPage) {
            kept.active = false;
            newPage();
        }
        Laid laid = measure(band, ctx);
        Laid copy = keepLaid ? laid : Laid{};
        const size_t repeatingBefore = repeating.size();
        place(std::move(laid));
        if (!keepWithNext)
            kept.active = false;
        else if (!kept.active)
            kept = Kept{true, placedPage, placedItem, placedTop, repeatingBefore};
        return copy;
    }

    // Whether a row of the level has sub-detail rows to keep its line with.
    static bool hasSubRows(Level &level, const QString &key)
    {
        return std::any_of(level.children_.begin(), level.children_.end(), [&](const auto &child) {
            return child->query_->isActive() && child->rowsOf(key).count > 0;
        });
    }

    // The rows of a level under one parent row: heading, then per row its
    // header, detail, sub-details and footer.
    bool runLevel(Level &level, Level::Range range, const std::function<bool(int, int)> &progress,
                  int &done, int total)
    {
        Query *q = level.query_;
        std::vector<int> rows;
        rows.reserve(size_t(range.count));
        for (int rec = range.first; rec < range.first + range.count; ++rec) {
            q->setRecNo(rec);
            if (level.rowIf && !level.rowIf())
                continue;
            if (level.requireRowsOf && level.requireRowsOf->query_->isActive() &&
                level.requireRowsOf->rowsOf(q->value(level.keyField).toString()).count == 0)
                continue;
            rows.push_back(rec);
        }
        level.number_ = 0;
        if (rows.empty()) {
            if (level.printWhenEmpty) {
                Context empty;
                empty.emptyRow = true;
                printBand(level.heading, empty, true);
                printBand(level.detail, empty);
            }
            return true;
        }
        printBand(level.heading, {}, true);
        for (int rec : rows) {
            q->setRecNo(rec);
            ++level.number_;
            ++level.numberInReport_;
            for (auto &s : r->sums_) {
                if (s->per_ == &level)
                    s->group_ = Decimal();
                if (s->of_ == &level) {
                    const Decimal v = s->value_();
                    s->group_ += v;
                    s->total_ += v;
                }
            }
            const QString key = level.children_.empty() ? QString() : q->value(level.keyField).toString();
            Laid header = printBand(level.header, {}, true, level.repeatHeader);
            if (level.repeatHeader)
                repeating.push_back(std::move(header));
            printBand(level.detail, {}, hasSubRows(level, key));
            if (!level.children_.empty()) {
                for (auto &child : level.children_) {
                    if (!child->query_->isActive())
                        continue;
                    if (!runLevel(*child, child->rowsOf(key), progress, done, total))
                        return false;
                    q->setRecNo(rec);
                }
            }
            printBand(level.footer);
            if (level.repeatHeader)
                repeating.pop_back();
            if (!level.parent_ && progress && (++done % 100 == 0) && !progress(done, total))
                return false;
        }
        return true;
    }
};

Report::Report() : d(std::make_unique<Impl>())
{
    d->r = this;
}

Report::~Report() = default;

Level &Report::master(Query *query)
{
    master_.reset(new Level(query, nullptr, QString()));
    for (Band *b : {&title_, &pageHeader_, &columnHeader_, &summary_, &pageFooter_})
        b->source_ = query;
    return *master_;
}

Sum &Report::sum(Level &of, std::function<Decimal()> value, Level *perGroupOf)
{
    auto s = std::make_unique<Sum>();
    s->of_ = &of;
    s->per_ = perGroupOf;
    s->value_ = std::move(value);
    sums_.push_back(std::move(s));
    return *sums_.back();
}

QPageLayout Report::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool Report::build(const std::function<bool(int, int)> &progress)
{
    built_ = false;
    rows_ = 0;
    d->pages.clear();
    d->repeating.clear();
    d->kept = {};
    for (auto &s : sums_)
        s->group_ = s->total_ = Decimal();
    prepare();
    const QSizeF sheet = pageLayout().fullRect(QPageLayout::Millimeter).size();
    d->bodyHeight = dots(sheet.height() - margins.top() - margins.bottom());
    Context one;
    one.page = one.pages = 1;
    d->headerHeight = pageHeader_.isEmpty() ? 0 : d->measure(pageHeader_, one).height;
    d->footerHeight = pageFooter_.isEmpty() ? 0 : d->measure(pageFooter_, one).height;
    d->columnHeader = columnHeader_.isEmpty() ? Laid{} : d->measure(columnHeader_, Context{});
    d->newPage();
    if (master_ && master_->query_ && master_->query_->isActive()) {
        master_->reset();
        const int total = master_->query_->recordCount();
        int done = 0;
        if (!d->runLevel(*master_, Level::Range{1, total}, progress, done, total))
            return false;
        rows_ = master_->numberInReport_;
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
    painter.scale(dev->logicalDpiX() / kDpi, dev->logicalDpiY() / kDpi);
    painter.translate(dots(margins.left()), dots(margins.top()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QLineF> lines;
    std::vector<QRectF> frames;
    d->eachItem(index, [&](const Item &it, double dy) {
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
        const QPointF at(it.textX, it.y + dy + s.ascent);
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
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? std::min(to, pageCount()) - 1 : pageCount() - 1;
    for (int i = first; i <= last; ++i) {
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
    for (size_t a = 0; a < spans.size(); ++a)
        for (size_t b = 0; b < spans.size(); ++b) {
            const Span &l = spans[a], &r = spans[b];
            // On one line: each reaches past the other's middle.
            const bool sameLine = l.top < (r.top + r.bottom) / 2 && r.top < (l.top + l.bottom) / 2;
            if (a != b && sameLine && l.left <= r.left && r.left < l.right + gap
                && (l.left < r.left || a < b))
                out << l.text + u'|' + r.text;
        }
    return out;
}

TextFn Report::counter(const Level &level, const QString &format, bool inReport)
{
    const Level *l = &level;
    return [l, format, inReport](const Context &c) {
        if (c.emptyRow)
            return QString();
        const int n = inReport ? l->numberInReport() : l->number();
        return format.contains(QStringLiteral("%d")) ? QString(format).replace(QStringLiteral("%d"), QString::number(n))
                                                     : format.arg(n);
    };
}

TextFn Report::pageOfPages(const QString &format)
{
    return [format](const Context &c) { return format.arg(c.page).arg(c.pages); };
}

} // namespace platform::report
