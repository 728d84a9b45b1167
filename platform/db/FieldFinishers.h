#pragma once
// What the edits bound to a query still have to do with what the clerk typed
// before the record is written (an edit's exit handler, when the save comes
// from a button that takes no focus). The query runs them first thing in
// every post.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace platform::db {

class FieldFinishers : public QObject {
    Q_OBJECT
public:
    // The finisher goes with its owner.
    static void add(QObject *query, QObject *owner, std::function<void()> finish);
    // Runs the query's finishers; what one throws stops the post.
    static void run(const QObject *query);

private:
    explicit FieldFinishers(QObject *query);
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> finishers_;
};

} // namespace platform::db
