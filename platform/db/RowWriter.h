#pragma once
// Writes one row of a dataset to its table by key: an INSERT of the columns
// that were set, an UPDATE of the changed columns matched on the key and on
// their original values, a DELETE by key. Each returns the row as the server
// has it after the write (identity keys, defaults, triggers).

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace platform::db {

class Connection;

class RowWriter {
public:
    // One row of the dataset as the writer sees it.
    struct Row {
        const QStringList &names;               // the dataset's field names
        const std::vector<QVariant> &original;  // values when read
        const std::vector<QVariant> &current;   // values now
        const std::vector<bool> &assigned;      // set since read (or since the insert began)
    };

    RowWriter(Connection *connection, const QString &table, const QStringList &keyFields);

    QSqlRecord insertRow(const Row &row);
    // Throws DbError(rowChangedMessage()) when no row matched.
    QSqlRecord updateRow(const Row &row);
    void deleteRow(const QStringList &names, const std::vector<QVariant> &values);

private:
    void loadTable();
    bool isTableColumn(const QString &name) const;
    QString keyCondition(const QStringList &names, const std::vector<QVariant> &values,
                         QVariantHash &params);
    QString originalCondition(const QString &column, const QVariant &original, const QString &param,
                              QVariantHash &params) const;

    Connection *connection_;
    QString table_;
    QStringList keys_;
    QStringList columns_; // the table's columns, lower case; loaded once
};

} // namespace platform::db
