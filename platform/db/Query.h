#pragma once
// A dataset over one statement: rows held once in memory as the server sent
// them, a current record, typed fields with null, :name parameters, editing
// with posting by key, and the events of the original data-access
// components. Calculated and lookup fields, a client-side filter and sort,
// bookmarks, master-detail and display formats.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlRecord;

namespace platform::db {

class Connection;
class Decimal;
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

    // The value as shown (display format) and as edited (edit format, or the
    // display format when none is set).
    QString displayText() const;
    QString editText() const;
    // Sets the value from a typed text: numbers with a comma or a point,
    // dates in the edit format (yyyy-MM-dd when none); "" is null. Throws
    // DbError with a Polish message when the text is no value of the field.
    void setText(const QString &text);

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

// A place in an open dataset that survives sorting, filtering and edits of
// other rows; not valid after the dataset is reopened.
struct Bookmark {
    int row = -1;           // the row's id in the dataset
    quint64 generation = 0; // which opening of the dataset
    bool isNull() const { return row < 0; }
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

    // The longest time the server may spend on one statement of this query,
    // in milliseconds (0 = no limit). It applies to this query's statements
    // only. A statement running longer fails with DbError (SQLSTATE 57014).
    void setStatementTimeout(int milliseconds);
    int statementTimeout() const;

    void open();          // runs the statement; throws DbError
    void close();
    void requery();       // reopens, keeping the position by row number where possible
    // Reopens and makes current the row of these key values: the "write with
    // the form's own statements, cancel, reopen and find the row" pattern.
    // Returns whether the row was found (else the first row is current).
    bool requeryAndLocate(const QString &keyFields, const QVariantList &values);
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
    int recordCount() const; // rows shown (after the filter)
    int recNo() const;       // 1-based; 0 when empty
    void setRecNo(int recNo);

    // Fields of the current record.
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent; case-insensitive
    // What a field of the statement holds: any number, or whole numbers
    // only. A calculated field is a number when it was declared one; lookup
    // fields are neither.
    bool isNumberField(int index) const;
    bool isIntegerField(int index) const;
    // Whether a number, rounded as the server rounds it, fits the column of
    // field index: the digits of a numeric(p, s) column, the range of a
    // smallint or integer one. Anything fits another field.
    bool numberFits(int index, const Decimal &number) const;
    // A field the program computes for each row (not a lookup).
    bool isCalculatedField(int index) const;
    Field field(const QString &name);          // throws DbError when absent
    Field field(int index);
    QVariant value(const QString &name) const;
    // Value of any row (0-based, in the order shown), for grid models; null
    // when out of range or when a calculated field cannot be computed.
    QVariant valueAt(int row, int column) const;
    // The text a grid shows for a value of any row (the field's display format).
    QString displayTextAt(int row, int column) const;

    // Calculated fields: OnCalcFields sets them for a row when a value of the
    // row is first asked for, and again after the row changed. An amount
    // computed as exact text is declared a number, so that it shows as the
    // statement's numbers do (decimal comma, at the right).
    enum class CalcKind { Text, Number };
    void addCalcField(const QString &name, CalcKind kind = CalcKind::Text);
    // A lookup field: the value of resultField in the row of lookupDataset
    // whose lookupKeyFields equal this row's keyFields (names separated by ';').
    void addLookupField(const QString &name, const QString &keyFields, Query *lookupDataset,
                        const QString &lookupKeyFields, const QString &resultField);
    // The value of resultField in the first row whose fields equal the
    // values, without moving the current record; null when none.
    QVariant lookup(const QString &keyFields, const QVariantList &values,
                    const QString &resultField);

    // Display and edit formats of a field: number patterns ("########.00",
    // shown with a decimal comma) or date patterns ("yyyy-MM-dd").
    void setDisplayFormat(const QString &field, const QString &format);
    void setEditFormat(const QString &field, const QString &format);
    QString displayFormat(const QString &field) const;
    QString editFormat(const QString &field) const;

    // Finds the first row whose fields (names separated by ';') equal the
    // values and makes it current. Text comparisons can ignore case.
    bool locate(const QString &fields, const QVariantList &values, bool caseInsensitive = false);
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options);

    // Bookmarks.
    Bookmark bookmark() const;
    // The bookmark of any row shown (0-based, in the order shown), without
    // moving; null when out of range.
    Bookmark bookmarkAt(int row) const;
    bool bookmarkValid(const Bookmark &bookmark) const;
    // Makes the bookmarked row current; throws DbError when it is gone.
    void gotoBookmark(const Bookmark &bookmark);

