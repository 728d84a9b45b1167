#include "platform/db/Query.h"

#include "platform/db/ColumnLength.h"

#include "platform/db/DbError.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/NumberText.h"
#include "platform/db/PgStatement.h"
#include "platform/db/RowStore.h"
#include "platform/db/RowWriter.h"
#include "platform/db/SortKey.h"
#include "platform/db/StatementParser.h"
#include "platform/db/TextChecks.h"
#include "platform/db/VariantKinds.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSqlRecord>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace platform::db {

namespace {

bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

bool isWholeNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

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

bool asciiOnly(const char *s, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalAsciiCi(const char *a, const char *b, int length)
{
    for (int i = 0; i < length; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

qlonglong parseWhole(const char *s)
{
    return std::strtoll(s, nullptr, 10);
}

// A canonical text of a key value, so that 7, "7" and "7.00" find one row.
QString keyText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("\x01null");
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        break;
    }
    QString text = v.toString();
    if (isNumber(v) || !parseDecimal(text).isEmpty()) {
        const QString exact = parseDecimal(text);
        if (!exact.isEmpty()) {
            text = exact;
            if (text.contains(u'.')) {
                while (text.endsWith(u'0'))
                    text.chop(1);
                if (text.endsWith(u'.'))
                    text.chop(1);
            }
        }
    }
    return text;
}

const int calcChunkBits = 12;
const int calcChunkRows = 1 << calcChunkBits;

// The lengths of the statement's limited text columns, by lower-case name,
// kept beside the query for fieldMaxLength().
const char *const kColumnLengths = "rolvanaColumnLengths";

} // namespace

// An extra field: calculated or looked up.
struct ExtraField {
    QString name;
    bool lookup = false;
    QString keyFields;
    QPointer<Query> dataset;
    QString lookupKeyFields;
    QString resultField;
};

// A condition of the filter compiled for the open dataset.
struct Query::Compiled {
    enum Mode { Generic, Null, Text, Number };
    const FilterCondition *source = nullptr;
    int index = -1;
    Mode mode = Generic;
    QByteArray utf8;
    long double number = 0; // the constant as a number, for numbers of any mode
    // The constant converted to the type of the values compared with it,
    // once for all rows (dates and times).
    mutable QMetaType convertedType;
    mutable QVariant converted;
};

struct Query::Impl {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    int timeoutMs = 0;
    std::vector<ExtraField> extras;
    QHash<QString, QString> displayFormats; // by lower-case field name
    QHash<QString, QString> editFormats;

    RowStore store;
    QStringList names;
    QHash<QString, int> byName; // lower case
    QHash<QString, int> asked;  // by the spelling callers use
    int dataColumns = 0;

    std::vector<int> view;      // row ids in the order shown
    std::vector<bool> gone;     // ids of deleted rows and cancelled inserts
    bool active = false;
    quint64 generation = 0;     // openings
    quint64 changes = 0;        // any change of rows, for indexes of lookups
    int current = -1;           // position in view
    bool bof = true;
    bool eof = true;
    DatasetState state = DatasetState::Inactive;
    std::vector<QVariant> original; // the current row's data before the edit
    bool wasChanged = false;        // the row had edits of its own before this one
    std::vector<bool> assigned;     // data fields set during the edit
    int probeId = -1;               // the row under OnCalcFields or OnFilterRecord
    bool calculating = false;

    // Calculated values, in chunks of rows allocated when first computed.
    struct CalcChunk {
        std::vector<QVariant> values; // rows x extras
        std::vector<bool> done;
    };
    mutable std::vector<std::unique_ptr<CalcChunk>> calc;

    // Indexes of this dataset by key fields, for lookups into it.
    struct KeyIndex {
        std::vector<int> fields;
        quint64 changes = 0;
        quint64 generation = 0;
        QHash<QString, int> ids;
    };
    std::vector<KeyIndex> indexes;

    QString filterText;
    FilterExpression filterExpression;
    std::vector<std::vector<Compiled>> compiled;
    bool filtered = false;
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    int disabled = 0;
    bool pendingReset = false;
    bool pendingScroll = false;
    bool pendingState = false;

    QPointer<Query> master;
    std::vector<std::pair<QString, QString>> masterFields; // param, master field
    std::vector<std::pair<QString, QString>> followedPairs;
    QVariantList masterValues;
    quint64 masterGeneration = 0;
    bool followedOnce = false;

    QString updateTable;
    QStringList keyFields;
    std::unique_ptr<RowWriter> writer;

    int rowCount() const { return int(view.size()); }
    int columnCount() const { return int(names.size()); }
    int currentId() const { return current >= 0 && current < rowCount() ? view[size_t(current)] : -1; }
    bool isExtra(int index) const { return index >= dataColumns; }
    const ExtraField &extra(int index) const { return extras[size_t(index - dataColumns)]; }

    void addName(const QString &name)
    {
        if (!byName.contains(name.toLower())) // of two fields of one name, the first
            byName.insert(name.toLower(), int(names.size()));
        names << name;
        asked.clear(); // a name asked for before may be here now
    }

    std::vector<unsigned> sourceTables() const
    {
        std::vector<unsigned> tables;
        for (const ColumnInfo &column : store.columns())
            tables.push_back(column.tableOid);
        return tables;
    }

    bool isGone(int id) const { return id < int(gone.size()) && gone[size_t(id)]; }
    void markGone(int id)
    {
        if (int(gone.size()) <= id)
            gone.resize(size_t(store.rowIds()), false);
        gone[size_t(id)] = true;
    }

