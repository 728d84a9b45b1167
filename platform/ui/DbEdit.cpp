#include "platform/ui/DbEdit.h"

#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QFocusEvent>

namespace platform::ui {

using platform::db::FieldLink;

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &DbEdit::onTextChanged);
}

DbEdit::DbEdit(platform::db::Query *query, const QString &field, QWidget *parent) : DbEdit(parent)
{
    bind(query, field);
}

void DbEdit::bind(platform::db::Query *query, const QString &field)
{
    if (link_)
        return;
    link_ = new FieldLink(query, field, this,
                          FieldLink::Access{[this] { return textValue(); },
                                            [this](const QVariant &v) { showValue(v); }});
}

platform::db::Query *DbEdit::query() const { return link_ ? link_->query() : nullptr; }

QString DbEdit::fieldName() const { return link_ ? link_->fieldName() : QString(); }

void DbEdit::setEditMask(const QString &mask)
{
    mask_ = EditMask(mask);
    setInputMask(mask_.qtMask());
    if (link_)
        link_->refresh();
}

void DbEdit::setDataReadOnly(bool readOnly)
{
    if (link_)
        link_->setReadOnly(readOnly);
    else
        setReadOnly(readOnly);
}

bool DbEdit::isDataReadOnly() const { return link_ ? link_->isReadOnly() : isReadOnly(); }

bool DbEdit::isTextValid() const
{
    return mask_.isNull() || mask_.isEmpty(displayText()) || mask_.isComplete(displayText());
}

QVariant DbEdit::textValue() const
{
    const QString value = mask_.isNull() ? text() : mask_.value(displayText());
    return value.isEmpty() ? QVariant() : QVariant(value);
}

void DbEdit::showValue(const QVariant &value)
{
    const QString shown = value.isNull() ? QString() : value.toString();
    if (textValue().toString() != shown)
        setText(shown);
}

QString DbEdit::invalidTextMessage() const
{
    return QStringLiteral("Wartość \"%1\" nie jest wpisana w całości.").arg(displayText());
}

void DbEdit::onTextChanged()
{
    if (link_ && isTextValid())
        link_->controlEdited();
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!link_ || isTextValid() || isDataReadOnly())
        return;
    const QString message = invalidTextMessage();
    link_->refresh();
    error(message);
}

} // namespace platform::ui
