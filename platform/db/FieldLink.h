#pragma once
// Binds an edit control to a field of a Query, as data-aware controls did:
// the control shows the current record's value, and a change made in the
// control is written into the field, putting the query into edit state.
// Handles QLineEdit, QPlainTextEdit, QCheckBox (0/1 or boolean fields),
// QComboBox (by item data when items have data, else by text) and QDateEdit
// (a null date shows as the minimum date, which reads back as null when the
// edit has a special-value text).

#include <QObject>
#include <QPointer>
#include "platform/db/Query.h"
#include <QString>
#include <QVariant>

class QWidget;

namespace platform::db {

class FieldLink : public QObject {
    Q_OBJECT
public:
    // The link is a child of the widget and lives as long as it does.
    FieldLink(Query *query, const QString &fieldName, QWidget *widget);

    QString fieldName() const { return fieldName_; }
    QWidget *widget() const { return widget_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Shows the field's value of the current record (empty when the query is
    // closed or empty).
    void refresh();

private:
    void connectWidget();
    void onRowChanged(int row);
    void onWidgetChanged();
    QVariant widgetValue() const;
    void showValue(const QVariant &value);

    QPointer<Query> query_;
    QString fieldName_;
    QWidget *widget_;
    bool readOnly_ = false;
    bool showing_ = false; // the control is being set from the field
    bool writing_ = false; // the field is being set from the control
};

} // namespace platform::db
