#pragma once
// Binds an edit control to a field of a Query, as data-aware controls did:
// the control shows the current record's value, and a change made in the
// control is written into the field, putting the query into edit state.
// Handles QLineEdit, QPlainTextEdit, QCheckBox (0/1 or boolean fields),
// QComboBox (by item data when items have data, else by text) and QDateEdit
// (a null date shows as the minimum date, which reads back as null when the
// edit has a special-value text). Controls of other kinds say through Access
// how they read and show a value.

#include <QObject>
#include <QPointer>
#include "platform/db/Query.h"
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace platform::db {

class FieldLink : public QObject {
    Q_OBJECT
public:
    // The link is a child of the widget and lives as long as it does.
    FieldLink(Query *query, const QString &fieldName, QWidget *widget);

    // How a control of another kind reads its value and shows one. Such a
    // control calls controlEdited() when the user has changed its value.
    struct Access {
        std::function<QVariant()> read;
        std::function<void(const QVariant &)> show;
        // What the control holds that cannot be written (a message; empty
        // when nothing): the query's post stops on it.
        std::function<QString()> invalid;
    };
    FieldLink(Query *query, const QString &fieldName, QWidget *widget, Access access);

    // Writes the control's value into the field, putting the query into edit
    // state (nothing while the control is being set from the field).
    void controlEdited();
    // The user typed what cannot be written yet: the record goes into edit
    // state, so that nothing typed is dropped unasked, but the field keeps
    // its value.
    void controlTyped();
    Query *query() const { return query_; }

    QString fieldName() const { return fieldName_; }
    QWidget *widget() const { return widget_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Shows the field's value of the current record (empty when the query is
    // closed or empty).
    void refresh();

private:
    void connectWidget();
    // Puts the record into edit state (a new row in an empty dataset) for
    // what the control holds, which the new state's redraw leaves as typed;
    // false when the record could not be edited.
    bool startEditing();
    void onRowChanged(int row);
    QVariant widgetValue() const;
    void showValue(const QVariant &value);

    QPointer<Query> query_;
    QString fieldName_;
    QWidget *widget_;
    Access access_;
    bool readOnly_ = false;
    bool showing_ = false; // the control is being set from the field
    bool writing_ = false; // the field is being set from the control, or
                           // the record put into edit state for it
    bool typedInvalid_ = false; // the user typed what cannot be written
    QVariant valueWhenTyped_;   // the field's value when that began
};

} // namespace platform::db
