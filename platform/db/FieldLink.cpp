/*
 * Keeps an edit control and one field of a Query in step both ways. The query's open, close,
 * scroll and reset signals call refresh(), which shows the current record's value through
 * showValue(). dataChanged goes through onRowChanged(), which keeps text the user typed and has
 * yet to finish. A change the user makes reaches controlEdited(), either from the widget's own
 * signal or from the caller when Access is used; it puts the record into edit state and writes
 * widgetValue() into the field. showing_ and writing_ stop each side's echo from coming back to
 * the other.
 */
#include "platform/db/FieldLink.h"

#include "platform/db/ColumnLength.h"
#include "platform/db/Query.h"
#include "platform/db/TextChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace platform::db {

namespace {

// An empty text is no value, as in the original edits.
QVariant textValue(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// True once any item carries valid data; a combo with none is matched and read by its text
// instead.
bool comboHasData(const QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).isValid())
            return true;
    return false;
}

// A null value gives -1, no selection. Data is compared both as a variant and as text, so a field
// value of 3 finds an item whose data is the integer 3 or the string "3".
int comboIndexOf(const QComboBox *combo, const QVariant &value)
{
    if (value.isNull())
        return -1;
    if (!comboHasData(combo))
        return combo->findText(value.toString());
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data == value || data.toString() == value.toString())
            return i;
    }
    return -1;
}

// A line edit takes no more than its column does, so the server never refuses
// a typed value as too long: a longer length the form set is cut to the
// column's, a shorter one stays, and so does a mask.
void limitLength(QWidget *widget, const Query *query, const QString &fieldName)
{
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (!edit || !query || !edit->inputMask().isEmpty())
        return;
    // For example, a column of 20 with the default maxLength of 32767 becomes 20, and a form's 10
    // stays 10; a length of 0 or less leaves the edit alone.
    if (const int length = fieldMaxLength(*query, fieldName); length > 0 && edit->maxLength() > length)
        edit->setMaxLength(length);
}

} // namespace

FieldLink::FieldLink(Query *query, const QString &fieldName, QWidget *widget)
    : FieldLink(query, fieldName, widget, Access{})
{
}

// With Access::read given, no widget signal is connected: that control calls controlEdited()
// itself. The final refresh() shows the value at once.
FieldLink::FieldLink(Query *query, const QString &fieldName, QWidget *widget, Access access)
    : QObject(widget), query_(query), fieldName_(fieldName), widget_(widget),
      access_(std::move(access))
{
    connect(query, &Query::opened, this, &FieldLink::refresh);
    connect(query, &Query::closed, this, &FieldLink::refresh);
    connect(query, &Query::scrolled, this, &FieldLink::refresh);
    connect(query, &Query::rowsReset, this, &FieldLink::refresh);
    connect(query, &Query::dataChanged, this, &FieldLink::onRowChanged);
    if (!access_.read)
        connectWidget();
    if (access_.invalid && query)
        TextChecks::add(query, this, [this] {
            // The message counts only while unfinished typing is pending and the link is writable;
            // otherwise the check passes with an empty text.
            return typedInvalid_ && !readOnly_ ? access_.invalid() : QString();
        });
    refresh();
}

// Widgets of any other kind get no connection, and their edits reach the field only through
// controlEdited().
void FieldLink::connectWidget()
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget_))
        connect(edit, &QLineEdit::textChanged, this, &FieldLink::controlEdited);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(widget_))
        connect(text, &QPlainTextEdit::textChanged, this, &FieldLink::controlEdited);
    else if (auto *check = qobject_cast<QCheckBox *>(widget_))
        connect(check, &QCheckBox::toggled, this, &FieldLink::controlEdited);
    else if (auto *combo = qobject_cast<QComboBox *>(widget_))
        connect(combo, &QComboBox::currentIndexChanged, this, &FieldLink::controlEdited);
    else if (auto *date = qobject_cast<QDateEdit *>(widget_))
        connect(date, &QDateEdit::dateChanged, this, &FieldLink::controlEdited);
}

// Kinds with their own read-only mode stay focusable and selectable; any other widget is disabled
// instead.
void FieldLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (auto *edit = qobject_cast<QLineEdit *>(widget_))
        edit->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(widget_))
        text->setReadOnly(readOnly);
    else if (auto *date = qobject_cast<QDateEdit *>(widget_))
        date->setReadOnly(readOnly);
    else
        widget_->setEnabled(!readOnly);
}

