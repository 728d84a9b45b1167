// Placing the bands of a report on pages: the rows of its levels in order,
// page breaks that keep a heading with what stands under it, and groups
// that move whole to the next page or continue there under their heading.
#include "platform/report/ReportLayout.h"

#include "platform/db/Query.h"

#include <algorithm>

namespace platform::report {

using platform::db::Decimal;
using platform::db::Query;

void Report::Impl::start()
{
    pages.clear();
    blocks.clear();
    kept = {};
}

void Report::Impl::placeAt(const Laid &laid, double top)
{
    for (const Item &it : laid.items) {
        Item copy = it;
        copy.y += top;
        pages.back().items.push_back(std::move(copy));
    }
}

// A band laid out for this place only: its items move to the page.
void Report::Impl::placeAt(Laid &&laid, double top)
{
    auto &items = pages.back().items;
    for (Item &it : laid.items) {
        it.y += top;
        items.push_back(std::move(it));
    }
}

size_t Report::Impl::startedBlocks() const
{
    return size_t(std::count_if(blocks.begin(), blocks.end(), [](const Block &b) { return b.started; }));
}

// The heading of a block that goes on over this page, marked as continued:
// the mark follows the text of the cell meant for it, or the widest text of
// the heading's first line; where the cell has no room left, it takes a line
// of its own below the heading.
void Report::Impl::repeatHeading(const Block &b)
{
    const auto &source = pages[b.page].items;
    const auto first = source.begin() + std::ptrdiff_t(b.item);
    std::vector<Item> items(first, first + std::ptrdiff_t(b.headItems));
    Item *marked = nullptr;
    double firstLine = 1e300;
    for (const Item &it : items)
        if (it.kind == Item::Text)
            firstLine = std::min(firstLine, it.y);
    for (Item &it : items) {
        if (it.kind != Item::Text)
            continue;
        if (it.mark) {
            marked = &it;
            break;
        }
        if (it.y == firstLine && (!marked || it.width > marked->width))
            marked = &it;
    }
    double height = b.headHeight;
    if (marked) {
        const Style &s = styles[size_t(marked->style)];
        const double extra = s.advance(kContinuedMark);
        if (marked->align == Item::Right)
            marked->textX -= extra;
        else if (marked->align == Item::Centre)
            marked->textX -= extra / 2;
        if (marked->textX >= marked->x && marked->textX + s.advance(marked->text) + extra <= marked->x + marked->width) {
            marked->text += kContinuedMark;
        } else {
            Item mark = *marked;
            mark.text = kContinuedMark.trimmed();
            mark.align = Item::Left;
            mark.textX = mark.x + std::min(dots(0.5), mark.width / 4);
            mark.y = b.top + b.headHeight;
            items.push_back(mark);
            height += s.height;
            if (marked->align == Item::Right)
                marked->textX += extra;
            else if (marked->align == Item::Centre)
                marked->textX += extra / 2;
        }
    }
    for (Item &it : items)
        it.y += cursor - b.top;
    pages.back().items.insert(pages.back().items.end(), items.begin(), items.end());
    cursor += height;
}

// A new page: its title (the first only), the column header, and the
// headings of the first `continuing` blocks, which go on over it. Headings
// that would fill more than half a page are left out.
void Report::Impl::newPage(size_t continuing)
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
    const double limit = cursor + (bottom() - cursor) / 2;
    for (size_t i = 0, seen = 0; i < blocks.size() && seen < continuing; ++i) {
        const Block &b = blocks[i];
        if (!b.started)
            continue;
        ++seen;
        if (b.headItems > 0 && cursor + b.headHeight <= limit)
            repeatHeading(b);
    }
    pageTop = cursor;
}

