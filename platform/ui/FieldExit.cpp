#include "platform/ui/FieldExit.h"

#include "platform/db/FieldFinishers.h"
#include "platform/ui/DbEdit.h"

#include <QEvent>
#include <QFocusEvent>

namespace platform::ui {

using platform::db::Query;

FieldExit::FieldExit(DbEdit *edit, std::function<void()> handler, Leaving when)
    : QObject(edit), edit_(edit), query_(edit->query()), handler_(std::move(handler)), when_(when)
{
    // The row is taken once the text has reached the field: a key typed into
    // an empty list has started its new row by then.
    connect(edit, &QLineEdit::textEdited, this, [this] { typing_ = true; });
    connect(edit, &QLineEdit::textChanged, this, &FieldExit::typed);
    if (query_) {
        platform::db::FieldFinishers::add(query_, this, [this] { beforePost(); });
        // A record left without a post (cancelled, closed) takes what was
        // typed with it; a post has run the handler before.
        connect(query_, &Query::stateChanged, this, [this] {
            if (query_ && !query_->isEditing())
                armed_ = false;
            else if (edit_->hasFocus())
                editing();
        });
    }
    edit->installEventFilter(this);
}

void FieldExit::typed()
{
    if (!std::exchange(typing_, false) || !query_ || !query_->isActive())
        return;
    armed_ = true;
    row_ = query_->bookmark();
}

void FieldExit::editing()
{
    if (when_ != Leaving::InEdit || armed_ || !query_ || !query_->isActive() || !query_->isEditing())
        return;
    armed_ = true;
    row_ = query_->bookmark();
}

bool FieldExit::onTypedRow() const
{
    if (!query_ || !query_->isActive() || !query_->bookmarkValid(row_))
        return false;
    const platform::db::Bookmark current = query_->bookmark();
    return current.row == row_.row && current.generation == row_.generation;
}

void FieldExit::run()
{
    const bool sameRow = onTypedRow();
    armed_ = false;
    if (sameRow && handler_)
        handler_();
}

void FieldExit::beforePost()
{
    // A text that cannot be written stops the post by itself, and the
    // handler runs when it has been mended.
    if (armed_ && edit_->isTextValid())
        run();
}

bool FieldExit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && event->type() == QEvent::FocusIn)
        editing();
    if (watched == edit_ && event->type() == QEvent::FocusOut && armed_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            run();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::ui