    CalcChunk &chunk(int id) const
    {
        const size_t c = size_t(id >> calcChunkBits);
        if (calc.size() <= c)
            calc.resize(c + 1);
        if (!calc[c])
            calc[c] = std::make_unique<CalcChunk>();
        CalcChunk &k = *calc[c];
        // A chunk grows with the rows calculated in it: most lists hold a few
        // rows and are reopened often.
        const size_t slot = size_t(id & (calcChunkRows - 1));
        if (k.done.size() <= slot) {
            const size_t rows = std::min(size_t(calcChunkRows), std::max({slot + 1, k.done.size() * 2, size_t(16)}));
            k.values.resize(rows * extras.size());
            k.done.resize(rows, false);
        }
        return k;
    }
    QVariant &calcSlot(int id, int extraIndex) const
    {
        return chunk(id).values[size_t(id & (calcChunkRows - 1)) * extras.size() + size_t(extraIndex)];
    }
};

// A compiled comparison of one field with a value, done on the server's
// text where the row has it and the types allow, else on QVariants.
struct Query::Matcher {
    enum Mode { Generic, Text, Whole, Number };
    int field = -1;
    int column = -1; // data column, or -1
    Mode mode = Generic;
    QVariant value;
    QByteArray utf8;
    bool ascii = false;
    qlonglong whole = 0;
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

void Query::setStatementTimeout(int milliseconds) { d->timeoutMs = qMax(0, milliseconds); }
int Query::statementTimeout() const { return d->timeoutMs; }

// --- signals to views, held back while controls are disabled ---------------

void Query::notifyRowsReset()
{
    if (d->disabled)
        d->pendingReset = true;
    else
        emit rowsReset();
}

void Query::notifyScrolled()
{
    if (d->disabled)
        d->pendingScroll = true;
    else
        emit scrolled();
}

void Query::notifyStateChanged()
{
    if (d->disabled)
        d->pendingState = true;
    else
        emit stateChanged();
}

void Query::notifyRowChanged(int position)
{
    if (d->disabled)
        d->pendingReset = true;
    else
        emit dataChanged(position);
}

void Query::disableControls() { ++d->disabled; }

void Query::enableControls()
{
    if (d->disabled == 0 || --d->disabled > 0)
        return;
    const bool reset = std::exchange(d->pendingReset, false);
    const bool scroll = std::exchange(d->pendingScroll, false);
    const bool state = std::exchange(d->pendingState, false);
    if (reset)
        emit rowsReset();
    if (state)
        emit stateChanged();
    if (reset || scroll)
        emit scrolled();
}

bool Query::controlsDisabled() const { return d->disabled > 0; }

// A Before handler: false when it aborted silently.
bool Query::runBefore(const std::function<void(Query &)> &handler)
{
    if (!handler)
        return true;
    try {
        handler(*this);
    } catch (const platform::Abort &) {
        return false;
    }
    return true;
}

// --- opening and closing -------------------------------------------------

void Query::open()
{
    close();
    if (!runBefore(BeforeOpen))
        return;
    if (d->master)
        followMaster(false);
    d->store.reset(PgStatement::run(connection_, d->sql,
                                    [this](const QString &name) { return param(name); },
                                    d->timeoutMs));
    d->names.clear();
    d->byName.clear();
    d->asked.clear();
    QVariantHash lengths;
    for (const ColumnInfo &column : d->store.columns()) {
        d->addName(column.name);
        if (column.maxLength > 0)
            lengths.insert(column.name.toLower(), column.maxLength);
    }
    setProperty(kColumnLengths, lengths);
    d->dataColumns = d->store.columnCount();
    for (const ExtraField &extra : d->extras)
        d->addName(extra.name);
    d->active = true;
    d->state = DatasetState::Browse;
    ++d->generation;
    ++d->changes;
    try {
        rebuildView(false);
        // The first row is calculated now, so that a failing handler fails the open.
        if (!d->view.empty())
            calculate(d->view.front());
    } catch (...) {
        close();
        throw;
    }
    if (d->disabled) {
        d->pendingReset = true;
        d->pendingState = true;
    } else {
        emit opened();
        emit stateChanged();
    }
    if (AfterOpen)
        AfterOpen(*this);
    moveTo(isEmpty() ? -1 : 0, true, isEmpty(), true);
}

void Query::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->state = DatasetState::Inactive;
    d->store.clear();
    std::vector<int>().swap(d->view);
    std::vector<bool>().swap(d->gone);
    d->calc.clear();
    d->indexes.clear();
    d->names.clear();
    d->byName.clear();
    d->asked.clear();
    d->dataColumns = 0;
    d->original.clear();
    d->assigned.clear();
    d->current = -1;
    d->bof = d->eof = true;
    ++d->changes;
    if (d->disabled) {
        d->pendingReset = true;
        d->pendingState = true;
    } else {
        emit closed();
        emit stateChanged();
    }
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
    if (position > 1 && !isEmpty())
        setRecNo(qMin(position, recordCount()));
}

bool Query::requeryAndLocate(const QString &keyFields, const QVariantList &values)
{
    if (d->active)
        checkBrowseMode();
    disableControls();
    bool found = false;
    try {
        open();
        found = d->active && locate(keyFields, values);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
    return found;
}

bool Query::isActive() const { return d->active; }

int Query::execSql()
{
    PgResultPtr result = PgStatement::run(
        connection_, d->sql, [this](const QString &name) { return param(name); }, d->timeoutMs);
    return PgStatement::affectedRows(result.get());
}

// --- the rows shown: filter and sort -------------------------------------

void Query::setFilter(const QString &expression)
{
    FilterExpression parsed = FilterExpression::parse(expression);
    d->filterText = expression;
    d->filterExpression = std::move(parsed);
    if (d->filtered && d->active)
        refilter();
}

QString Query::filter() const { return d->filterText; }

void Query::setFiltered(bool filtered)
{
    if (d->filtered == filtered)
        return;
    d->filtered = filtered;
    if (d->active)
        refilter();
}

bool Query::filtered() const { return d->filtered; }

void Query::refilter()
{
    if (!d->active)
        return;
    checkBrowseMode();
    rebuildView(true);
}

void Query::setSort(const QString &field, Qt::SortOrder order)
{
    if (!field.isEmpty() && d->active && fieldIndex(field) < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(field));
    d->sortField = field;
    d->sortOrder = order;
    if (d->active) {
        checkBrowseMode();
        rebuildView(true);
    }
}

QString Query::sortField() const { return d->sortField; }
Qt::SortOrder Query::sortOrder() const { return d->sortOrder; }

// Shows every live row that passes the filter, in the sort order; the
// current record stays current when it is still shown.
void Query::rebuildView(bool keepCurrent)
{
    const int keep = keepCurrent ? d->currentId() : -1;
    const int ids = d->store.rowIds();
    std::vector<int> view;
    const bool filtering = d->filtered && (!d->filterExpression.groups.empty() || OnFilterRecord);
    if (!filtering && d->gone.empty()) {
        view.resize(size_t(ids));
        std::iota(view.begin(), view.end(), 0);
    } else {
        if (filtering)
            compileFilter();
        view.reserve(size_t(ids));
        for (int id = 0; id < ids; ++id)
            if (!d->isGone(id) && (!filtering || passesFilter(id)))
                view.push_back(id);
    }
    d->view = std::move(view);
    if (!d->sortField.isEmpty())
        sortView();
    if (!keepCurrent)
        return;
    int position = 0;
    if (keep >= 0) {
        const auto at = std::find(d->view.begin(), d->view.end(), keep);
        position = at == d->view.end() ? 0 : int(at - d->view.begin());
    }
    notifyRowsReset();
    moveTo(isEmpty() ? -1 : position, isEmpty(), isEmpty(), true);
}

namespace {

// A sort key: nulls first, then numbers, then texts compared bytewise.
struct SortKey {
    enum Kind : unsigned char { Null, Number, Bytes };
    Kind kind = Null;
    long double number = 0;
    unsigned offset = 0;
    unsigned length = 0;
};

} // namespace

void Query::sortView()
{
    const int index = fieldIndex(d->sortField);
    if (index < 0)
        return;
    const int column = index < d->dataColumns ? index : -1;
    const ColumnInfo *info = column >= 0 ? &d->store.columns()[size_t(column)] : nullptr;
    const int typeId = info ? info->type.id() : QMetaType::UnknownType;
    const bool numberColumn = info && (info->numeric || typeId == QMetaType::Int
                                       || typeId == QMetaType::LongLong
                                       || typeId == QMetaType::Double);
    const bool textColumn = info && typeId == QMetaType::QString;
    // Dates and times without a zone sort by the server's ISO text.
    const bool isoColumn = info && (info->typeOid == 1082 || info->typeOid == 1114
                                    || info->typeOid == 1083);

    const size_t n = d->view.size();
    std::vector<SortKey> keys(n);
    std::string bytes;
    bytes.reserve(n * 16);
    const auto keyOf = [&](const QVariant &v, SortKey &key) {
        if (v.isNull())
            return;
        const int id = v.metaType().id();
        if (isNumber(v) || (info && info->numeric) || id == QMetaType::Bool) {
            key.kind = SortKey::Number;
            key.number = id == QMetaType::QString ? std::strtold(v.toString().toLatin1().constData(), nullptr)
                                                  : (long double)(v.toDouble());
            if (id == QMetaType::LongLong || id == QMetaType::ULongLong)
                key.number = (long double)(v.toLongLong());
            return;
        }
        key.kind = SortKey::Bytes;
        key.offset = unsigned(bytes.size());
        if (id == QMetaType::QDate)
            bytes += v.toDate().toString(Qt::ISODate).toStdString();
        else if (id == QMetaType::QDateTime)
            bytes += v.toDateTime().toString(isoColumn ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                         .toStdString();
        else if (id == QMetaType::QTime)
            bytes += v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
        else
            appendSortKey(bytes, v.toString());
        key.length = unsigned(bytes.size()) - key.offset;
    };
    for (size_t i = 0; i < n; ++i) {
        const int id = d->view[i];
        SortKey &key = keys[i];
        if (column >= 0 && d->store.hasRaw(id) && (numberColumn || textColumn || isoColumn)) {
            int length = 0;
            const char *raw = d->store.raw(id, column, &length);
            if (!raw)
                continue;
            if (numberColumn) {
                key.kind = SortKey::Number;
                key.number = numberFromText(raw);
            } else {
                key.kind = SortKey::Bytes;
                key.offset = unsigned(bytes.size());
                if (textColumn)
                    appendSortKey(bytes, raw, length);
                else
                    bytes.append(raw, size_t(length));
                key.length = unsigned(bytes.size()) - key.offset;
            }
        } else {
            QVariant v;
            try {
                v = valueById(id, index);
            } catch (...) {
                // a row whose value cannot be computed sorts as null
            }
            keyOf(v, key);
        }
    }
    const char *base = bytes.data();
    const auto less = [&](unsigned a, unsigned b) {
        const SortKey &x = keys[a], &y = keys[b];
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (x.kind == SortKey::Number)
            return x.number < y.number;
        if (x.kind == SortKey::Bytes) {
            const int c = std::memcmp(base + x.offset, base + y.offset, std::min(x.length, y.length));
            return c != 0 ? c < 0 : x.length < y.length;
        }
        return false;
    };
    std::vector<unsigned> order(n);
    std::iota(order.begin(), order.end(), 0u);
    if (d->sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return less(b, a); });
    std::vector<int> view(n);
    for (size_t i = 0; i < n; ++i)
        view[i] = d->view[order[i]];
    d->view = std::move(view);
}

// The filter's conditions compiled for the open dataset: texts, whole
// numbers and numerics compare on the server's text of a row where the row
// has it; anything else on QVariants.
void Query::compileFilter()
{
    d->compiled.clear();
    for (const std::vector<FilterCondition> &group : d->filterExpression.groups) {
        std::vector<Compiled> conditions;
        for (const FilterCondition &condition : group) {
            Compiled c;
            c.source = &condition;
            c.index = fieldIndex(condition.field);
            if (c.index < 0)
                throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(condition.field));
            if (!condition.value.isNull())
                c.number = std::strtold(condition.value.toString().toLatin1().constData(), nullptr);
            if (c.index < d->dataColumns) {
                const ColumnInfo &column = d->store.columns()[size_t(c.index)];
                const int type = column.type.id();
                if (condition.value.isNull()) {
                    c.mode = Compiled::Null;
                } else if ((column.numeric || type == QMetaType::Int || type == QMetaType::LongLong
                            || type == QMetaType::Double)
                           && condition.number) {
                    c.mode = Compiled::Number;
                } else if (type == QMetaType::QString
                           && (condition.op == FilterCondition::Equal
                               || condition.op == FilterCondition::NotEqual)) {
                    c.utf8 = condition.value.toString().toUtf8();
                    c.mode = asciiOnly(c.utf8.constData(), int(c.utf8.size())) ? Compiled::Text
                                                                               : Compiled::Generic;
                }
            }
            conditions.push_back(c);
        }
        d->compiled.push_back(std::move(conditions));
    }
}

namespace {

bool holdsFor(FilterCondition::Op op, int c)
{
    switch (op) {
    case FilterCondition::Equal: return c == 0;
    case FilterCondition::NotEqual: return c != 0;
    case FilterCondition::Less: return c < 0;
    case FilterCondition::LessOrEqual: return c <= 0;
    case FilterCondition::Greater: return c > 0;
    case FilterCondition::GreaterOrEqual: return c >= 0;
    }
    return false;
}

} // namespace

bool Query::conditionHolds(const Compiled &c, int id) const
{
    const FilterCondition &condition = *c.source;
    if (c.mode != Compiled::Generic && d->store.hasRaw(id)) {
        int length = 0;
        const char *raw = d->store.raw(id, c.index, &length);
        if (c.mode == Compiled::Null)
            return condition.op == FilterCondition::Equal ? !raw : raw != nullptr;
        if (!raw)
            return false;
        if (c.mode == Compiled::Number) {
            const long double x = numberFromText(raw);
            return holdsFor(condition.op, x < c.number ? -1 : x > c.number ? 1 : 0);
        }
        if (asciiOnly(raw, length)) {
            const bool equal = length == int(c.utf8.size()) && equalAsciiCi(raw, c.utf8.constData(), length);
            return condition.op == FilterCondition::Equal ? equal : !equal;
        }
    }
    const QVariant value = valueById(id, c.index);
    if (condition.value.isNull())
        return condition.op == FilterCondition::Equal ? value.isNull() : !value.isNull();
    if (value.isNull())
        return false;
    int order = 0;
    if (condition.number || isNumber(value)
        || (c.index < d->dataColumns && d->store.columns()[size_t(c.index)].numeric)) {
        const long double x = numberFromText(value.toString().toLatin1().constData());
        order = x < c.number ? -1 : x > c.number ? 1 : 0;
    } else if (value.metaType().id() == QMetaType::QDate
               || value.metaType().id() == QMetaType::QDateTime) {
        if (c.convertedType != value.metaType()) {
            c.converted = condition.value;
            c.converted.convert(value.metaType());
            c.convertedType = value.metaType();
        }
        const QPartialOrdering o = QVariant::compare(value, c.converted);
        order = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    } else {
        order = value.toString().compare(condition.value.toString(), Qt::CaseInsensitive);
    }
    return holdsFor(condition.op, order);
}

bool Query::passesFilter(int id)
{
    if (!d->compiled.empty()) {
        bool any = false;
        for (const std::vector<Compiled> &group : d->compiled) {
            bool all = true;
            for (const Compiled &c : group)
                if (!(all = conditionHolds(c, id)))
                    break;
            if ((any = all))
                break;
        }
        if (!any)
            return false;
    }
    if (OnFilterRecord) {
        struct Scope {
            int &probe;
            int saved;
            ~Scope() { probe = saved; }
        } scope{d->probeId, d->probeId};
        d->probeId = id;
        return OnFilterRecord(*this);
    }
    return true;
}

// --- navigation ----------------------------------------------------------

void Query::moveTo(int position, bool bof, bool eof, bool force)
{
    const bool changed = position != d->current;
    d->current = position;
    d->bof = bof;
    d->eof = eof;
    if (!changed && !force)
        return;
    notifyScrolled();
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
bool Query::isEmpty() const { return d->view.empty(); }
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

Bookmark Query::bookmark() const
{
    const int id = d->currentId();
    return id < 0 ? Bookmark{} : Bookmark{id, d->generation};
}

Bookmark Query::bookmarkAt(int row) const
{
    if (!d->active || row < 0 || row >= int(d->view.size()))
        return {};
    return Bookmark{d->view[size_t(row)], d->generation};
}

bool Query::bookmarkValid(const Bookmark &bookmark) const
{
    if (!d->active || bookmark.isNull() || bookmark.generation != d->generation)
        return false;
    return std::find(d->view.begin(), d->view.end(), bookmark.row) != d->view.end();
}

void Query::gotoBookmark(const Bookmark &bookmark)
{
    requireActive();
    if (!bookmarkValid(bookmark))
        throw DbError(QStringLiteral("Zakładka nie wskazuje już żadnego wiersza."));
    checkBrowseMode();
    const auto at = std::find(d->view.begin(), d->view.end(), bookmark.row);
    moveTo(int(at - d->view.begin()), false, false);
}

std::vector<int> Query::resolveFields(const QString &names) const
{
    std::vector<int> fields;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
        const int index = fieldIndex(name.trimmed());
        if (index < 0)
            throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(name.trimmed()));
        fields.push_back(index);
    }
    return fields;
}

