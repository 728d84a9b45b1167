#pragma once
// Writes one row of a dataset to its table by key: an INSERT of the columns
// that were set, an UPDATE of the changed columns matched on the key and on
// their original values, a DELETE by key. Each returns the row as the server
// has it after the write (identity keys, defaults, triggers). Of a joined
// dataset only the columns that come from the table are written.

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
        // The table each field comes from (0 = an expression); null = unknown.
        const std::vector<unsigned> *tables = nullptr;
    };

    RowWriter(Connection *connection, const QString &table, const QStringList &keyFields);

    QSqlRecord insertRow(const Row &row);
    // Throws DbError(rowChangedMessage()) when no row matched.
    QSqlRecord updateRow(const Row &row);
    void deleteRow(const QStringList &names, const std::vector<QVariant> &values,
                   const std::vector<unsigned> *tables = nullptr);

    // The dataset field that holds a column of the table; -1 when none.
    int datasetColumn(const QStringList &names, const std::vector<unsigned> *tables,
                      const QString &column);

private:
    void loadTable();
    bool writable(const QStringList &names, const std::vector<unsigned> *tables, int i) const;
    QString keyCondition(const QStringList &names, const std::vector<QVariant> &values,
                         const std::vector<unsigned> *tables, QVariantHash &params);
    QString originalCondition(const QString &column, const QVariant &original, const QString &param,
                              QVariantHash &params) const;

    Connection *connection_;
    QString table_;
    QStringList keys_;
    QStringList columns_; // the table's columns, lower case; loaded once
    unsigned tableOid_ = 0;
};

} // namespace platform::db
