#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/RowWriter.h"
#include "platform/db/SqlExecutor.h"
#include "platform/db/StatementParser.h"

#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform::db {

namespace {

const int numericTypeOid = 1700;

bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

// Locate compares like the original: a key read as a number is found by
// its text too.
bool sameForLocate(const QVariant &a, const QVariant &b, LocateOptions options)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options.partialKey && isText(b))
        return a.toString().startsWith(b.toString(), cs);
    if (options.caseInsensitive && (isText(a) || isText(b)))
        return a.toString().compare(b.toString(), cs) == 0;
    if (a.metaType() == b.metaType())
        return a == b;
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

bool editing(DatasetState state)
{
    return state == DatasetState::Edit || state == DatasetState::Insert;
}

} // namespace

struct Query::Impl {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    QStringList calcFields;

    // Fields: those read from the server, then the calculated ones.
    QStringList names;
    QHash<QString, int> byName; // lower case
    std::vector<QMetaType> types;
    std::vector<bool> numeric;
    int dataColumns = 0;

    std::vector<std::vector<QVariant>> rows;
    bool active = false;
    int current = -1;
    bool bof = true;
    bool eof = true;
    DatasetState state = DatasetState::Inactive;
    std::vector<QVariant> original; // the current row before the edit
    std::vector<bool> assigned;     // fields set during the edit
    int calcRow = -1;               // the row under OnCalcFields

    QString updateTable;
    QStringList keyFields;
    std::unique_ptr<RowWriter> writer;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(names.size()); }

    void addField(const QString &name, QMetaType type, bool isNumeric)
    {
        if (!byName.contains(name.toLower())) // of two fields of one name, the first
            byName.insert(name.toLower(), int(names.size()));
        names << name;
        types.push_back(type);
        numeric.push_back(isNumeric);
    }

    void clearFields()
    {
        names.clear();
        byName.clear();
        types.clear();
        numeric.clear();
        dataColumns = 0;
    }

    std::vector<QVariant> emptyRow() const
    {
        std::vector<QVariant> row(names.size());
        for (int c = 0; c < dataColumns; ++c)
            row[c] = QVariant(types[c]);
        return row;
    }
};

Query::Query(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>()), connection_(connection)
{
}

Query::~Query() = default;

void Query::setConnection(Connection *connection)
{
    close();
    connection_ = connection;
    d->writer.reset();
}

void Query::setSql(const QString &sql)
{
    close();
    d->sql = sql;
}

QString Query::sql() const { return d->sql; }

void Query::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (auto &param : d->params) {
        if (param.first.compare(key, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    d->params.emplace_back(key, value);
}

QVariant Query::param(const QString &name) const
{
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (const auto &param : d->params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0)
            return param.second;
    return {};
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const StatementParser::Statement &s : StatementParser::parse(d->sql))
        for (const QString &name : s.params)
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

// --- opening and closing -------------------------------------------------

void Query::open()
{
    close();
    QSqlQuery query =
        SqlExecutor::run(connection_, d->sql, [this](const QString &name) { return param(name); });
    readRows(query);
    d->active = true;
    d->state = DatasetState::Browse;
    try {
        calculateAll();
    } catch (...) {
        close();
        throw;
    }
    emit opened();
    emit stateChanged();
    if (AfterOpen)
        AfterOpen(*this);
    moveTo(isEmpty() ? -1 : 0, true, isEmpty(), true);
}

void Query::readRows(QSqlQuery &query)
{
    d->clearFields();
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c) {
        const QSqlField field = record.field(c);
        d->addField(field.name(), field.metaType(), field.typeID() == numericTypeOid);
    }
    d->dataColumns = record.count();
    for (const QString &name : std::as_const(d->calcFields))
        d->addField(name, QMetaType(), false);

    const int columns = d->columnCount();
    d->rows.clear();
    if (query.size() > 0)
        d->rows.reserve(query.size());
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < d->dataColumns; ++c)
            row.push_back(query.value(c));
        row.resize(columns);
        d->rows.push_back(std::move(row));
    }
}

void Query::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->state = DatasetState::Inactive;
    std::vector<std::vector<QVariant>>().swap(d->rows);
    d->clearFields();
    d->original.clear();
    d->assigned.clear();
    d->current = -1;
    d->bof = d->eof = true;
    emit closed();
    emit stateChanged();
}

void Query::requery()
{
    if (!d->active) {
        open();
        return;
    }
    checkBrowseMode();
    const int position = recNo();
    open();
    if (position > 1)
        setRecNo(qMin(position, recordCount()));
}

bool Query::isActive() const { return d->active; }

int Query::execSql()
{
    QSqlQuery query =
        SqlExecutor::run(connection_, d->sql, [this](const QString &name) { return param(name); });
    return SqlExecutor::affectedRows(query);
}

// --- navigation ----------------------------------------------------------

