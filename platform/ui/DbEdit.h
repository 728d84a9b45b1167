#pragma once
// A line edit bound to a field of a query, with an optional edit mask in the
// form library's syntax ("00-000" for a postal code). With a mask, a text in
// which nothing was typed is no value (NULL); a text that is only partly
// typed is not written, and leaving the edit with it says so and shows the
// field's value again. Bound to a number field, it takes a number typed with
// a comma or a point and hands the field its exact value.

#include "platform/ui/EditMask.h"

#include "platform/db/Decimal.h"

#include <QLineEdit>
#include <QVariant>
#include <optional>

namespace platform::db {
class FieldLink;
class Query;
} // namespace platform::db

namespace platform::ui {

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);
    DbEdit(platform::db::Query *query, const QString &field, QWidget *parent = nullptr);

    // Binds the edit to a field; once only.
    void bind(platform::db::Query *query, const QString &field);
    platform::db::FieldLink *link() const { return link_; }
    platform::db::Query *query() const;
    QString fieldName() const;

    void setEditMask(const QString &mask);
    const EditMask &editMask() const { return mask_; }

    // Read-only for the data: the field is never written from here.
    void setDataReadOnly(bool readOnly);
    bool isDataReadOnly() const;

    // Whether the text can be written into the field as it stands.
    virtual bool isTextValid() const;
    // The value the text stands for (NULL for an empty text).
    virtual QVariant textValue() const;

protected:
    // Shows a field's value.
    virtual void showValue(const QVariant &value);
    // The message for a text that cannot be written.
    virtual QString invalidTextMessage() const;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged();
    // A number field takes numbers typed with a comma or a point and shows
    // them in the field's edit format.
    bool numberField() const;
    std::optional<platform::db::Decimal> typedNumber() const;
    bool numberFits(const platform::db::Decimal &number) const;

    EditMask mask_;
    platform::db::FieldLink *link_ = nullptr;
};

} // namespace platform::ui
