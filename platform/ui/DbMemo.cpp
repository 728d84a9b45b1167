#include "platform/ui/DbMemo.h"

#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"

#include <QTextCursor>

namespace platform::ui {

DbMemo::DbMemo(platform::db::Query *query, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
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
    if (maxLength_ <= 0 || toPlainText().size() <= maxLength_ || !link_)
        return;
    // A longer value already stored is shown whole; the limit is on typing.
    platform::db::Query *q = link_->query();
    if (q && q->isActive() && q->fieldIndex(link_->fieldName()) >= 0
        && toPlainText() == q->value(link_->fieldName()).toString())
        return;
    QTextCursor cursor = textCursor();
    const int position = qMin(cursor.position(), maxLength_);
    const QSignalBlocker quiet(this);
    setPlainText(toPlainText().left(maxLength_));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

} // namespace platform::ui
