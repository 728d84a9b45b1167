#pragma once
// A group of radio buttons bound to a field: each button stands for a value
// ("&Wycena" = 1, "&Negocjacje" = 0); a value that no button stands for, or
// NULL, checks none.

#include <QGroupBox>
#include <QVariant>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace platform::db {
class FieldLink;
class Query;
} // namespace platform::db

namespace platform::ui {

class DbRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DbRadioGroup(const QString &title, platform::db::Query *query, const QString &field,
                 QWidget *parent = nullptr);

    QRadioButton *addItem(const QString &caption, const QVariant &value);
    int count() const { return int(values_.size()); }
    QRadioButton *button(int index) const;
    // The index of the checked button; -1 for none.
    int itemIndex() const;
    QVariant value() const;

    platform::db::FieldLink *link() const { return link_; }
    void setDataReadOnly(bool readOnly);

private:
    void showValue(const QVariant &value);

    QButtonGroup *group_;
    std::vector<QVariant> values_;
    platform::db::FieldLink *link_;
};

} // namespace platform::ui
