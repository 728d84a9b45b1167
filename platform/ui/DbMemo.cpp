#include "platform/ui/DbMemo.h"

#include "platform/db/ColumnLength.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"

#include <QTextCursor>

namespace platform::ui {

namespace {

// Cuts what was typed beyond the limit, the cursor kept where it was, and
// tells the clerk: a pasted text losing its end unsaid would be taken for
// saved whole.
void cutTo(QPlainTextEdit *edit, int limit)
{
    {
        QTextCursor cursor = edit->textCursor();
        const int position = qMin(cursor.position(), limit);
        const QSignalBlocker quiet(edit);
        edit->setPlainText(edit->toPlainText().left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
    warning(tooLongMessage(limit));
}

} // namespace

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
    cutTo(this, limit);
}

void limitToColumn(QPlainTextEdit *edit, platform::db::Connection *connection, const QString &table,
                   const QString &column)
{
    // The statement names the program's own table and column, never typed text.
    platform::db::Query columns(connection);
    columns.setSql(QStringLiteral("select %1 from %2 where false").arg(column, table));
    columns.open();
    const int limit = platform::db::fieldMaxLength(columns, column);
    if (limit <= 0)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        if (edit->toPlainText().size() > limit)
            cutTo(edit, limit);
    });
}

} // namespace platform::ui