// Makes room for a band of `height` that does not fit below the cursor by
// moving to the next page what must not stay apart from it: of the kept
// bands and the blocks begun on this page, the outermost that fits on the
// next page with the headings that continue there; a block only when it
// fits there whole, since a longer one would leave this page nearly empty
// and break anyway. False when none does.
bool Report::Impl::makeRoom(double height)
{
    const size_t page = pages.size() - 1;
    struct Start {
        size_t item;
        double top;
        Block *block; // none for kept bands
    };
    std::vector<Start> starts;
    if (kept.active && kept.page == page)
        starts.push_back({kept.item, kept.top, nullptr});
    for (Block &b : blocks)
        if (b.started && b.page == page)
            starts.push_back({b.item, b.top, &b});
    std::stable_sort(starts.begin(), starts.end(), [](const Start &a, const Start &b) { return a.item < b.item; });
    double freshTop = headerHeight + columnHeader.height;
    const double limit = freshTop + (bottom() - freshTop) / 2;
    for (const Start &s : starts) {
        if (s.top <= pageTop + 0.5)
            continue; // it starts the page already: moving would not help
        double headings = freshTop;
        for (const Block &b : blocks)
            if (b.started && (b.page < page || b.item < s.item) && b.headItems > 0 && headings + b.headHeight <= limit)
                headings += b.headHeight + styles[0].height; // room for a mark on a line of its own
        double need = (cursor - s.top) + height;
        if (s.block && headings + need <= bottom())
            need = std::max(need, wholeHeight(*s.block, bottom() - headings));
        if (headings + need <= bottom()) {
            moveFrom(s.item, s.top);
            return true;
        }
    }
    return false;
}

