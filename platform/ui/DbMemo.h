#pragma once
// A multi-line text bound to a field; an empty text is no value (NULL). A
// maximum length, when set, stops typing beyond it.

#include <QPlainTextEdit>

namespace platform::db {
class Connection;
class FieldLink;
class Query;
} // namespace platform::db

namespace platform::ui {

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DbMemo(platform::db::Query *query, const QString &field, QWidget *parent = nullptr);

    platform::db::FieldLink *link() const { return link_; }
    void setDataReadOnly(bool readOnly);
    // 0 = the column's length (none when the column has none).
    void setMaxLength(int maxLength);
    int maxLength() const { return maxLength_; }

private:
    void enforceMaxLength();

    platform::db::FieldLink *link_;
    int maxLength_ = 0;
};

// A multi-line text that a form saves by its own statement, bound to no
// field: typing stops at the length of the column it is saved to, as in a
// bound memo (nothing when the column has no length).
void limitToColumn(QPlainTextEdit *edit, platform::db::Connection *connection, const QString &table,
                   const QString &column);

} // namespace platform::ui
