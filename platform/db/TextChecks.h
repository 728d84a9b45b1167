#pragma once
// What the edits bound to a query hold that cannot be written into their
// fields. The query asks before every post: while any edit says so, the post
// stops with that edit's message and the row stays in edit, so that a move, a
// close or a save that posts loses nothing typed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace platform::db {

class TextChecks : public QObject {
    Q_OBJECT
public:
    // The check (a Polish message; empty when the text can be written) goes
    // with its owner.
    static void add(QObject *query, QObject *owner, std::function<QString()> check);
    // Throws DbError with the first message of the query's checks.
    static void require(const QObject *query);

private:
    explicit TextChecks(QObject *query);
    std::vector<std::pair<QPointer<QObject>, std::function<QString()>>> checks_;
};

} // namespace platform::db
