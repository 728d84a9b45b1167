#include "platform/ui/DbMemo.h"

#include "platform/db/ColumnLength.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"

#include <QTextCursor>

namespace platform::ui {

DbMemo::DbMemo(platform::db::Query *query, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent), link_(nullptr)
{
    // Connected before the link, so that an over-long text is cut before the
    // link writes it.
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::enforceMaxLength);
    link_ = new platform::db::FieldLink(query, field, this);
}

void DbMemo::setDataReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

void DbMemo::setMaxLength(int maxLength)
{
    maxLength_ = maxLength;
    enforceMaxLength();
}

void DbMemo::enforceMaxLength()
{
    // Without a length of its own the memo takes what its column takes.
    const int limit = maxLength_ > 0 || !link_ || !link_->query()
                          ? maxLength_
                          : platform::db::fieldMaxLength(*link_->query(), link_->fieldName());
    if (limit <= 0 || toPlainText().size() <= limit || !link_)
        return;
    // A longer value already stored is shown whole; the limit is on typing.
    platform::db::Query *q = link_->query();
    if (q && q->isActive() && q->fieldIndex(link_->fieldName()) >= 0
        && toPlainText() == q->value(link_->fieldName()).toString())
        return;
    QTextCursor cursor = textCursor();
    const int position = qMin(cursor.position(), limit);
    const QSignalBlocker quiet(this);
    setPlainText(toPlainText().left(limit));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

} // namespace platform::ui
