#pragma once
// The rows of an open dataset, held once: the server's result exactly as
// libpq received it (text per cell), converted to QVariant only when a value
// is asked for. Rows that were edited or inserted are kept beside it as
// QVariant rows. Rows are named by a row id that stays the same while the
// dataset is open, whatever order or filter is shown.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_result;

namespace platform::db {

struct PgResultDeleter {
    void operator()(pg_result *result) const;
};
using PgResultPtr = std::unique_ptr<pg_result, PgResultDeleter>;

// A column as the server described it.
struct ColumnInfo {
    QString name;
    unsigned typeOid = 0;
    unsigned tableOid = 0; // the table the column comes from; 0 for an expression
    int tableColumn = 0;   // its attribute number in that table
    QMetaType type;        // the type of the values read (as the QtSql driver reads them)
    bool numeric = false;  // numeric: read as exact text
    int maxLength = 0;     // characters a varchar(n) or char(n) column takes; 0 unlimited
    // Of a numeric(p, s) column: p and s; 0 and 0 for a numeric of any size.
    int precision = 0;
    int scale = 0;
};

class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Takes the result of a statement; its columns become the store's.
    void reset(PgResultPtr result);
    void clear();

    const std::vector<ColumnInfo> &columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }
    int readRows() const { return readRows_; }  // rows read from the server
    int rowIds() const { return readRows_ + int(added_.size()); }

    // A new row (of values of every column); returns its id.
    int addRow(std::vector<QVariant> values);
    QVariant value(int id, int column) const;
    std::vector<QVariant> row(int id) const;
    void setValue(int id, int column, const QVariant &value);
    void setRow(int id, std::vector<QVariant> values);
    // Forgets the edits of a read row: its values are the server's again.
    void restore(int id);
    bool isChanged(int id) const;

    // The server's text of a cell of a read, unchanged row; nullptr for NULL.
    // Only when hasRaw(id).
    bool hasRaw(int id) const
    {
        return id < readRows_ && (overlay_.empty() || !overlay_[size_t(id)]);
    }
    const char *raw(int id, int column, int *length) const;
    bool rawIsNull(int id, int column) const;

    // The value of a server's text as the driver would read it.
    static QVariant convert(const ColumnInfo &column, const char *text, int length);
    // The type of values read from a column of this type.
    static QMetaType typeOf(unsigned typeOid);

private:
    std::vector<QVariant> *changedRow(int id);

    PgResultPtr result_;
    int readRows_ = 0;
    std::vector<ColumnInfo> columns_;
    // Edited read rows, by id (sized only once a row is edited).
    std::vector<std::unique_ptr<std::vector<QVariant>>> overlay_;
    std::vector<std::vector<QVariant>> added_; // ids from readRows_ on
};

} // namespace platform::db
