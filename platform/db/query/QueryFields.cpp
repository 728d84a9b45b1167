// The fields of a Query's rows: names, values as held in the row store,
// texts in the display and edit formats, and the calculated and lookup
// fields beside the statement's own.
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/query/QueryImpl.h"

#include <QDate>
#include <QDateTime>

namespace platform::db {

// --- fields --------------------------------------------------------------

int Query::fieldCount() const { return d->columnCount(); }
QStringList Query::fieldNames() const { return d->names; }
// Cached by the exact spelling asked, so "Nazwa" and "NAZWA" are two entries that both resolve
// through the lower-case byName map; misses are cached as -1 too.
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
    // Calculated and lookup fields past the data columns report the number flag they were added
    // with; a data column counts when it is numeric, integer or Double.
    if (index >= d->dataColumns && index < d->columnCount())
        return d->extra(index).number;
    if (index < 0 || index >= d->dataColumns)
        return false;
    const ColumnInfo &c = d->store.columns()[size_t(index)];
    return c.numeric || isIntegerField(index) || c.type.id() == QMetaType::Double;
}

bool Query::isIntegerField(int index) const
{
    // Only Int, LongLong, UInt and ULongLong count, so a Short column, or any calculated field, is
    // not an integer field here.
    if (index < 0 || index >= d->dataColumns)
        return false;
    const int id = d->store.columns()[size_t(index)].type.id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
           id == QMetaType::ULongLong;
}

bool Query::numberFits(int index, const Decimal &number) const
{
    if (index < 0 || index >= d->dataColumns)
        return true;
    const ColumnInfo &c = d->store.columns()[size_t(index)];
    // For numeric(p, s) the value, rounded to s places, must stay below 10^(p−s): numeric(5,2)
    // gives the text 1000, so 999.99 fits while 1000 and -1000 do not.
    if (c.numeric && c.precision > 0) {
        const Decimal limit = *Decimal::fromString(QStringLiteral("1") + QString(c.precision - c.scale, u'0'));
        return number.rounded(c.scale).abs() < limit;
    }
    // Otherwise only the PostgreSQL type oids 21 (smallint) and 23 (integer) are limited, to
    // −32768…32767 and −2147483648…2147483647; any other type fits.
    const long long maximum = c.typeOid == 21 ? 32767 : c.typeOid == 23 ? 2147483647LL : 0;
    return maximum == 0 || (number <= Decimal(maximum) && number >= Decimal(-maximum - 1));
}

bool Query::isCalculatedField(int index) const
{
    // Lookup fields are extras too, but their values come from lookupValue rather than from
    // OnCalcFields.
    return index >= d->dataColumns && index < d->columnCount() && !d->extra(index).lookup;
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
    // row is a position among the rows shown, in their order, and maps to a store id; a position
    // out of range gives a null value.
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
    // The format is looked up by lower-case field name; with none, every dot in a number field's
    // text becomes a comma.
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
    // Data columns come straight from the store. Lookup fields are searched on each read, while
    // calculated ones are filled by calculate once per row and then read from their slot.
    if (index < d->dataColumns)
        return d->store.value(id, index);
    const int extra = index - d->dataColumns;
    if (d->extras[size_t(extra)].lookup)
        return lookupValue(id, extra);
    calculate(id);
    return d->calcSlot(id, extra);
}

// While OnCalcFields runs, probeId is the row being calculated, so the handler's reads and writes
// reach that row rather than the current one.
int Query::activeId() const { return d->probeId >= 0 ? d->probeId : d->currentId(); }

QVariant Query::fieldValue(int index) const { return valueById(activeId(), index); }

QVariant Query::fieldOldValue(int index) const
{
    // The old value applies only while editing and only for data columns, which original holds;
    // otherwise, and for extras, the current value is returned.
    if (editing(d->state) && index >= 0 && index < int(d->original.size()))
        return d->original[size_t(index)];
    return fieldValue(index);
}