void FieldLink::refresh()
{
    // The record this control's own key started (a new row, or the edit
    // state) is not shown over what the key typed: that goes into it next.
    if (writing_)
        return;
    {
        // Restored rather than cleared, so an outer showing_ stays set; shortening the text emits
        // textChanged, which controlEdited() then ignores.
        const bool wasShowing = showing_;
        showing_ = true; // a text shortened to the column is no edit of the record
        limitLength(widget_, query_, fieldName_);
        showing_ = wasShowing;
    }
    // A closed or empty query, or a field it lacks, shows a null value, which clears the control.
    const bool available = query_ && query_->isActive() && !query_->isEmpty()
                           && query_->fieldIndex(fieldName_) >= 0;
    showValue(available ? query_->value(fieldName_) : QVariant());
}

void FieldLink::onRowChanged(int row)
{
    // Only the current record matters: row is compared with recNo() - 1, so row 2 when recNo() is
    // 3.
    if (writing_ || !query_ || row != query_->recNo() - 1)
        return;
    // Another field of the record being edited changed: what the clerk typed
    // here and has yet to mend stays, unless this field itself was set
    // meanwhile. A record no longer edited (cancelled) shows what it holds.
    if (typedInvalid_ && query_->isEditing() && query_->fieldIndex(fieldName_) >= 0
        && query_->value(fieldName_) == valueWhenTyped_)
        return;
    refresh();
}

void FieldLink::controlEdited()
{
    // showing_ means the change came from showValue(), not from the user.
    if (showing_ || !query_ || !query_->isActive())
        return;
    // A change to a read-only link is undone by showing the field's value again.
    if (readOnly_) {
        refresh();
        return;
    }
    typedInvalid_ = false;
    if (!startEditing())
        return;
    // writing_ holds while the field is set, so the dataChanged this raises does not redraw the
    // control; it is reset even when setValue throws.
    writing_ = true;
    try {
        query_->field(fieldName_).setValue(widgetValue());
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

bool FieldLink::startEditing()
{
    // edit() may raise signals that call refresh(); writing_ keeps those from overwriting what the
    // user has just typed.
    writing_ = true;
    try {
        query_->edit();
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    if (query_->isEditing())
        return true;
    refresh(); // the record would not be edited: the key is refused
    return false;
}

void FieldLink::controlTyped()
{
    if (showing_ || readOnly_ || !query_ || !query_->isActive())
        return;
    if (!startEditing())
        return;
    // Recorded only when a run of typing begins, so onRowChanged() compares against the field's
    // value at its start.
    if (!typedInvalid_)
        valueWhenTyped_ = query_->fieldIndex(fieldName_) >= 0 ? query_->value(fieldName_) : QVariant();
    typedInvalid_ = true;
}

QVariant FieldLink::widgetValue() const
{
    if (access_.read)
        return access_.read();
    if (auto *edit = qobject_cast<QLineEdit *>(widget_))
        return textValue(edit->text());
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget_))
        return textValue(text->toPlainText());
    if (auto *check = qobject_cast<QCheckBox *>(widget_)) {
        // A boolean field gets true or false, any other field 1 or 0.
        if (query_->value(fieldName_).metaType().id() == QMetaType::Bool)
            return check->isChecked();
        return check->isChecked() ? 1 : 0;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget_)) {
        if (combo->currentIndex() < 0)
            return {};
        return comboHasData(combo) ? combo->currentData() : QVariant(combo->currentText());
    }
    if (auto *date = qobject_cast<QDateEdit *>(widget_)) {
        // The minimum date reads back as null only when special-value text is set; otherwise it is
        // a real date.
        const bool nullShown = !date->specialValueText().isEmpty()
                               && date->date() == date->minimumDate();
        return nullShown ? QVariant() : QVariant(date->date());
    }
    return {};
}

void FieldLink::showValue(const QVariant &value)
{
    // Showing a value drops any pending typed state.
    typedInvalid_ = false;
    showing_ = true;
    if (access_.show) {
        access_.show(value);
        showing_ = false;
        return;
    }
    const QString text = value.isNull() ? QString() : value.toString();
    if (auto *edit = qobject_cast<QLineEdit *>(widget_)) {
        // Set only when the text differs, so a redraw of the same value leaves the control's text
        // untouched.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget_)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget_)) {
        // A non-boolean field is checked when its number is nonzero: "0" leaves it unchecked, 2
        // checks it.
        check->setChecked(!value.isNull() && (value.metaType().id() == QMetaType::Bool
                                                  ? value.toBool()
                                                  : value.toDouble() != 0.0));
    } else if (auto *combo = qobject_cast<QComboBox *>(widget_)) {
        combo->setCurrentIndex(comboIndexOf(combo, value));
    } else if (auto *date = qobject_cast<QDateEdit *>(widget_)) {
        // Null shows as the minimum date, which widgetValue() reads back as null when
        // special-value text is set.
        date->setDate(value.isNull() ? date->minimumDate() : value.toDate());
    }
    showing_ = false;
}

} // namespace platform::db
