/*
 * Keeps the marks in order_, a vector indexed by row id whose entry is the mark's sequence number,
 * tied to the generation read from the dataset's bookmarks. follow and setMarked drop all marks
 * when the generation changes; rows and anyShown read the marks only while the query's generation
 * still matches.
 */
#include "platform/ui/RowMarks.h"

#include <algorithm>

namespace platform::ui {

using platform::db::Bookmark;
using platform::db::Query;

namespace {

// The generation of the dataset's rows; 0 when it has none to mark.
quint64 generationOf(const Query &query)
{
    return query.isActive() && query.recordCount() > 0 ? query.bookmarkAt(0).generation : 0;
}

} // namespace

bool RowMarks::follow(const Query &query)
{
    // A filter that hides every row keeps the marks for when it shows them again.
    if (query.isActive() && query.recordCount() == 0)
        return false;
    const quint64 generation = generationOf(query);
    if (generation == generation_)
        return false;
    // The result says whether there were marks to drop, not whether the generation moved.
    const bool dropped = count_ > 0;
    clear();
    generation_ = generation;
    return dropped;
}

void RowMarks::clear()
{
    order_.clear();
    next_ = 0;
    count_ = 0;
}

bool RowMarks::isMarked(const Bookmark &row) const
{
    return count_ > 0 && !row.isNull() && row.generation == generation_ && size_t(row.row) < order_.size()
           && order_[size_t(row.row)] != 0;
}

bool RowMarks::setMarked(const Bookmark &row, bool marked)
{
    if (row.isNull())
        return false;
    // A bookmark from another opening starts the marks afresh under its generation.
    if (row.generation != generation_) {
        clear();
        generation_ = row.generation;
    }
    const size_t id = size_t(row.row);
    if (!marked) {
        if (id >= order_.size() || order_[id] == 0)
            return false;
        order_[id] = 0;
        --count_;
        return true;
    }
    // Already marked: its number, and so its place in the order, stays.
    if (id < order_.size() && order_[id] != 0)
        return false;
    if (id >= order_.size())
        order_.resize(std::max(id + 1, order_.size() * 2), 0);
    // Numbers start at 1, since 0 means unmarked.
    order_[id] = ++next_;
    ++count_;
    return true;
}

std::vector<int> RowMarks::rows(const Query &query) const
{
    std::vector<int> rows;
    if (count_ == 0 || generationOf(query) != generation_)
        return rows;
    std::vector<std::pair<quint32, int>> marked;
    marked.reserve(size_t(count_));
    const int shown = query.recordCount();
    // Stops early once all count_ marks have been found among the shown rows.
    for (int r = 0; r < shown && int(marked.size()) < count_; ++r) {
        const size_t id = size_t(query.bookmarkAt(r).row);
        if (id < order_.size() && order_[id] != 0)
            marked.emplace_back(order_[id], r);
    }
    // Marked all at once, rows come in their marking order already.
    if (!std::is_sorted(marked.begin(), marked.end()))
        std::sort(marked.begin(), marked.end());
    // Pairs sort by marking number first, so the shown indexes come out in marking order.
    rows.reserve(marked.size());
    for (const auto &m : marked)
        rows.push_back(m.second);
    return rows;
}

bool RowMarks::anyShown(const Query &query) const
{
    if (count_ == 0 || generationOf(query) != generation_)
        return false;
    const int shown = query.recordCount();
    for (int r = 0; r < shown; ++r)
        if (isMarked(query.bookmarkAt(r)))
            return true;
    return false;
}

} // namespace platform::ui