bool Query::locate(const QString &fields, const QVariantList &values, bool caseInsensitive)
{
    return locate(fields, values, LocateOptions{caseInsensitive, false});
}

bool Query::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    requireActive();
    const std::vector<int> columns = resolveFields(fields);
    if (int(columns.size()) != values.size())
        throw DbError(QStringLiteral("Liczba wartości nie odpowiada liczbie pól."));
    checkBrowseMode();

    // Each field compiled once: texts and whole numbers compare on the
    // server's text of the row where that gives the same answer.
    std::vector<Matcher> matchers;
    for (size_t k = 0; k < columns.size(); ++k) {
        Matcher m;
        m.field = columns[k];
        m.value = values[int(k)];
        const bool data = m.field < d->dataColumns;
        const int type = data ? d->store.columns()[size_t(m.field)].type.id() : 0;
        if (data && !m.value.isNull() && type == QMetaType::QString && isText(m.value)) {
            m.column = m.field;
            m.mode = Matcher::Text;
            m.utf8 = m.value.toString().toUtf8();
            m.ascii = asciiOnly(m.utf8.constData(), int(m.utf8.size()));
        } else if (data && !m.value.isNull() && (type == QMetaType::Int || type == QMetaType::LongLong)
                   && isWholeNumber(m.value)) {
            m.column = m.field;
            m.mode = Matcher::Whole;
            m.whole = m.value.toLongLong();
        } else if (data && !m.value.isNull() && d->store.columns()[size_t(m.field)].numeric
                   && !(options.partialKey && isText(m.value))) {
            m.mode = Matcher::Number; // by value: "0.01" finds 0.0100
            m.utf8 = keyText(m.value).toUtf8();
        }
        matchers.push_back(m);
    }
    const auto matches = [&](const Matcher &m, int id) {
        if (m.column >= 0 && d->store.hasRaw(id)) {
            int length = 0;
            const char *raw = d->store.raw(id, m.column, &length);
            if (!raw)
                return false;
            if (m.mode == Matcher::Whole)
                return parseWhole(raw) == m.whole;
            const int need = int(m.utf8.size());
            if (!options.caseInsensitive) {
                if (options.partialKey)
                    return length >= need && std::memcmp(raw, m.utf8.constData(), size_t(need)) == 0;
                return length == need && std::memcmp(raw, m.utf8.constData(), size_t(need)) == 0;
            }
            if (m.ascii) {
                const int span = options.partialKey ? need : length;
                if (length >= span && asciiOnly(raw, span)) {
                    if (!options.partialKey && length != need)
                        return false;
                    return equalAsciiCi(raw, m.utf8.constData(), need);
                }
                if (options.partialKey && length < need && asciiOnly(raw, length))
                    return false;
            }
            return sameForLocate(QString::fromUtf8(raw, length), m.value, options);
        }
        if (m.mode == Matcher::Number) {
            const QVariant v = valueById(id, m.field);
            return !v.isNull() && keyText(v).toUtf8() == m.utf8;
        }
        return sameForLocate(valueById(id, m.field), m.value, options);
    };
    for (int position = 0; position < d->rowCount(); ++position) {
        const int id = d->view[size_t(position)];
        bool match = true;
        for (size_t k = 0; k < matchers.size() && match; ++k)
            match = matches(matchers[k], id);
        if (match) {
            moveTo(position, false, false);
            return true;
        }
    }
    return false;
}

