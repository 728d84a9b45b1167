// Finding rows by the values of their fields: locate, which moves to the
// row, and lookup, which reads it through an index of the keys.
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/VariantKinds.h"
#include "platform/db/query/QueryImpl.h"

#include <QDate>
#include <QDateTime>
#include <cstring>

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
    // A null matches only another null, so a null key finds rows whose field is null, and a
    // non-null key never finds them.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial key applies only when the sought value is text; the row's text must then start
    // with it, so "abc" finds "abcd".
    if (options.partialKey && isText(b))
        return a.toString().startsWith(b.toString(), cs);
    if (options.caseInsensitive && (isText(a) || isText(b)))
        return a.toString().compare(b.toString(), cs) == 0;
    // When both values have one type, QVariant equality decides and no conversion is tried.
    if (a.metaType() == b.metaType())
        return a == b;
    // For different types, both sides are read as doubles, so the text "7" and the int 7 both give
    // 7.0 and match; when either is not a number, their texts are compared.
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

qlonglong parseWhole(const char *s)
{
    // Reads the leading decimal digits of the server's text of an Int or LongLong column, the only
    // columns that reach Whole mode.
    return std::strtoll(s, nullptr, 10);
}

// A canonical text of a key value, so that 7, "7" and "7.00" find one row.
QString keyText(const QVariant &v)
{
    // A null gets its own text, beginning with the \x01 character, so that a null key stays apart
    // from the text "null".
    if (v.isNull())
        return QStringLiteral("\x01null");
    switch (v.metaType().id()) {
    // Dates and date-times take their ISO text, so one day or moment gives one key whatever the
    // value's default text is.
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        break;
    }
    QString text = v.toString();
    // The exact decimal text from parseDecimal replaces the value's text. Zeros after a point are
    // then chopped, and then a bare point, so "7.00" becomes "7" and "0.0100" becomes "0.01". A
    // text with no point keeps its zeros, so "70" stays "70".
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

// A compiled comparison of one field with a value, done on the server's
// text where the row has it and the types allow, else on QVariants.
struct Matcher {
    // Generic compares QVariants, Text compares the bytes of the server's text, Whole parses that
    // text as an integer, and Number compares the keyText of the row's value.
    enum Mode { Generic, Text, Whole, Number };
    int field = -1;
    // Set only in Text and Whole modes; in Number mode it stays -1, and locate reads the value
    // through valueById.
    int column = -1; // data column, or -1
    Mode mode = Generic;
    QVariant value;
    QByteArray utf8;
    // Whether every byte of the key is below 0x80, which lets a case-insensitive comparison run
    // byte by byte.
    bool ascii = false;
    qlonglong whole = 0;
};

// Each field compiled once: texts and whole numbers compare on the server's
// text of the row where that gives the same answer.
Matcher compileMatcher(const RowStore &store, int dataColumns, int field, const QVariant &value,
                       LocateOptions options)
{
    Matcher m;
    m.field = field;
    m.value = value;
    // Only fields below dataColumns have column info; a calculated or looked-up field gets type 0
    // and stays Generic.
    const bool data = m.field < dataColumns;
    const int type = data ? store.columns()[size_t(m.field)].type.id() : 0;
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
    } else if (data && !m.value.isNull() && store.columns()[size_t(m.field)].numeric
               && !(options.partialKey && isText(m.value))) {
        m.mode = Matcher::Number; // by value: "0.01" finds 0.0100
        m.utf8 = keyText(m.value).toUtf8();
    }
    return m;
}

} // namespace

