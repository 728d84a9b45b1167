/*
 * Holds a libpq result and converts cells to QVariant only when a value is asked for. reset takes
 * ownership of the result and derives a ColumnInfo for each field from libpq's descriptions. Row
 * ids 0 to readRows_-1 are the server rows; higher ids index added_. value reads an added row
 * first, then an edited copy in overlay_, and otherwise converts the raw text. The first edit of a
 * read row copies it into overlay_, and restore drops that copy.
 */
#include "platform/db/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <libpq-fe.h>

namespace platform::db {

namespace {

enum TypeOid : unsigned {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24,
    XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, AbstimeOid = 702,
    ReltimeOid = 703, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestamptzOid = 1184, TimetzOid = 1266, NumericOid = 1700
};

// Whole numbers of the server's text, without a detour through QString.
template <class T> T parseWhole(const char *text, int length)
{
    // An optional sign is followed by digits up to the first non-digit. "-42" gives 42 and then
    // T(0 - 42), which is -42; "12abc" gives 12; empty text gives 0.
    bool negative = false;
    int i = 0;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + unsigned(text[i] - '0');
    return negative ? T(0 - value) : T(value);
}

} // namespace

// PQclear frees the result when its PgResultPtr is reset or destroyed.
void PgResultDeleter::operator()(pg_result *result) const { PQclear(result); }

QMetaType RowStore::typeOf(unsigned typeOid)
{
    // Any OID not listed maps to QString, which convert reads as UTF-8.
    switch (typeOid) {
    case BoolOid:
        return QMetaType::fromType<bool>();
    case Int8Oid:
        return QMetaType::fromType<qlonglong>();
    case Int2Oid:
    case Int4Oid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType::fromType<int>();
    // Numeric reports double as its type, but convert returns its text because ColumnInfo::numeric
    // is set.
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType::fromType<double>();
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType::fromType<QDate>();
    case TimeOid:
    case TimetzOid:
        return QMetaType::fromType<QTime>();
    case TimestampOid:
    case TimestamptzOid:
        return QMetaType::fromType<QDateTime>();
    case ByteaOid:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

QVariant RowStore::convert(const ColumnInfo &column, const char *text, int length)
{
    // A NULL cell still carries the column's type.
    if (!text)
        return QVariant(column.type);
    if (column.numeric)
        return QString::fromLatin1(text, length); // exact
    switch (column.type.id()) {
    case QMetaType::Bool:
        // Only a leading 't' counts as true.
        return text[0] == 't';
    case QMetaType::LongLong:
        return parseWhole<qlonglong>(text, length);
    case QMetaType::Int:
        return parseWhole<int>(text, length);
    case QMetaType::Double:
        return QByteArray::fromRawData(text, length).toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    case QMetaType::QDateTime:
        // The timestamp is parsed as ISO text and then shifted to local time.
        return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODate).toLocalTime();
    case QMetaType::QByteArray: {
        size_t size = 0;
        // libpq unescapes the bytea text into a new buffer, which is copied into the QByteArray
        // and then freed with PQfreemem.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

void RowStore::reset(PgResultPtr result)
{
    // clear runs first so that edits and added rows from a previous result do not survive.
    clear();
    result_ = std::move(result);
    pg_result *r = result_.get();
    readRows_ = PQntuples(r);
    const int count = PQnfields(r);
    columns_.reserve(size_t(count));
    for (int c = 0; c < count; ++c) {
        ColumnInfo info;
        info.name = QString::fromUtf8(PQfname(r, c));
        info.typeOid = PQftype(r, c);
        // libpq's InvalidOid, returned for an expression column, is stored as 0.
        info.tableOid = PQftable(r, c) == InvalidOid ? 0 : PQftable(r, c);
        info.tableColumn = PQftablecol(r, c);
        info.type = typeOf(info.typeOid);
        info.numeric = info.typeOid == NumericOid;
        // varchar(n) and char(n): the type modifier is n + 4.
        if ((info.typeOid == 1043 || info.typeOid == 1042) && PQfmod(r, c) > 4)
            info.maxLength = PQfmod(r, c) - 4;
        // numeric(p, s): the type modifier is (p << 16 | s) + 4.
        if (info.numeric && PQfmod(r, c) >= 4) {
            const int modifier = PQfmod(r, c) - 4;
            // For numeric(10,2) the modifier is 655366; minus 4 it is 655362, so precision is 10
            // and scale is 2. Scale is read as a signed short and clamped to 0..precision, so a
            // negative scale becomes 0.
            info.precision = (modifier >> 16) & 0xffff;
            info.scale = qBound(0, int(static_cast<short>(modifier & 0xffff)), info.precision);
        }
        columns_.push_back(info);
    }
}

void RowStore::clear()
{
    result_.reset();
    readRows_ = 0;
    columns_.clear();
    // Swapping with empty vectors frees their storage; an empty overlay_ is what value and hasRaw
    // take to mean no read row is edited.
    std::vector<std::unique_ptr<std::vector<QVariant>>>().swap(overlay_);
    std::vector<std::vector<QVariant>>().swap(added_);
}

const char *RowStore::raw(int id, int column, int *length) const
{
    // A NULL cell returns nullptr with length 0.
    if (PQgetisnull(result_.get(), id, column)) {
        *length = 0;
        return nullptr;
    }
    *length = PQgetlength(result_.get(), id, column);
    return PQgetvalue(result_.get(), id, column);
}

bool RowStore::rawIsNull(int id, int column) const
{
    return PQgetisnull(result_.get(), id, column);
}

int RowStore::addRow(std::vector<QVariant> values)
{
    // Missing columns are padded with invalid QVariants and extra values dropped. With 100 read
    // rows, the first added row gets id 100.
    values.resize(columns_.size());
    added_.push_back(std::move(values));
    return rowIds() - 1;
}

QVariant RowStore::value(int id, int column) const
{
    // Ids and columns out of range give an invalid QVariant.
    if (id < 0 || id >= rowIds() || column < 0 || column >= columnCount())
        return {};
    if (id >= readRows_)
        return added_[size_t(id - readRows_)][size_t(column)];
    if (!overlay_.empty() && overlay_[size_t(id)])
        return (*overlay_[size_t(id)])[size_t(column)];
    int length = 0;
    const char *text = raw(id, column, &length);
    return convert(columns_[size_t(column)], text, length);
}

std::vector<QVariant> RowStore::row(int id) const
{
    std::vector<QVariant> values;
    values.reserve(columns_.size());
    for (int c = 0; c < columnCount(); ++c)
        values.push_back(value(id, c));
    return values;
}

std::vector<QVariant> *RowStore::changedRow(int id)
{
    // Added rows are already QVariant rows, so they are edited in place.
    if (id >= readRows_)
        return &added_[size_t(id - readRows_)];
    // overlay_ is sized to readRows_ only on the first edit of any read row.
    if (overlay_.empty())
        overlay_.resize(size_t(readRows_));
    if (!overlay_[size_t(id)])
        overlay_[size_t(id)] = std::make_unique<std::vector<QVariant>>(row(id));
    return overlay_[size_t(id)].get();
}

void RowStore::setValue(int id, int column, const QVariant &value)
{
    (*changedRow(id))[size_t(column)] = value;
}

void RowStore::setRow(int id, std::vector<QVariant> values)
{
    values.resize(columns_.size());
    *changedRow(id) = std::move(values);
}

void RowStore::restore(int id)
{
    // Only read rows have an overlay to drop; added rows keep their values.
    if (id < readRows_ && !overlay_.empty())
        overlay_[size_t(id)].reset();
}

bool RowStore::isChanged(int id) const
{
    // Added rows always count as changed.
    return id >= readRows_ || (!overlay_.empty() && overlay_[size_t(id)]);
}

} // namespace platform::db