void Query::moveTo(int row, bool bof, bool eof, bool force)
{
    const bool changed = row != d->current;
    d->current = row;
    d->bof = bof;
    d->eof = eof;
    if (!changed && !force)
        return;
    emit scrolled();
    if (AfterScroll)
        AfterScroll(*this);
}

void Query::first()
{
    requireActive();
    checkBrowseMode();
    moveTo(isEmpty() ? -1 : 0, true, isEmpty());
}

void Query::next()
{
    requireActive();
    checkBrowseMode();
    if (d->current + 1 >= d->rowCount())
        d->eof = true;
    else
        moveTo(d->current + 1, false, false);
}

void Query::prior()
{
    requireActive();
    checkBrowseMode();
    if (d->current <= 0)
        d->bof = true;
    else
        moveTo(d->current - 1, false, false);
}

void Query::last()
{
    requireActive();
    checkBrowseMode();
    moveTo(d->rowCount() - 1, isEmpty(), true);
}

bool Query::eof() const { return !d->active || d->eof; }
bool Query::bof() const { return !d->active || d->bof; }
bool Query::isEmpty() const { return d->rows.empty(); }
int Query::recordCount() const { return d->rowCount(); }
int Query::recNo() const { return d->current + 1; }

void Query::setRecNo(int recNo)
{
    requireActive();
    if (isEmpty() || recNo == this->recNo())
        return;
    checkBrowseMode();
    moveTo(qBound(1, recNo, d->rowCount()) - 1, false, false);
}

bool Query::locate(const QString &fields, const QVariantList &values, bool caseInsensitive)
{
    return locate(fields, values, LocateOptions{caseInsensitive, false});
}

bool Query::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    requireActive();
    std::vector<int> columns;
    for (const QString &name : fields.split(u';', Qt::SkipEmptyParts)) {
        const int index = fieldIndex(name.trimmed());
        if (index < 0)
            throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(name.trimmed()));
        columns.push_back(index);
    }
    if (int(columns.size()) != values.size())
        throw DbError(QStringLiteral("Liczba wartości nie odpowiada liczbie pól."));
    checkBrowseMode();
    for (int row = 0; row < d->rowCount(); ++row) {
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k)
            match = sameForLocate(d->rows[row][columns[k]], values[int(k)], options);
        if (match) {
            moveTo(row, false, false);
            return true;
        }
    }
    return false;
}

// --- fields --------------------------------------------------------------

int Query::fieldCount() const { return d->columnCount(); }
QStringList Query::fieldNames() const { return d->names; }
int Query::fieldIndex(const QString &name) const { return d->byName.value(name.toLower(), -1); }

Field Query::field(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(name));
    return Field(this, index);
}

Field Query::field(int index)
{
    requireField(index);
    return Field(this, index);
}

QVariant Query::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(name));
    return fieldValue(index);
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= d->rowCount() || column < 0 || column >= d->columnCount())
        return {};
    return d->rows[row][column];
}

int Query::activeRow() const { return d->calcRow >= 0 ? d->calcRow : d->current; }

QVariant Query::fieldValue(int index) const { return valueAt(activeRow(), index); }

QVariant Query::fieldOldValue(int index) const
{
    if (editing(d->state) && index >= 0 && index < int(d->original.size()))
        return d->original[index];
    return fieldValue(index);
}

void Query::setFieldValue(int index, const QVariant &value)
{
    requireField(index);
    const bool calculated = index >= d->dataColumns;
    if (d->calcRow >= 0) {
        if (!calculated)
            throw DbError(QStringLiteral("Podczas obliczania można ustawiać tylko pola obliczane."));
        d->rows[d->calcRow][index] = value;
        return;
    }
    if (!editing(d->state))
        throw DbError(QStringLiteral("Zbiór danych nie jest w trybie edycji."));
    d->rows[d->current][index] = convertForField(index, value);
    d->assigned[index] = true;
    emit dataChanged(d->current);
}

// Values keep the column's type, so that what was set compares with what was
// read; numerics stay exact text.
QVariant Query::convertForField(int index, const QVariant &value) const
{
    if (index >= d->dataColumns)
        return value;
    const QMetaType type = d->types[index];
    if (value.isNull())
        return QVariant(type);
    if (d->numeric[index]) {
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (value.metaType() == type)
        return value;
    QVariant converted = value;
    return converted.convert(type) ? converted : value;
}

void Query::addCalcField(const QString &name)
{
    if (d->calcFields.contains(name, Qt::CaseInsensitive))
        return;
    d->calcFields << name;
    if (!d->active)
        return;
    d->addField(name, QMetaType(), false);
    for (auto &row : d->rows)
        row.emplace_back();
    if (editing(d->state)) {
        d->original.emplace_back();
        d->assigned.push_back(false);
    }
}

void Query::calculate(int row)
{
    if (!OnCalcFields || d->calcFields.isEmpty() || row < 0)
        return;
    struct Scope {
        int &calcRow;
        ~Scope() { calcRow = -1; }
    } scope{d->calcRow};
    d->calcRow = row;
    OnCalcFields(*this);
}

void Query::calculateAll()
{
    if (!OnCalcFields || d->calcFields.isEmpty())
        return;
    for (int row = 0; row < d->rowCount(); ++row)
        calculate(row);
}

void Query::requireActive() const
{
    if (!d->active)
        throw DbError(QStringLiteral("Zbiór danych jest zamknięty."));
}

void Query::requireField(int index) const
{
    if (index < 0 || index >= d->columnCount())
        throw DbError(QStringLiteral("Nie ma pola o numerze %1.").arg(index));
}

// --- editing -------------------------------------------------------------

void Query::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    d->updateTable = table;
    d->keyFields = keyFields;
    d->writer.reset();
}