std::vector<int> Query::resolveFields(const QString &names) const
{
    std::vector<int> fields;
    // Names are split on ';', empty parts are skipped and each name is trimmed, so "id; name"
    // gives two indexes. An unknown name throws before any row is searched.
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
    // The field count and the value count are checked before checkBrowseMode runs, so a wrong call
    // throws first.
    requireActive();
    const std::vector<int> columns = resolveFields(fields);
    if (int(columns.size()) != values.size())
        throw DbError(QStringLiteral("Liczba wartości nie odpowiada liczbie pól."));
    checkBrowseMode();

    // Each field is compiled once per call, not once for each row.
    std::vector<Matcher> matchers;
    for (size_t k = 0; k < columns.size(); ++k)
        matchers.push_back(compileMatcher(d->store, d->dataColumns, columns[k], values[int(k)], options));
    const auto matches = [&](const Matcher &m, int id) {
        // The byte paths run only when the matcher has a column and the row holds the server's
        // text; any other row is compared through valueById.
        if (m.column >= 0 && d->store.hasRaw(id)) {
            int length = 0;
            const char *raw = d->store.raw(id, m.column, &length);
            // A null field never matches, since Text and Whole modes are only chosen for non-null
            // keys.
            if (!raw)
                return false;
            if (m.mode == Matcher::Whole)
                return parseWhole(raw) == m.whole;
            const int need = int(m.utf8.size());
            // A case-sensitive comparison is a byte comparison: a partial key compares only the
            // key's length, and an exact key also needs equal lengths.
            if (!options.caseInsensitive) {
                if (options.partialKey)
                    return length >= need && std::memcmp(raw, m.utf8.constData(), size_t(need)) == 0;
                return length == need && std::memcmp(raw, m.utf8.constData(), size_t(need)) == 0;
            }
            if (m.ascii) {
                // A partial key checks only its own span of the row's text, while an exact match
                // checks the whole text, and then only when both lengths are equal.
                const int span = options.partialKey ? need : length;
                if (length >= span && asciiOnly(raw, span)) {
                    if (!options.partialKey && length != need)
                        return false;
                    return equalAsciiCi(raw, m.utf8.constData(), need);
                }
                // A key longer than an all-ASCII row text cannot be its prefix, so the match fails
                // without building a QString.
                if (options.partialKey && length < need && asciiOnly(raw, length))
                    return false;
            }
            // Non-ASCII text falls back to QString comparison, which handles case beyond ASCII.
            return sameForLocate(QString::fromUtf8(raw, length), m.value, options);
        }
        // A Number matcher compares canonical texts, so a key of "0.01" matches a stored 0.0100.
        if (m.mode == Matcher::Number) {
            const QVariant v = valueById(id, m.field);
            return !v.isNull() && keyText(v).toUtf8() == m.utf8;
        }
        return sameForLocate(valueById(id, m.field), m.value, options);
    };
    // The search walks the view in the order shown, so rows that are filtered out or deleted are
    // never found. The first match wins, and with no match the current row does not move.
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

// The id of the first row (in the order read) whose fields hold the values,
// through an index kept until the rows change.
int Query::findId(const std::vector<int> &fields, const QVariantList &values)
{
    // An inactive dataset gives -1 here instead of throwing, unlike lookup.
    if (!d->active)
        return -1;
    Impl::KeyIndex *index = nullptr;
    // Indexes are matched by the exact order of their fields, so "a;b" and "b;a" build separate
    // indexes.
    for (Impl::KeyIndex &candidate : d->indexes)
        if (candidate.fields == fields)
            index = &candidate;
    if (!index) {
        d->indexes.emplace_back();
        index = &d->indexes.back();
        index->fields = fields;
    }
    // Each value's keyText is followed by the 0x1F character, so ("ab","c") and ("a","bc") give
    // different keys.
    const auto keyOf = [](const QVariantList &list) {
        QString key;
        for (const QVariant &v : list)
            key += keyText(v) + QChar(0x1F);
        return key;
    };
    // The index is rebuilt after any change of rows or a reopening. An index left empty, as for a
    // dataset with no live rows, is rebuilt on every call.
    if (index->changes != d->changes || index->generation != d->generation || index->ids.isEmpty()) {
        index->ids.clear();
        // From the last row up, so that the first row of a key wins, as a
        // search from the top would find it.
        for (int id = d->store.rowIds() - 1; id >= 0; --id) {
            // Only deleted rows and cancelled inserts are skipped; rows hidden by the filter stay
            // in the index, because the walk goes over ids, not the view.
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
    // Gives -1 when no row holds the key.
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
    // A missing row gives a null QVariant, which cannot be told apart from a row whose result
    // field is null.
    return id < 0 ? QVariant() : valueById(id, result);
}

} // namespace platform::db
