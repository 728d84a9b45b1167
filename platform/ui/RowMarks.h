#pragma once
// The rows a clerk marked in a list, apart from the list's current row. They
// are kept by the rows' ids in the dataset, so that they stay with their rows
// while the dataset moves, sorts or filters, and they end when the dataset is
// read again. Marking every row of a list of a million costs one pass over it.

#include "platform/db/Query.h"

#include <vector>

namespace platform::ui {

class RowMarks {
public:
    // Marks of the dataset's current opening: none after it was read again.
    // Whether marks were dropped.
    bool follow(const platform::db::Query &query);
    void clear();
    bool isEmpty() const { return count_ == 0; }

    bool isMarked(const platform::db::Bookmark &row) const;
    // Whether the mark changed.
    bool setMarked(const platform::db::Bookmark &row, bool marked);

    // The marked rows shown (0-based, in the order shown), in the order in
    // which they were marked; a row marked again counts from its last marking.
    std::vector<int> rows(const platform::db::Query &query) const;
    // Whether any row shown is marked, without listing them.
    bool anyShown(const platform::db::Query &query) const;

private:
    quint64 generation_ = 0;
    std::vector<quint32> order_; // by row id: 0 unmarked, else when it was marked
    quint32 next_ = 0;
    int count_ = 0;
};

} // namespace platform::ui