    // While disabled (calls nest), views and edits bound to the dataset are
    // not told of each move and change; enabling tells them once. Details
    // follow the master again at the end too. Handlers still run.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // The client-side filter: an expression (see FilterExpression) and/or
    // OnFilterRecord, applied while filtered, without reading the server again.
    void setFilter(const QString &expression); // throws DbError when malformed
    QString filter() const;
    void setFiltered(bool filtered);
    bool filtered() const;
    // Re-applies the filter and sort after OnFilterRecord's conditions changed.
    void refilter();

    // The client-side sort by one field; an empty name restores the order of
    // the statement. Texts sort in Polish order, nulls first.
    void setSort(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const;
    Qt::SortOrder sortOrder() const;

    // Master-detail: the parameters of this query follow the master's current
    // record and the query reopens when they change. fields names the
    // parameters, each "param" (a master field of the same name) or
    // "param=masterField"; empty = every parameter that names a master field.
    void setMaster(Query *master, const QStringList &fields = {});
    Query *master() const;

    // Editing. Posting writes to the update table by its key; rows changed by
    // another connection since they were read are not overwritten (DbError
    // with rowChangedMessage()). Of a joined statement only the columns that
    // come from the update table are written.
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});
    DatasetState state() const;
    // A record is being edited or inserted.
    bool isEditing() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();

    // Handlers. Throwing platform::Abort from a Before handler cancels the
    // operation silently; throwing anything else cancels it and propagates.
    std::function<void(Query &)> BeforeOpen;
    std::function<void(Query &)> AfterOpen;
    std::function<void(Query &)> BeforeEdit;
    std::function<void(Query &)> AfterEdit;
    std::function<void(Query &)> BeforeInsert;
    std::function<void(Query &)> AfterInsert;
    std::function<void(Query &)> BeforePost;
    std::function<void(Query &)> AfterPost;
    std::function<void(Query &)> BeforeCancel;
    std::function<void(Query &)> AfterCancel;
    std::function<void(Query &)> BeforeDelete;
    std::function<void(Query &)> AfterDelete;
    std::function<void(Query &)> AfterScroll;
    // Before the dataset leaves its current record (a move, an insert, a new
    // order, filter or reading), once a record in edit was posted: the rows
    // that follow the record are settled here; platform::Abort keeps it.
    std::function<void(Query &)> BeforeScroll;
    std::function<void(Query &)> OnNewRecord;
    std::function<void(Query &)> OnCalcFields;
    // While filtered: whether the record under test (the fields read in the
    // handler are its) is shown.
    std::function<bool(Query &)> OnFilterRecord;

signals:
    void opened();
    void closed();
    void scrolled();              // the current record changed
    void stateChanged();
    void dataChanged(int row);    // one row's values changed (edit, post)
    void rowsReset();             // rows were re-read, inserted, deleted, filtered or sorted

private:
    friend class Field;
    struct Impl;
    struct Compiled;

    int activeId() const;
    QVariant valueById(int id, int index) const;
    QVariant fieldValue(int index) const;
    QVariant fieldOldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant convertForField(int index, const QVariant &value) const;
    QString fieldText(int index, bool forEdit) const;
    void setFieldText(int index, const QString &text);
    void requireActive() const;
    void requireField(int index) const;
    std::vector<int> resolveFields(const QString &names) const;
    void checkBrowseMode();
    void moveTo(int position, bool bof, bool eof, bool force = false);
    bool hasExtraField(const QString &name) const;
    void calculate(int id) const;
    void invalidateCalc(int id);
    void invalidateAllCalc();
    QVariant lookupValue(int id, int extra) const;
    int findId(const std::vector<int> &fields, const QVariantList &values);
    void beginInsert(int position);
    void leaveCurrentRow(const std::function<void(Query &)> &after, bool stateChanged);
    void writeCurrentRow();
    void refreshRow(int id, const QSqlRecord &record);
    void compileFilter();
    bool conditionHolds(const Compiled &condition, int id) const;
    bool passesFilter(int id);
    void rebuildView(bool keepCurrent);
    void sortView();
    void followMaster(bool force);
    bool runBefore(const std::function<void(Query &)> &handler);
    void notifyRowsReset();
    void notifyScrolled();
    void notifyStateChanged();
    void notifyRowChanged(int position);

    std::unique_ptr<Impl> d;
    Connection *connection_ = nullptr;
};

} // namespace platform::db