// The height of a block's row laid out whole (its header, detail,
// sub-details and footer), measured once, past `limit` no further. The
// queries, counters and sums are left as the layout had them.
double Report::Impl::wholeHeight(Block &b, double limit)
{
    if (b.whole >= 0 && (b.whole <= b.wholeLimit || limit <= b.wholeLimit))
        return b.whole;
    std::vector<std::pair<Query *, int>> positions;
    std::vector<std::tuple<Level *, int, int>> numbers;
    const std::function<void(Level &)> note = [&](Level &l) {
        positions.emplace_back(l.query_, l.query_->recNo());
        numbers.emplace_back(&l, l.number_, l.numberInReport_);
        for (auto &c : l.children_)
            note(*c);
    };
    note(*r->master_);
    std::vector<std::pair<Decimal, Decimal>> sums;
    for (const auto &s : r->sums_)
        sums.emplace_back(s->group_, s->total_);
    const auto restore = [&] {
        dry = false;
        for (const auto &[q, rec] : positions)
            if (q->isActive() && q->recNo() != rec)
                q->setRecNo(rec);
        for (const auto &[l, n, inReport] : numbers) {
            l->number_ = n;
            l->numberInReport_ = inReport;
        }
        for (size_t i = 0; i < sums.size(); ++i) {
            r->sums_[i]->group_ = sums[i].first;
            r->sums_[i]->total_ = sums[i].second;
        }
    };
    dry = true;
    dryHeight = 0;
    dryLimit = limit;
    int done = 0;
    try {
        b.level->query_->setRecNo(b.rec);
        runRow(*b.level, b.rec, {}, done, 0);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    b.whole = dryHeight;
    b.wholeLimit = limit;
    return b.whole;
}

// Moves the items of this page from `item` (which begins at `top`) on to a
// new page, below the headings of the blocks that began before them.
void Report::Impl::moveFrom(size_t item, double top)
{
    const size_t page = pages.size() - 1;
    auto &items = pages.back().items;
    std::vector<Item> moved(items.begin() + std::ptrdiff_t(item), items.end());
    items.erase(items.begin() + std::ptrdiff_t(item), items.end());
    const auto movesAlong = [&](size_t p, size_t i) { return p == page && i >= item; };
    const double height = cursor - top;
    size_t continuing = 0;
    for (const Block &b : blocks)
        if (b.started && !movesAlong(b.page, b.item))
            ++continuing;
    newPage(continuing);
    const double shift = cursor - top;
    const size_t base = pages.back().items.size();
    const auto follow = [&](size_t &p, size_t &i, double &t) {
        p = pages.size() - 1;
        i = i - item + base;
        t += shift;
    };
    if (kept.active && movesAlong(kept.page, kept.item))
        follow(kept.page, kept.item, kept.top);
    for (Block &b : blocks)
        if (b.started && movesAlong(b.page, b.item))
            follow(b.page, b.item, b.top);
    for (Item &it : moved) {
        it.y += shift;
        pages.back().items.push_back(std::move(it));
    }
    cursor += height;
    contentOnPage = true;
}

// Puts a laid-out band on the page: on the next page when it does not fit,
// and line by line over several pages when it is taller than a page.
void Report::Impl::place(Laid &&laid)
{
    // A band taller than any page starts where it is.
    const bool fitsAPage = laid.height <= bottom() - headerHeight - columnHeader.height;
    if (cursor + laid.height > bottom() && contentOnPage && fitsAPage && !makeRoom(laid.height))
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

// After a band is placed: the blocks it opens start where it began, and a
// heading band becomes (part of) the heading of the innermost block.
void Report::Impl::placed(bool heading)
{
    for (Block &b : blocks)
        if (!b.started) {
            b.started = true;
            b.page = placedPage;
            b.item = placedItem;
            b.top = placedTop;
        }
    if (!heading || blocks.empty() || blocks.back().headDone)
        return;
    Block &b = blocks.back();
    const bool onePage = b.page == pages.size() - 1;
    b.headItems = onePage ? pages.back().items.size() - b.item : 0;
    b.headHeight = onePage ? cursor - b.top : 0;
}

// Prints a band for the current row; false when it prints nothing. A band
// kept with the next one waits for it (see Kept); a heading band heads the
// innermost block.
bool Report::Impl::printBand(const Band &band, const Context &ctx, bool keepWithNext, bool heading)
{
    if (band.isEmpty() || (band.condition_ && !band.condition_()))
        return false;
    if (dry) {
        dryHeight += measure(band, ctx).height;
        return true;
    }
    if (band.newPage_ && contentOnPage) {
        kept.active = false;
        newPage();
    }
    place(measure(band, ctx));
    placed(heading);
    if (!keepWithNext)
        kept.active = false;
    else if (!kept.active)
        kept = Kept{true, placedPage, placedItem, placedTop};
    return true;
}

// Whether a row of the level has sub-detail rows to keep its line with.
bool Report::Impl::hasSubRows(Level &level, const QString &key)
{
    return std::any_of(level.children_.begin(), level.children_.end(), [&](const auto &child) {
        return child->query_->isActive() && child->rowsOf(key).count > 0;
    });
}

// The rows of a level under one parent row: heading, then per row its
// header, detail, sub-details and footer.
bool Report::Impl::runLevel(Level &level, Level::Range range, const std::function<bool(int, int)> &progress,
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
        return !(dry && dryHeight > dryLimit);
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
        if (!runRow(level, rec, progress, done, total))
            return false;
        if (!level.parent_ && progress && (++done % 100 == 0) && !progress(done, total))
            return false;
    }
    return true;
}

// One row of a level with its header, detail, sub-details and footer; false
// when cancelled, or when a row measured whole has passed its limit.
bool Report::Impl::runRow(Level &level, int rec, const std::function<bool(int, int)> &progress, int &done,
                          int total)
{
    Query *q = level.query_;
    const QString key = level.children_.empty() ? QString() : q->value(level.keyField).toString();
    const bool subRows = !level.children_.empty() && hasSubRows(level, key);
    const bool block = !dry && level.keepAsGroup && (subRows || level.repeatHeader);
    if (block) {
        blocks.emplace_back();
        blocks.back().level = &level;
        blocks.back().rec = rec;
    }
    // The header heads the block; a row without one is headed by its detail.
    const bool headed = printBand(level.header, {}, true, block);
    printBand(level.detail, {}, subRows, block && !headed);
    if (block)
        blocks.back().headDone = true;
    if (dry && dryHeight > dryLimit)
        return false;
    for (auto &child : level.children_) {
        if (!child->query_->isActive())
            continue;
        if (!runLevel(*child, child->rowsOf(key), progress, done, total))
            return false;
        q->setRecNo(rec);
    }
    printBand(level.footer);
    if (block)
        blocks.pop_back();
    return !(dry && dryHeight > dryLimit);
}

} // namespace platform::report
