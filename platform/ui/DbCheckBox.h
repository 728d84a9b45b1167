#pragma once
// A check box bound to a field: a bit (0/1) or Boolean field, NULL unchecked.

#include <QCheckBox>

namespace platform::db {
class FieldLink;
class Query;
} // namespace platform::db

namespace platform::ui {

class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DbCheckBox(const QString &text, platform::db::Query *query, const QString &field,
               QWidget *parent = nullptr);

    platform::db::FieldLink *link() const { return link_; }
    void setDataReadOnly(bool readOnly);

private:
    platform::db::FieldLink *link_;
};

} // namespace platform::ui
