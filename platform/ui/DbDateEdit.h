#pragma once
// A masked date edit bound to a date field ("0000-00-00", "9999-99-99",
// "9999/99/99"; a mask may go on with a time " 00:00:00"). A text without any
// digit is no date (NULL); a text that is not a whole, real date is not
// written. A double click clears the date, unless the edit is read-only.

#include "platform/ui/DbEdit.h"

#include <QDateTime>

namespace platform::ui {

class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    DbDateEdit(platform::db::Query *query, const QString &field,
               const QString &mask = QString::fromLatin1(EditMask::Date),
               QWidget *parent = nullptr);

    // The date shown; null when the text holds no digit or no real date.
    QDateTime dateTime() const;
    QDate date() const { return dateTime().date(); }
    bool isTextValid() const override;
    QVariant textValue() const override;

    // Clears the date as a double click does: the query goes into edit state
    // and the field becomes NULL.
    void clearDate();

protected:
    void showValue(const QVariant &value) override;
    QString invalidTextMessage() const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString digits() const;
    bool hasTime() const;
};

} // namespace platform::ui