// --- fields --------------------------------------------------------------

int Query::fieldCount() const { return d->columnCount(); }
QStringList Query::fieldNames() const { return d->names; }
int Query::fieldIndex(const QString &name) const
{
    // Forms ask by the same few names for every row they draw: each spelling
    // is lowered once.
    if (const auto found = d->asked.constFind(name); found != d->asked.cend())
        return *found;
    const int index = d->byName.value(name.toLower(), -1);
    d->asked.insert(name, index);
    return index;
}

bool Query::isNumberField(int index) const
{
    if (index < 0 || index >= d->dataColumns)
        return false;
    const ColumnInfo &c = d->store.columns()[size_t(index)];
    return c.numeric || isIntegerField(index) || c.type.id() == QMetaType::Double;
}

bool Query::isIntegerField(int index) const
{
    if (index < 0 || index >= d->dataColumns)
        return false;
    const int id = d->store.columns()[size_t(index)].type.id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
           id == QMetaType::ULongLong;
}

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
    try {
        return valueById(d->view[size_t(row)], column);
    } catch (...) {
        return {}; // a grid shows a value it cannot compute as empty
    }
}

QString Query::displayTextAt(int row, int column) const
{
    if (column < 0 || column >= d->columnCount())
        return QString();
    const QString format = d->displayFormats.value(d->names[column].toLower());
    QString text = formatValue(valueAt(row, column), format);
    // A number without a format of its own shows the decimal comma too, so
    // that a window never mixes two decimal separators.
    if (format.isEmpty() && isNumberField(column))
        text.replace(u'.', u',');
    return text;
}

