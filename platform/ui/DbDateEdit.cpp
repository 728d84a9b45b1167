/*
 * A date edit built on DbEdit: digits reads the characters typed into the mask, dateTime parses
 * them as yyyyMMdd plus an optional HHmmss, and isTextValid, textValue, showValue and the message
 * all work from that parse. clearDate sets the field to NULL through the query and refreshes the
 * link.
 */
#include "platform/ui/DbDateEdit.h"

#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/ValueBounds.h"

#include <QDateTime>

namespace platform::ui {

DbDateEdit::DbDateEdit(QWidget *parent) : DbEdit(parent)
{
    setEditMask(QString::fromLatin1(EditMask::Date));
}

DbDateEdit::DbDateEdit(platform::db::Query *query, const QString &field, const QString &mask,
                       QWidget *parent)
    : DbEdit(parent)
{
    // The mask is in place before bind, so digits and hasTime read the right layout once the field
    // is tied.
    setEditMask(mask);
    bind(query, field);
}

// The characters typed, in the order of the mask (year, month, day, then
// time); a position left out is a blank.
QString DbDateEdit::digits() const
{
    const QString typed = editMask().typed(displayText());
    // A mask left all blank gives an empty string, which the callers treat as no date.
    return typed.trimmed().isEmpty() ? QString() : typed;
}

// Eight date positions plus six time positions: only a mask that goes on with a time reaches 14.
bool DbDateEdit::hasTime() const { return editMask().typed(displayText()).size() >= 14; }

QDateTime DbDateEdit::dateTime() const
{
    const QString d = digits();
    // A blank in any position, such as a day left out, means the date is not whole.
    if (d.size() < 8 || d.contains(u' '))
        return {};
    const QDate date = QDate::fromString(d.left(8), QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return {};
    // A mask with a date only gives midnight.
    if (!hasTime())
        return QDateTime(date, QTime(0, 0));
    if (d.size() < 14)
        return {};
    const QTime time = QTime::fromString(d.mid(8, 6), QStringLiteral("HHmmss"));
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

// A real date within the years the register's readers count with.
bool DbDateEdit::isTextValid() const
{
    if (digits().isEmpty())
        return true;
    const QDateTime shown = dateTime();
    // An empty text is valid, meaning NULL; a date that is real but outside the earliest and
    // latest dates is refused.
    return shown.isValid() && shown.date() >= platform::db::earliestDate()
        && shown.date() <= platform::db::latestDate();
}

QVariant DbDateEdit::textValue() const
{
    const QDateTime shown = dateTime();
    if (!shown.isValid())
        return {};
    // A mask with a date only hands the field a QDate, one with a time a QDateTime.
    return hasTime() ? QVariant(shown) : QVariant(shown.date());
}

void DbDateEdit::showValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        // Clears only a text that holds digits, so a blank edit gets no extra textChanged.
        if (!digits().isEmpty())
            setText(QString());
        return;
    }
    // A QDate is widened to midnight so it compares equal with what dateTime returns for a mask
    // with a date only.
    const QDateTime stored = value.metaType().id() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0))
                                 : value.toDateTime();
    // The same value already shown leaves the text as typed.
    if (stored == dateTime())
        return;
    // The masked edit puts the digits into its input positions, past the
    // separators.
    setText(stored.toString(hasTime() ? QStringLiteral("yyyyMMddHHmmss")
                                      : QStringLiteral("yyyyMMdd")));
}

QString DbDateEdit::invalidTextMessage() const
{
    // A real date that still fails isTextValid is out of range; anything else is no date at all.
    if (dateTime().isValid())
        return platform::db::dateOutOfRangeMessage(dateTime().date());
    return QStringLiteral("\"%1\" nie jest poprawną datą!").arg(displayText());
}

void DbDateEdit::clearDate()
{
    platform::db::Query *q = query();
    if (!q || !q->isActive() || isDataReadOnly() || isReadOnly())
        return;
    // An empty dataset outside Insert has no record to clear.
    if (q->isEmpty() && q->state() != platform::db::DatasetState::Insert)
        return;
    q->edit();
    q->field(fieldName()).setNull();
    // Shows the NULL back in the edit.
    link()->refresh();
}

void DbDateEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    DbEdit::mouseDoubleClickEvent(event);
    clearDate();
}

} // namespace platform::ui
