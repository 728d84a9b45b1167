#pragma once
// A dataset over one statement: rows held in memory, a current record,
// typed fields with null, :name parameters, editing with posting by key, and
// the handlers of the original data-access components.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;
class QSqlRecord;

namespace platform::db {

class Connection;
class Query;

// A handle to one field of the current record of a Query.
class Field {
public:
    Field(Query *query, int index) : query_(query), index_(index) {}
    QString name() const;
    QVariant value() const;
    bool isNull() const;
    QString toString() const;        // null gives ""
    int toInt() const;               // null gives 0
    qlonglong toLongLong() const;
    double toDouble() const;         // not for money; see toDecimalString
    bool toBool() const;             // numbers: non-zero
    QDate toDate() const;
    QDateTime toDateTime() const;
    // Exact text of a numeric column ("1234.50"); null gives "".
    QString toDecimalString() const;
    void setValue(const QVariant &value); // the dataset must be in edit or insert state
    void setNull();
    // The value the row had when read (before the current edit).
    QVariant oldValue() const;

private:
    Query *query_;
    int index_;
};

enum class DatasetState { Inactive, Browse, Edit, Insert };

// How locate compares: letter case ignored in texts, and a text value found
// as the start of the field's text (a quick search typed letter by letter).
struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Query() override;

    void setConnection(Connection *connection);
    Connection *connection() const { return connection_; }

    // The statement, with :name parameters. Setting it closes the dataset.
    void setSql(const QString &sql);
    QString sql() const;

    // Parameters by name without the colon. Values keep their type; a null
    // QVariant of a type is NULL.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QStringList paramNames() const;

    void open();          // runs the statement; throws DbError
    void close();
    void requery();       // reopens, keeping the position by row number where possible
    bool isActive() const;
    // Runs a statement that returns no rows; returns the number of affected rows.
    int execSql();

    // Navigation.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;      // 1-based; 0 when empty
    void setRecNo(int recNo);

    // Fields of the current record.
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent; case-insensitive
    Field field(const QString &name);          // throws DbError when absent
    Field field(int index);
    QVariant value(const QString &name) const;
    // Value of any row, for grid models.
    QVariant valueAt(int row, int column) const;

    // Calculated fields, filled by OnCalcFields for every row read.
    void addCalcField(const QString &name);

    // Finds the first row whose fields (names separated by ';') equal the
    // values and makes it current. Text comparisons can ignore case.
    bool locate(const QString &fields, const QVariantList &values, bool caseInsensitive = false);
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options);

    // Editing. Posting writes to the update table by its key; rows changed by
    // another connection since they were read are not overwritten (DbError
    // with rowChangedMessage()).
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});
    DatasetState state() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();

    // Handlers. Throwing platform::Abort from a Before handler cancels the
    // operation silently; throwing anything else cancels it and propagates.
    std::function<void(Query &)> BeforePost;
    std::function<void(Query &)> AfterPost;
    std::function<void(Query &)> BeforeDelete;
    std::function<void(Query &)> AfterDelete;
    std::function<void(Query &)> AfterScroll;
    std::function<void(Query &)> OnNewRecord;
    std::function<void(Query &)> OnCalcFields;
    std::function<void(Query &)> AfterOpen;

signals:
    void opened();
    void closed();
    void scrolled();              // the current record changed
    void stateChanged();
    void dataChanged(int row);    // one row's values changed (edit, post)
    void rowsReset();             // rows were re-read or inserted or deleted

private:
    friend class Field;
    int activeRow() const;
    QVariant fieldValue(int index) const;
    QVariant fieldOldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant convertForField(int index, const QVariant &value) const;
    void requireActive() const;
    void requireField(int index) const;
    void checkBrowseMode();
    void moveTo(int row, bool bof, bool eof, bool force = false);
    void readRows(QSqlQuery &query);
    void calculate(int row);
    void calculateAll();
    void beginInsert(int row);
    void writeCurrentRow();
    void refreshRow(int row, const QSqlRecord &record);

    struct Impl;
    std::unique_ptr<Impl> d;
    Connection *connection_ = nullptr;
};

} // namespace platform::db