QVariant Query::valueById(int id, int index) const
{
    if (id < 0 || index < 0 || index >= d->columnCount())
        return {};
    if (index < d->dataColumns)
        return d->store.value(id, index);
    const int extra = index - d->dataColumns;
    if (d->extras[size_t(extra)].lookup)
        return lookupValue(id, extra);
    calculate(id);
    return d->calcSlot(id, extra);
}

int Query::activeId() const { return d->probeId >= 0 ? d->probeId : d->currentId(); }

QVariant Query::fieldValue(int index) const { return valueById(activeId(), index); }

QVariant Query::fieldOldValue(int index) const
{
    if (editing(d->state) && index >= 0 && index < int(d->original.size()))
        return d->original[size_t(index)];
    return fieldValue(index);
}

void Query::setFieldValue(int index, const QVariant &value)
{
    requireField(index);
    const bool extra = d->isExtra(index);
    if (extra && d->extra(index).lookup)
        throw DbError(QStringLiteral("Pole %1 jest tylko do odczytu.").arg(d->names[index]));
    if (d->calculating) {
        if (!extra)
            throw DbError(QStringLiteral("Podczas obliczania można ustawiać tylko pola obliczane."));
        d->calcSlot(d->probeId, index - d->dataColumns) = value;
        return;
    }
    if (!editing(d->state))
        throw DbError(QStringLiteral("Zbiór danych nie jest w trybie edycji."));
    const int id = d->currentId();
    if (extra) {
        calculate(id);
        d->calcSlot(id, index - d->dataColumns) = value;
    } else {
        d->store.setValue(id, index, convertForField(index, value));
        d->assigned[size_t(index)] = true;
        invalidateCalc(id);
        ++d->changes;
    }
    notifyRowChanged(d->current);
}

