#include "platform/ui/DbEdit.h"

#include "platform/db/Decimal.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/ValueBounds.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <QFocusEvent>
#include <QRegularExpression>

namespace platform::ui {

using platform::db::FieldLink;

namespace {

// The bound the register keeps on the edit's column; none for another field.
const platform::db::ValueBound *boundOf(const DbEdit &edit)
{
    platform::db::Query *q = edit.query();
    return q && q->isActive() ? platform::db::boundOfField(*q, edit.fieldName()) : nullptr;
}

// A number written with more digits than any number holds: too large, not
// mistyped.
bool tooManyDigits(const DbEdit &edit)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d[\\d ]*([.,]\\d*)?\\s*$"));
    return !platform::db::Decimal::fromUserText(edit.text()) && digits.match(edit.text()).hasMatch();
}

// The date typed whole into a masked edit of a bounded date column; none
// otherwise.
QDate typedDate(const DbEdit &edit)
{
    if (edit.editMask().isNull() || !edit.editMask().isComplete(edit.displayText()))
        return {};
    const platform::db::ValueBound *bound = boundOf(edit);
    if (!bound || bound->kind != platform::db::ValueBound::Date)
        return {};
    return QDate::fromString(edit.editMask().value(edit.displayText()).left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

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

// What the register can hold: the column's digits or range, and the bound
// the register keeps on it.
bool DbEdit::numberFits(const platform::db::Decimal &number) const
{
    platform::db::Query *q = query();
    if (!q)
        return true;
    const platform::db::ValueBound *bound = boundOf(*this);
    return q->numberFits(q->fieldIndex(fieldName()), number) && (!bound || !bound->refusedWhereTyped(number));
}

bool DbEdit::isTextValid() const
{
    if (numberField()) {
        const auto number = typedNumber();
        return text().trimmed().isEmpty() || (number && numberFits(*number));
    }
    if (const QDate date = typedDate(*this); date.isValid())
        return date >= platform::db::earliestDate() && date <= platform::db::latestDate();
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
        const platform::db::ValueBound *bound = boundOf(*this);
        if (bound && !bound->formsCheck && ((number && bound->refusedWhereTyped(*number)) || tooManyDigits(*this)))
            return QStringLiteral("Liczba %1 jest za %2. ")
                       .arg(text().trimmed(), number && *number < bound->lowest() ? QStringLiteral("mała")
                                                                                  : QStringLiteral("duża"))
                + bound->message();
        if ((number && !numberFits(*number)) || tooManyDigits(*this))
            return QStringLiteral("Liczba %1 jest za duża dla tego pola: baza danych jej nie pomieści.")
                .arg(text().trimmed());
        return QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(text());
    }
    if (const QDate date = typedDate(*this); date.isValid())
        return platform::db::dateOutOfRangeMessage(date);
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