DatasetState Query::state() const { return d->state; }

// Moving away from a record being edited posts it first; when the post was
// abandoned (Abort), the move is abandoned too.
void Query::checkBrowseMode()
{
    if (!editing(d->state))
        return;
    post();
    if (editing(d->state))
        throw platform::Abort();
}

void Query::edit()
{
    requireActive();
    if (editing(d->state))
        return;
    if (isEmpty()) {
        append();
        return;
    }
    d->original = d->rows[d->current];
    d->assigned.assign(d->columnCount(), false);
    d->state = DatasetState::Edit;
    emit stateChanged();
}

void Query::insert()
{
    requireActive();
    checkBrowseMode();
    beginInsert(qMax(d->current, 0));
}

void Query::append()
{
    requireActive();
    checkBrowseMode();
    beginInsert(d->rowCount());
}

void Query::beginInsert(int row)
{
    d->rows.insert(d->rows.begin() + row, d->emptyRow());
    d->original = d->rows[row];
    d->assigned.assign(d->columnCount(), false);
    d->state = DatasetState::Insert;
    d->current = row;
    d->bof = d->eof = false;
    emit rowsReset();
    emit stateChanged();
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    moveTo(row, false, false, true);
}

void Query::cancel()
{
    if (d->state == DatasetState::Edit) {
        d->rows[d->current] = d->original;
        d->state = DatasetState::Browse;
        d->original.clear();
        emit dataChanged(d->current);
        emit stateChanged();
    } else if (d->state == DatasetState::Insert) {
        d->rows.erase(d->rows.begin() + d->current);
        d->state = DatasetState::Browse;
        d->original.clear();
        const int row = qMin(d->current, d->rowCount() - 1);
        emit rowsReset();
        emit stateChanged();
        moveTo(row, isEmpty(), isEmpty(), true);
    }
}

void Query::post()
{
    if (!editing(d->state))
        return;
    if (BeforePost) {
        try {
            BeforePost(*this);
        } catch (const platform::Abort &) {
            return;
        }
        if (!editing(d->state))
            return; // the handler wrote the row itself and cancelled
    }
    writeCurrentRow();
    d->state = DatasetState::Browse;
    d->original.clear();
    d->assigned.clear();
    calculate(d->current);
    emit dataChanged(d->current);
    emit stateChanged();
    if (AfterPost)
        AfterPost(*this);
}

void Query::writeCurrentRow()
{
    const bool inserting = d->state == DatasetState::Insert;
    const bool anySet = std::find(d->assigned.begin(), d->assigned.begin() + d->dataColumns, true)
                        != d->assigned.begin() + d->dataColumns;
    if (!inserting && !anySet)
        return;
    if (d->updateTable.isEmpty())
        throw DbError(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
    if (!d->writer)
        d->writer = std::make_unique<RowWriter>(connection_, d->updateTable, d->keyFields);
    const RowWriter::Row row{d->names, d->original, d->rows[d->current], d->assigned};
    const QSqlRecord written = inserting ? d->writer->insertRow(row) : d->writer->updateRow(row);
    refreshRow(d->current, written);
}

void Query::refreshRow(int row, const QSqlRecord &record)
{
    for (int c = 0; c < record.count(); ++c) {
        const int index = fieldIndex(record.fieldName(c));
        if (index >= 0 && index < d->dataColumns)
            d->rows[row][index] = record.value(c);
    }
}

void Query::deleteRecord()
{
    requireActive();
    if (d->state == DatasetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (isEmpty())
        throw DbError(QStringLiteral("Zbiór danych jest pusty."));
    try {
        if (BeforeDelete)
            BeforeDelete(*this);
    } catch (const platform::Abort &) {
        return;
    }
    if (d->updateTable.isEmpty())
        throw DbError(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
    if (!d->writer)
        d->writer = std::make_unique<RowWriter>(connection_, d->updateTable, d->keyFields);
    d->writer->deleteRow(d->names, d->rows[d->current]);
    d->rows.erase(d->rows.begin() + d->current);
    const int row = qMin(d->current, d->rowCount() - 1);
    emit rowsReset();
    if (AfterDelete)
        AfterDelete(*this);
    moveTo(row, isEmpty(), isEmpty(), true);
}

} // namespace platform::db