// Values keep the column's type, so that what was set compares with what was
// read; numerics stay exact text.
QVariant Query::convertForField(int index, const QVariant &value) const
{
    if (index >= d->dataColumns)
        return value;
    const ColumnInfo &column = d->store.columns()[size_t(index)];
    if (value.isNull())
        return QVariant(column.type);
    if (column.numeric) {
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (value.metaType() == column.type)
        return value;
    QVariant converted = value;
    return converted.convert(column.type) ? converted : value;
}

QString Query::fieldText(int index, bool forEdit) const
{
    const QString key = d->names.value(index).toLower();
    QString format = forEdit ? d->editFormats.value(key) : QString();
    if (format.isEmpty())
        format = d->displayFormats.value(key);
    const QVariant value = fieldValue(index);
    if (format.isEmpty() && value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (format.isEmpty() && !forEdit) {
        // As in the grids: a number without a format of its own shows the
        // decimal comma, in labels and printouts alike.
        QString text = formatValue(value, format);
        if (isNumberField(index))
            text.replace(u'.', u',');
        return text;
    }
    return format.isEmpty() ? (value.isNull() ? QString() : value.toString()) : formatValue(value, format);
}

void Query::setFieldText(int index, const QString &text)
{
    requireField(index);
    if (text.trimmed().isEmpty()) {
        setFieldValue(index, QVariant());
        return;
    }
    const QMetaType type = index < d->dataColumns ? d->store.columns()[size_t(index)].type : QMetaType();
    const QString format = d->editFormats.value(d->names[index].toLower());
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const QString exact = parseDecimal(text);
        if (exact.isEmpty())
            throw DbError(QStringLiteral("'%1' nie jest poprawną liczbą.").arg(text));
        if (type.id() != QMetaType::Double && exact.contains(u'.'))
            throw DbError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą.").arg(text));
        setFieldValue(index, exact);
        return;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QString pattern = format.isEmpty() || !format.contains(u'y')
                                    ? (type.id() == QMetaType::QDate ? QStringLiteral("yyyy-MM-dd")
                                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : format;
        QDateTime value = QDateTime::fromString(text.trimmed(), pattern);
        if (!value.isValid() && type.id() == QMetaType::QDateTime)
            value = QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!value.isValid())
            throw DbError(QStringLiteral("'%1' nie jest poprawną datą.").arg(text));
        setFieldValue(index, type.id() == QMetaType::QDate ? QVariant(value.date()) : QVariant(value));
        return;
    }
    default:
        setFieldValue(index, text);
    }
}

void Query::setDisplayFormat(const QString &field, const QString &format)
{
    // Forms set a column's format on every scroll; grids redraw only when it
    // really changes.
    const QString key = field.toLower();
    if (const auto found = d->displayFormats.constFind(key);
        found != d->displayFormats.cend() && *found == format)
        return;
    d->displayFormats.insert(key, format);
    notifyRowsReset();
}

void Query::setEditFormat(const QString &field, const QString &format)
{
    d->editFormats.insert(field.toLower(), format);
}

QString Query::displayFormat(const QString &field) const { return d->displayFormats.value(field.toLower()); }
QString Query::editFormat(const QString &field) const { return d->editFormats.value(field.toLower()); }

// --- calculated and lookup fields ----------------------------------------

