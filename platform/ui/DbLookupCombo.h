#pragma once
// A lookup combo box: it edits a key field of one query (the data) and offers
// the rows of another (the list), showing one or more of the list's fields
// ("procent;opis") for each key. Several combos may edit one key, each showing
// other fields of the list; choosing in one shows the choice in the others.
// A key that the list does not hold shows an empty box.

#include <QComboBox>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class FieldLink;
class Query;
} // namespace platform::db

namespace platform::ui {

class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    // keyField of data; listKey and listFields (separated by ';') of list.
    DbLookupCombo(platform::db::Query *data, const QString &keyField, platform::db::Query *list,
                  const QString &listKey, const QString &listFields, QWidget *parent = nullptr);

    platform::db::FieldLink *link() const { return link_; }
    platform::db::Query *listQuery() const { return list_; }
    void setDataReadOnly(bool readOnly);

    // The key of the row shown; NULL for none.
    QVariant keyValue() const;
    // Rereads the list's rows (done by itself when the list opens, closes or
    // is reread).
    void fillItems();

private:
    void showKey(const QVariant &key);

    platform::db::Query *list_;
    QString listKey_;
    QStringList listFields_;
    platform::db::FieldLink *link_;
};

} // namespace platform::ui
