#include "platform/ui/DbEdit.h"

#include "platform/db/Decimal.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/InputFit.h"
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
                                            [this](const QVariant &v) { showValue(v); },
                                            [this] {
                                                return isTextValid() ? QString()
                                                                     : invalidTextMessage();
                                            }});
}

platform::db::Query *DbEdit::query() const { return link_ ? link_->query() : nullptr; }

QString DbEdit::fieldName() const { return link_ ? link_->fieldName() : QString(); }

void DbEdit::setEditMask(const QString &mask)
{
    mask_ = EditMask(mask);
    setInputMask(mask_.qtMask());
    if (!mask_.isNull())
        widenToMask(this);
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

bool DbEdit::numberField() const
{
    platform::db::Query *q = query();
    return mask_.isNull() && q && q->isActive() && q->isNumberField(q->fieldIndex(fieldName()));
}

// A number as typed, with a comma or a point; nothing when it is none (or a
// fraction where the field takes whole numbers).
std::optional<platform::db::Decimal> DbEdit::typedNumber() const
{
    const auto number = platform::db::Decimal::fromUserText(text());
    platform::db::Query *q = query();
    if (number && q && q->isIntegerField(q->fieldIndex(fieldName())) && number->rounded(0) != *number)
        return std::nullopt;
    return number;
}

// What the register can hold: the column's digits or range.
bool DbEdit::numberFits(const platform::db::Decimal &number) const
{
    platform::db::Query *q = query();
    return !q || q->numberFits(q->fieldIndex(fieldName()), number);
}

bool DbEdit::isTextValid() const
{
    if (numberField()) {
        const auto number = typedNumber();
        return text().trimmed().isEmpty() || (number && numberFits(*number));
    }
    return mask_.isNull() || mask_.isEmpty(displayText()) || mask_.isComplete(displayText());
}

QVariant DbEdit::textValue() const
{
    if (numberField()) {
        // The exact text the server reads, never the Polish decimal comma.
        const auto number = typedNumber();
        return number ? QVariant(number->toString()) : QVariant();
    }
    const QString value = mask_.isNull() ? text() : mask_.value(displayText());
    return value.isEmpty() ? QVariant() : QVariant(value);
}

void DbEdit::showValue(const QVariant &value)
{
    if (numberField()) {
        const auto shown = value.isNull() ? std::nullopt
                                          : platform::db::Decimal::fromString(value.toString());
        const auto typed = typedNumber();
        // While a record is edited the clerk's own way of writing a number
        // stays; a record merely shown is written in the field's format.
        if (query()->isEditing() && ((shown && typed && *shown == *typed) || (!shown && text().trimmed().isEmpty())))
            return;
        const QString formatted = value.isNull() ? QString() : query()->field(fieldName()).editText();
        if (text() != formatted)
            setText(formatted);
        return;
    }
    const QString shown = value.isNull() ? QString() : value.toString();
    if (textValue().toString() != shown)
        setText(shown);
}

QString DbEdit::invalidTextMessage() const
{
    if (numberField()) {
        const auto number = typedNumber();
        if (number && !numberFits(*number))
            return QStringLiteral("Liczba %1 jest za duża dla tego pola: baza danych jej nie pomieści.")
                .arg(text().trimmed());
        return QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(text());
    }
    return QStringLiteral("Wartość \"%1\" nie jest wpisana w całości.").arg(displayText());
}

void DbEdit::onTextChanged()
{
    if (!link_)
        return;
    if (isTextValid())
        link_->controlEdited();
    else
        link_->controlTyped();
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or a menu taking the focus is no leaving of the edit: the
    // text stays as typed, and the message that took the focus says enough.
    const bool left = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (!link_ || !left || isTextValid() || isDataReadOnly())
        return;
    // The text stays as typed (the record cannot be posted with it) and the
    // clerk is taken back to mend it.
    inputError(invalidTextMessage(), this);
}

} // namespace platform::ui