bool Query::hasExtraField(const QString &name) const
{
    for (const ExtraField &extra : d->extras)
        if (extra.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Query::addCalcField(const QString &name)
{
    if (hasExtraField(name))
        return;
    ExtraField extra;
    extra.name = name;
    d->extras.push_back(extra);
    if (!d->active)
        return;
    d->addName(name);
    invalidateAllCalc();
}

void Query::addLookupField(const QString &name, const QString &keyFields, Query *lookupDataset,
                           const QString &lookupKeyFields, const QString &resultField)
{
    if (hasExtraField(name))
        return;
    ExtraField extra;
    extra.name = name;
    extra.lookup = true;
    extra.keyFields = keyFields;
    extra.dataset = lookupDataset;
    extra.lookupKeyFields = lookupKeyFields;
    extra.resultField = resultField;
    d->extras.push_back(extra);
    // The shown values change with the lookup dataset's rows.
    connect(lookupDataset, &Query::opened, this, &Query::notifyRowsReset);
    connect(lookupDataset, &Query::rowsReset, this, &Query::notifyRowsReset);
    if (!d->active)
        return;
    d->addName(name);
    invalidateAllCalc();
    notifyRowsReset();
}

void Query::calculate(int id) const
{
    if (!OnCalcFields || id < 0 || d->extras.empty())
        return;
    Impl::CalcChunk &chunk = d->chunk(id);
    const size_t slot = size_t(id & (calcChunkRows - 1));
    if (chunk.done[slot] || d->calculating)
        return;
    chunk.done[slot] = true;
    Query *self = const_cast<Query *>(this); // the handler sets fields of this row only
    const int savedProbe = d->probeId;
    d->probeId = id;
    d->calculating = true;
    try {
        OnCalcFields(*self);
    } catch (...) {
        d->probeId = savedProbe;
        d->calculating = false;
        chunk.done[slot] = false;
        throw;
    }
    d->probeId = savedProbe;
    d->calculating = false;
}

void Query::invalidateCalc(int id)
{
    if (id < 0 || d->extras.empty())
        return;
    const size_t c = size_t(id >> calcChunkBits);
    const size_t slot = size_t(id & (calcChunkRows - 1));
    if (c < d->calc.size() && d->calc[c] && slot < d->calc[c]->done.size())
        d->calc[c]->done[slot] = false;
}

void Query::invalidateAllCalc() { d->calc.clear(); }

QVariant Query::lookupValue(int id, int extra) const
{
    const ExtraField &field = d->extras[size_t(extra)];
    Query *dataset = field.dataset;
    if (!dataset || !dataset->isActive())
        return {};
    QVariantList keys;
    for (int index : resolveFields(field.keyFields))
        keys << valueById(id, index);
    const int found = dataset->findId(dataset->resolveFields(field.lookupKeyFields), keys);
    const int result = dataset->fieldIndex(field.resultField);
    if (result < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(field.resultField));
    return found < 0 ? QVariant() : dataset->valueById(found, result);
}

// The id of the first row (in the order read) whose fields hold the values,
// through an index kept until the rows change.
int Query::findId(const std::vector<int> &fields, const QVariantList &values)
{
    if (!d->active)
        return -1;
    Impl::KeyIndex *index = nullptr;
    for (Impl::KeyIndex &candidate : d->indexes)
        if (candidate.fields == fields)
            index = &candidate;
    if (!index) {
        d->indexes.emplace_back();
        index = &d->indexes.back();
        index->fields = fields;
    }
    const auto keyOf = [](const QVariantList &list) {
        QString key;
        for (const QVariant &v : list)
            key += keyText(v) + QChar(0x1F);
        return key;
    };
    if (index->changes != d->changes || index->generation != d->generation || index->ids.isEmpty()) {
        index->ids.clear();
        // From the last row up, so that the first row of a key wins, as a
        // search from the top would find it.
        for (int id = d->store.rowIds() - 1; id >= 0; --id) {
            if (d->isGone(id))
                continue;
            QVariantList row;
            for (int field : fields)
                row << valueById(id, field);
            index->ids.insert(keyOf(row), id);
        }
        index->changes = d->changes;
        index->generation = d->generation;
    }
    return index->ids.value(keyOf(values), -1);
}

QVariant Query::lookup(const QString &keyFields, const QVariantList &values,
                       const QString &resultField)
{
    requireActive();
    const std::vector<int> fields = resolveFields(keyFields);
    if (int(fields.size()) != values.size())
        throw DbError(QStringLiteral("Liczba wartości nie odpowiada liczbie pól."));
    const int result = fieldIndex(resultField);
    if (result < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(resultField));
    const int id = findId(fields, values);
    return id < 0 ? QVariant() : valueById(id, result);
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

// --- master-detail -------------------------------------------------------

void Query::setMaster(Query *master, const QStringList &fields)
{
    if (d->master)
        disconnect(d->master, nullptr, this, nullptr);
    d->master = master;
    d->masterFields.clear();
    d->followedOnce = false;
    for (const QString &field : fields) {
        const int eq = field.indexOf(u'=');
        const QString param = (eq < 0 ? field : field.left(eq)).trimmed();
        const QString source = (eq < 0 ? field : field.mid(eq + 1)).trimmed();
        d->masterFields.emplace_back(param.startsWith(u':') ? param.mid(1) : param, source);
    }
    if (!master)
        return;
    connect(master, &Query::opened, this, [this] { followMaster(true); });
    connect(master, &Query::scrolled, this, [this] { followMaster(false); });
    connect(master, &Query::rowsReset, this, [this] { followMaster(false); });
    connect(master, &Query::dataChanged, this, [this](int) { followMaster(false); });
    connect(master, &Query::closed, this, [this] { followMaster(true); });
}

Query *Query::master() const { return d->master; }

// Sets the parameters from the master's current record; an open detail
// reopens when they changed (or always, when the master was reopened).
void Query::followMaster(bool force)
{
    Query *master = d->master;
    if (!master)
        return;
    // Without named pairs, the parameters that name a master field; a closed
    // master has no fields, so those of the last time are set to null.
    std::vector<std::pair<QString, QString>> pairs = d->masterFields;
    if (pairs.empty() && master->isActive()) {
        for (const QString &name : paramNames())
            if (master->fieldIndex(name) >= 0)
                pairs.emplace_back(name, name);
        d->followedPairs = pairs;
    } else if (pairs.empty()) {
        pairs = d->followedPairs;
    }
    QVariantList values;
    const bool haveRow = master->isActive() && !master->isEmpty();
    for (const auto &[param, source] : pairs)
        values << (haveRow && master->fieldIndex(source) >= 0 ? master->value(source) : QVariant());
    const bool same = d->followedOnce && values == d->masterValues
                      && d->masterGeneration == master->d->generation;
    for (size_t k = 0; k < pairs.size(); ++k)
        setParam(pairs[k].first, values[int(k)]);
    d->masterValues = values;
    d->masterGeneration = master->d->generation;
    d->followedOnce = true;
    if (!d->active || (same && !force))
        return;
    checkBrowseMode();
    open();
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

bool Query::isEditing() const { return editing(d->state); }

void Query::edit()
{
    requireActive();
    if (editing(d->state))
        return;
    if (isEmpty()) {
        append();
        return;
    }
    if (!runBefore(BeforeEdit))
        return;
    const int id = d->currentId();
    d->original = d->store.row(id);
    d->wasChanged = d->store.isChanged(id);
    d->assigned.assign(size_t(d->dataColumns), false);
    d->state = DatasetState::Edit;
    notifyStateChanged();
    if (AfterEdit)
        AfterEdit(*this);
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

void Query::beginInsert(int position)
{
    if (!runBefore(BeforeInsert))
        return;
    std::vector<QVariant> empty;
    for (const ColumnInfo &column : d->store.columns())
        empty.emplace_back(column.type);
    const int id = d->store.addRow(empty);
    d->view.insert(d->view.begin() + position, id);
    d->original = std::move(empty);
    d->wasChanged = true;
    d->assigned.assign(size_t(d->dataColumns), false);
    d->state = DatasetState::Insert;
    d->current = position;
    d->bof = d->eof = false;
    ++d->changes;
    notifyRowsReset();
    notifyStateChanged();
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    if (AfterInsert)
        AfterInsert(*this);
    moveTo(position, false, false, true);
}

void Query::cancel()
{
    if (!editing(d->state))
        return;
    if (!runBefore(BeforeCancel))
        return;
    const int id = d->currentId();
    if (d->state == DatasetState::Edit) {
        if (d->wasChanged)
            d->store.setRow(id, d->original);
        else
            d->store.restore(id);
        invalidateCalc(id);
        d->state = DatasetState::Browse;
        d->original.clear();
        ++d->changes;
        notifyRowChanged(d->current);
        notifyStateChanged();
        if (AfterCancel)
            AfterCancel(*this);
    } else {
        d->view.erase(d->view.begin() + d->current);
        d->markGone(id);
        d->state = DatasetState::Browse;
        d->original.clear();
        ++d->changes;
        const int position = qMin(d->current, d->rowCount() - 1);
        notifyRowsReset();
        notifyStateChanged();
        if (AfterCancel)
            AfterCancel(*this);
        moveTo(position, isEmpty(), isEmpty(), true);
    }
}

void Query::post()
{
    if (!editing(d->state))
        return;
    TextChecks::require(this);
    if (BeforePost) {
        if (!runBefore(BeforePost))
            return;
        if (!editing(d->state))
            return; // the handler wrote the row itself and cancelled
    }
    writeCurrentRow();
    const int id = d->currentId();
    d->state = DatasetState::Browse;
    d->original.clear();
    d->assigned.clear();
    invalidateCalc(id);
    ++d->changes;
    // A row that no longer passes the filter leaves the rows shown.
    const bool filtering = d->filtered && (!d->filterExpression.groups.empty() || OnFilterRecord);
    if (filtering)
        compileFilter();
    if (filtering && !passesFilter(id)) {
        d->view.erase(d->view.begin() + d->current);
        const int position = qMin(d->current, d->rowCount() - 1);
        notifyRowsReset();
        notifyStateChanged();
        if (AfterPost)
            AfterPost(*this);
        moveTo(position, isEmpty(), isEmpty(), true);
        return;
    }
    notifyRowChanged(d->current);
    notifyStateChanged();
    if (AfterPost)
        AfterPost(*this);
}

void Query::writeCurrentRow()
{
    const bool inserting = d->state == DatasetState::Insert;
    const bool anySet = std::find(d->assigned.begin(), d->assigned.end(), true) != d->assigned.end();
    if (!inserting && !anySet)
        return;
    if (d->updateTable.isEmpty())
        throw DbError(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
    if (!d->writer)
        d->writer = std::make_unique<RowWriter>(connection_, d->updateTable, d->keyFields);
    const int id = d->currentId();
    const QStringList names = d->names.mid(0, d->dataColumns);
    const std::vector<QVariant> current = d->store.row(id);
    const std::vector<unsigned> tables = d->sourceTables();
    const RowWriter::Row row{names, d->original, current, d->assigned, &tables};
    const QSqlRecord written = inserting ? d->writer->insertRow(row) : d->writer->updateRow(row);
    refreshRow(id, written);
}

// The row as the server has it after the write: keys, defaults, triggers.
// Only the update table's own columns take the server's values.
void Query::refreshRow(int id, const QSqlRecord &record)
{
    const QStringList names = d->names.mid(0, d->dataColumns);
    const std::vector<unsigned> tables = d->sourceTables();
    for (int c = 0; c < record.count(); ++c) {
        const int index = d->writer->datasetColumn(names, &tables, record.fieldName(c));
        if (index >= 0)
            d->store.setValue(id, index, convertForField(index, record.value(c)));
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
    if (!runBefore(BeforeDelete))
        return;
    if (d->updateTable.isEmpty())
        throw DbError(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
    if (!d->writer)
        d->writer = std::make_unique<RowWriter>(connection_, d->updateTable, d->keyFields);
    const int id = d->currentId();
    const std::vector<unsigned> tables = d->sourceTables();
    d->writer->deleteRow(d->names.mid(0, d->dataColumns), d->store.row(id), &tables);
    d->view.erase(d->view.begin() + d->current);
    d->markGone(id);
    ++d->changes;
    const int position = qMin(d->current, d->rowCount() - 1);
    notifyRowsReset();
    if (AfterDelete)
        AfterDelete(*this);
    moveTo(position, isEmpty(), isEmpty(), true);
}

int fieldMaxLength(const Query &query, const QString &field)
{
    if (!query.isActive())
        return 0;
    return query.property(kColumnLengths).toHash().value(field.toLower()).toInt();
}

} // namespace platform::db