void Query::setFieldValue(int index, const QVariant &value)
{
    requireField(index);
    const bool extra = d->isExtra(index);
    // Lookup fields are refused first; during calculation only extras may be set, written into the
    // probed row's slot without a change notice.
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
    // A calculated field is set after calculate has run for the row, so the handler does not later
    // overwrite the value set here.
    if (extra) {
        calculate(id);
        d->calcSlot(id, index - d->dataColumns) = value;
    } else {
        // A data column is converted to its column's type and marked assigned, which
        // writeCurrentRow uses to skip rows with nothing set; the row's calculated fields are
        // recomputed on their next read.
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
    // Calculated and lookup values are stored as given.
    if (index >= d->dataColumns)
        return value;
    const ColumnInfo &column = d->store.columns()[size_t(index)];
    // A null becomes a null of the column's type, so a cleared field still reports its type.
    if (value.isNull())
        return QVariant(column.type);
    if (column.numeric) {
        const int id = value.metaType().id();
        // A double goes through 15 significant digits, so 0.1 is stored as the text 0.1 rather
        // than the double's full binary expansion.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (value.metaType() == column.type)
        return value;
    // When the conversion fails, the value is stored unconverted rather than lost.
    QVariant converted = value;
    return converted.convert(column.type) ? converted : value;
}

QString Query::fieldText(int index, bool forEdit) const
{
    const QString key = d->names.value(index).toLower();
    // For edit text the edit format wins and the display format is the fallback; a date-time with
    // neither shows as yyyy-MM-dd HH:mm:ss.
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
    // Edit text with no format is the value's own text, so a number keeps its dot there while its
    // display text shows a comma; a null gives an empty text.
    return format.isEmpty() ? (value.isNull() ? QString() : value.toString()) : formatValue(value, format);
}

void Query::setFieldText(int index, const QString &text)
{
    requireField(index);
    // A text of blanks only clears the field to null.
    if (text.trimmed().isEmpty()) {
        setFieldValue(index, QVariant());
        return;
    }
    // Extras have no column type, so they fall through to the default case and are set as text, as
    // are UInt and ULongLong columns.
    const QMetaType type = index < d->dataColumns ? d->store.columns()[size_t(index)].type : QMetaType();
    const QString format = d->editFormats.value(d->names[index].toLower());
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        // parseDecimal gives the exact text, or an empty one when the text is not a number; Int
        // and LongLong columns then refuse a result with a fraction.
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
        // An edit format is used as the pattern only when it contains y, a year; otherwise the ISO
        // pattern of the column's type is used.
        const QString pattern = format.isEmpty() || !format.contains(u'y')
                                    ? (type.id() == QMetaType::QDate ? QStringLiteral("yyyy-MM-dd")
                                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    : format;
        QDateTime value = QDateTime::fromString(text.trimmed(), pattern);
        // A date-time column also takes a bare date, at midnight.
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
    // displayTextAt uses display formats only, so no rows-reset notice is sent here.
    d->editFormats.insert(field.toLower(), format);
}

QString Query::displayFormat(const QString &field) const { return d->displayFormats.value(field.toLower()); }
QString Query::editFormat(const QString &field) const { return d->editFormats.value(field.toLower()); }

// --- calculated and lookup fields ----------------------------------------

bool Query::hasExtraField(const QString &name) const
{
    // Names compare case-insensitively, so a second field that differs only in case is ignored.
    for (const ExtraField &extra : d->extras)
        if (extra.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Query::addCalcField(const QString &name, CalcKind kind)
{
    // A repeated name is ignored, keeping the first field's kind.
    if (hasExtraField(name))
        return;
    ExtraField extra;
    extra.name = name;
    extra.number = kind == CalcKind::Number;
    d->extras.push_back(extra);
    // On a closed query the field is only recorded; on an open one its name is added at once and
    // all calculated values are dropped, since the handler now has one more field to fill.
    if (!d->active)
        return;
    d->addName(name);
    invalidateAllCalc();
}

void Query::addLookupField(const QString &name, const QString &keyFields, Query *lookupDataset,
                           const QString &lookupKeyFields, const QString &resultField)
{
    // A repeat returns before connecting, so the signals are connected once per field.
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
    // Flags live in chunks of calcChunkRows rows: the chunk comes from the id, and id &
    // (calcChunkRows − 1) gives the slot, which needs calcChunkRows to be a power of two.
    Impl::CalcChunk &chunk = d->chunk(id);
    const size_t slot = size_t(id & (calcChunkRows - 1));
    if (chunk.done[slot] || d->calculating)
        return;
    // Marked done before the handler runs, so the handler's own reads of this row's calculated
    // fields do not run it again; while calculating is set, reads of other rows return their slots
    // without calculating.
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
    // A row whose chunk was never made has nothing to clear.
    if (c < d->calc.size() && d->calc[c] && slot < d->calc[c]->done.size())
        d->calc[c]->done[slot] = false;
}

// Dropping every chunk makes each row calculate afresh on its next read.
void Query::invalidateAllCalc() { d->calc.clear(); }

QVariant Query::lookupValue(int id, int extra) const
{
    const ExtraField &field = d->extras[size_t(extra)];
    Query *dataset = field.dataset;
    // A missing or closed lookup dataset gives null.
    if (!dataset || !dataset->isActive())
        return {};
    QVariantList keys;
    // Keys are this row's values of keyFields, matched in order against the lookup dataset's
    // lookupKeyFields; no match gives null, and a missing result field throws, which valueAt shows
    // as empty.
    for (int index : resolveFields(field.keyFields))
        keys << valueById(id, index);
    const int found = dataset->findId(dataset->resolveFields(field.lookupKeyFields), keys);
    const int result = dataset->fieldIndex(field.resultField);
    if (result < 0)
        throw DbError(QStringLiteral("Nie znaleziono pola %1.").arg(field.resultField));
    return found < 0 ? QVariant() : dataset->valueById(found, result);
}

} // namespace platform::db
