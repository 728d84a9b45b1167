#pragma once
// What a form does when the clerk leaves a data-aware edit (the edit's exit
// handler), bound to the row the clerk typed into the edit. It runs when the
// edit loses the focus while its query is still on that row, or, while the
// edit still holds the focus, just before the query posts that row (a save
// from a button that takes no focus). Once the query is on another row, has
// been reopened or has dropped the edit, the handler does not run: the row
// current then is not the one the text was typed for. A focus taken by a
// message box or a menu is no leaving of the edit.
//
// With Leaving::InEdit the handler runs also when nothing was typed: the
// edit is left on the row that was in edit while the edit held the focus.

#include "platform/db/Query.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform::ui {

class DbEdit;

class FieldExit : public QObject {
    Q_OBJECT
public:
    enum class Leaving { Typed, InEdit };

    // The handler of an edit bound to a query; it lives as long as the edit.
    FieldExit(DbEdit *edit, std::function<void()> handler, Leaving when = Leaving::Typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed();
    // The edit holds the focus on a row in edit: that row is the one left.
    void editing();
    void beforePost();
    bool onTypedRow() const;
    void run();

    DbEdit *edit_;
    QPointer<platform::db::Query> query_;
    std::function<void()> handler_;
    Leaving when_;
    bool typing_ = false; // a key of the clerk's is changing the text
    bool armed_ = false;  // typed, not yet finished
    platform::db::Bookmark row_;
};

} // namespace platform::ui
