// The rows a Query shows: the client-side filter and sort over the rows
// held, without reading the server again.
#include "platform/db/DbError.h"
#include "platform/db/NumberText.h"
#include "platform/db/SortKey.h"
#include "platform/db/VariantKinds.h"
#include "platform/db/query/QueryImpl.h"

#include <QDate>
#include <QDateTime>
#include <cstring>
#include <numeric>
#include <string>

namespace platform::db {

// --- the rows shown: filter and sort -------------------------------------

void Query::setFilter(const QString &expression)
{
    // The text and the expression are stored together, only after parse returns; without an
    // active, filtered dataset, the new expression waits for the next rebuild.
    FilterExpression parsed = FilterExpression::parse(expression);
    d->filterText = expression;
    d->filterExpression = std::move(parsed);
    if (d->filtered && d->active)
        refilter();
}

QString Query::filter() const { return d->filterText; }

void Query::setFiltered(bool filtered)
{
    // Setting the same value returns at once, so no refilter runs.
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
    // An unknown sort field is refused only while the dataset is active; an inactive dataset takes
    // any name, and sortView later skips a name it cannot find.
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
    // The current row is kept by its id, since its position changes with the new view.
    const int keep = keepCurrent ? d->currentId() : -1;
    const int ids = d->store.rowIds();
    std::vector<int> view;
    // Filtering needs Filtered on and either at least one condition group or an OnFilterRecord
    // handler; a filter with neither shows every row.
    const bool filtering = d->filtered && (!d->filterExpression.groups.empty() || OnFilterRecord);
    // With nothing filtered and no row gone, the view is simply every id in order, so 3 rows give
    // {0,1,2}.
    if (!filtering && d->gone.empty()) {
        view.resize(size_t(ids));
        std::iota(view.begin(), view.end(), 0);
    } else {
        // Compiled before the scan because compiled conditions point into the current expression
        // and hold the open dataset's field indexes. An unknown field throws here, leaving the old
        // view in place.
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
    // Without keepCurrent, the view is replaced but no reset is announced and the current row does
    // not move.
    if (!keepCurrent)
        return;
    int position = 0;
    // A current row that is still shown keeps its place; one filtered out or gone falls back to
    // the first row, and an empty view moves to -1.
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
    // The order of Kind sets nulls before numbers before bytes in the comparator, so a mixed
    // column sorts nulls first when ascending.
    enum Kind : unsigned char { Null, Number, Bytes };
    Kind kind = Null;
    long double number = 0;
    // An offset and length into one shared byte buffer, rather than a string for each key.
    unsigned offset = 0;
    unsigned length = 0;
};

// How the sorted column's values are keyed: from the server's text of a row
// where the column's type allows, else from the value.
struct SortColumn {
    int column = -1; // data column, or -1
    const ColumnInfo *info = nullptr;
    bool number = false;
    bool text = false;
    bool iso = false; // dates and times without a zone sort by the server's ISO text

    // Server text is used only for data columns of number, text or ISO kind; other fields build
    // keys from valueById.
    bool rawKeys() const { return column >= 0 && (number || text || iso); }
};

SortColumn sortColumn(const RowStore &store, int index, int dataColumns)
{
    SortColumn s;
    s.column = index < dataColumns ? index : -1;
    s.info = s.column >= 0 ? &store.columns()[size_t(s.column)] : nullptr;
    if (!s.info)
        return s;
    const int typeId = s.info->type.id();
    s.number = s.info->numeric || typeId == QMetaType::Int || typeId == QMetaType::LongLong
               || typeId == QMetaType::Double;
    s.text = typeId == QMetaType::QString;
    s.iso = s.info->typeOid == 1082 || s.info->typeOid == 1114 || s.info->typeOid == 1083;
    return s;
}

void rawSortKey(const SortColumn &s, const char *raw, int length, std::string &bytes, SortKey &key)
{
    // A null field leaves the key at its default Null kind.
    if (!raw)
        return;
    if (s.number) {
        key.kind = SortKey::Number;
        key.number = numberFromText(raw);
        return;
    }
    key.kind = SortKey::Bytes;
    key.offset = unsigned(bytes.size());
    // Text goes through appendSortKey, while ISO date and time text is copied as it is, so its
    // byte order is its time order.
    if (s.text)
        appendSortKey(bytes, raw, length);
    else
        bytes.append(raw, size_t(length));
    key.length = unsigned(bytes.size()) - key.offset;
}

void valueSortKey(const SortColumn &s, const QVariant &v, std::string &bytes, SortKey &key)
{
    if (v.isNull())
        return;
    const int id = v.metaType().id();
    // Numbers, bools and any value of a numeric column become Number keys; a QString there is
    // parsed from its Latin-1 text, and 64-bit integers are read as integers rather than through a
    // double.
    if (isNumber(v) || (s.info && s.info->numeric) || id == QMetaType::Bool) {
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
        bytes += v.toDateTime().toString(s.iso ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                               : QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                     .toStdString();
    else if (id == QMetaType::QTime)
        bytes += v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
    else
        appendSortKey(bytes, v.toString());
    key.length = unsigned(bytes.size()) - key.offset;
}

// The positions of the keys in sorted order; equal keys keep their order.
std::vector<unsigned> sortedOrder(const std::vector<SortKey> &keys, const std::string &bytes,
                                  Qt::SortOrder order)
{
    const char *base = bytes.data();
    // Kinds compare first, then numbers by value, then bytes by their common prefix, with the
    // shorter key first on a tie, so "ab" sorts before "abc".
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
    std::vector<unsigned> positions(keys.size());
    std::iota(positions.begin(), positions.end(), 0u);
    // Descending order swaps the comparator's arguments, so nulls come last, and stable_sort keeps
    // equal keys in view order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(positions.begin(), positions.end(), less);
    else
        std::stable_sort(positions.begin(), positions.end(), [&](unsigned a, unsigned b) { return less(b, a); });
    return positions;
}

} // namespace

void Query::sortView()
{
    // An unknown sort field leaves the view in the order it was built.
    const int index = fieldIndex(d->sortField);
    if (index < 0)
        return;
    const SortColumn column = sortColumn(d->store, index, d->dataColumns);
    const size_t n = d->view.size();
    std::vector<SortKey> keys(n);
    std::string bytes;
    bytes.reserve(n * 16);
    for (size_t i = 0; i < n; ++i) {
        const int id = d->view[i];
        if (column.rawKeys() && d->store.hasRaw(id)) {
            int length = 0;
            const char *raw = d->store.raw(id, column.column, &length);
            rawSortKey(column, raw, length, bytes, keys[i]);
            continue;
        }
        QVariant v;
        try {
            v = valueById(id, index);
        } catch (...) {
            // a row whose value cannot be computed sorts as null
        }
        valueSortKey(column, v, bytes, keys[i]);
    }
    const std::vector<unsigned> order = sortedOrder(keys, bytes, d->sortOrder);
    std::vector<int> view(n);
    // order holds positions in the old view, so the new view picks ids through them.
    for (size_t i = 0; i < n; ++i)
        view[i] = d->view[order[i]];
    d->view = std::move(view);
}

// The filter's conditions compiled for the open dataset: texts, whole
// numbers and numerics compare on the server's text of a row where the row
// has it; anything else on QVariants.
void Query::compileFilter()
{
    // Rebuilt on every call; c.source points into filterExpression.groups, so the conditions must
    // never outlive the expression they were compiled from.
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
                // Only data columns get fast modes: a null constant gives Null mode, a numeric
                // column with a numeric constant gives Number, and a text column tested for Equal
                // or NotEqual gives Text when the constant is all ASCII. Every other case stays
                // Generic.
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
    // The server's text is used only for non-Generic modes on rows that hold it.
    if (c.mode != Compiled::Generic && d->store.hasRaw(id)) {
        int length = 0;
        const char *raw = d->store.raw(id, c.index, &length);
        if (c.mode == Compiled::Null)
            return condition.op == FilterCondition::Equal ? !raw : raw != nullptr;
        if (!raw)
            return false;
        if (c.mode == Compiled::Number) {
            const long double x = numberFromText(raw);
            // A three-way comparison: raw text "12.5" against the constant 10 gives 1, so Greater
            // holds.
            return holdsFor(condition.op, x < c.number ? -1 : x > c.number ? 1 : 0);
        }
        // Text mode compares ASCII case-insensitively only when the row's text is ASCII too; other
        // text falls through to the QVariant path.
        if (asciiOnly(raw, length)) {
            const bool equal = length == int(c.utf8.size()) && equalAsciiCi(raw, c.utf8.constData(), length);
            return condition.op == FilterCondition::Equal ? equal : !equal;
        }
    }
    const QVariant value = valueById(id, c.index);
    if (condition.value.isNull())
        return condition.op == FilterCondition::Equal ? value.isNull() : !value.isNull();
    // A null value fails every condition whose constant is not null, NotEqual included.
    if (value.isNull())
        return false;
    int order = 0;
    if (condition.number || isNumber(value)
        || (c.index < d->dataColumns && d->store.columns()[size_t(c.index)].numeric)) {
        const long double x = numberFromText(value.toString().toLatin1().constData());
        order = x < c.number ? -1 : x > c.number ? 1 : 0;
    } else if (value.metaType().id() == QMetaType::QDate
               || value.metaType().id() == QMetaType::QDateTime) {
        // The constant is converted once for each value type and cached in the mutable fields, so
        // later rows of one column skip the conversion.
        if (c.convertedType != value.metaType()) {
            c.converted = condition.value;
            c.converted.convert(value.metaType());
            c.convertedType = value.metaType();
        }
        const QPartialOrdering o = QVariant::compare(value, c.converted);
        order = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    } else {
        // Anything else compares as case-insensitive text, with the operator applied to the sign
        // of the result.
        order = value.toString().compare(condition.value.toString(), Qt::CaseInsensitive);
    }
    return holdsFor(condition.op, order);
}

bool Query::passesFilter(int id)
{
    // Groups are joined by OR and the conditions within a group by AND; the first group that holds
    // ends the search, and a failed condition ends its group.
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
    // The handler runs only after the expression passes. probeId names the row under test, and
    // Scope puts the old value back even when the handler throws.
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

} // namespace platform::db
