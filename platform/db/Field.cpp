/*
 * Implements Field as a handle on one column of a Query. Each accessor reads the value anew
 * through query_ at index_ and converts it, so nothing is cached. Writes and text edits go back
 * through setFieldValue and setFieldText, and display and edit text come from fieldText. A null
 * value reads as the empty, zero or false value of each type.
 */
#include "platform/db/Query.h"
#include "platform/db/VariantKinds.h"

#include <QDate>
#include <QDateTime>

namespace platform::db {

namespace {

// A numeric column arrives as exact text; whole-number access rounds it as
// the original components did.
qlonglong toWholeNumber(const QVariant &v)
{
    bool ok = false;
    // Integer text reads directly. Decimal text such as "12.5" fails toLongLong and is rounded
    // through double to 13 ("-12.5" to -13). Text that is not a number gives 0.
    const qlonglong whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = v.toDouble(&ok);
    return ok ? qRound64(number) : 0;
}

} // namespace

QString Field::name() const { return query_->fieldNames().value(index_); }

QVariant Field::value() const { return query_->fieldValue(index_); }

bool Field::isNull() const { return value().isNull(); }

QString Field::toString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // Date-times are formatted with seconds, unlike the minute-level display default.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

int Field::toInt() const { return int(toLongLong()); }

qlonglong Field::toLongLong() const
{
    const QVariant v = value();
    return v.isNull() ? 0 : toWholeNumber(v);
}

double Field::toDouble() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::toBool() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    // A number is true when non-zero. Numeric text such as "0.00" is also judged by its value;
    // other text follows QVariant::toBool.
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (ok)
            return number != 0.0;
    }
    return v.toBool();
}

QDate Field::toDate() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDate();
    // A date-time column gives its date part, and the time is dropped.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::toDateTime() const
{
    const QVariant v = value();
    return v.isNull() ? QDateTime() : v.toDateTime();
}

QString Field::toDecimalString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    const int id = v.metaType().id();
    // Double columns get 15 significant digits, as in the display defaults, so 0.1 reads "0.1";
    // numeric columns arrive as exact text and pass unchanged.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

void Field::setValue(const QVariant &value) { query_->setFieldValue(index_, value); }

void Field::setNull() { query_->setFieldValue(index_, QVariant()); }

QVariant Field::oldValue() const { return query_->fieldOldValue(index_); }

QString Field::displayText() const { return query_->fieldText(index_, false); }

// This makes the same query call as displayText, with the flag set for the edit form.
QString Field::editText() const { return query_->fieldText(index_, true); }

void Field::setText(const QString &text) { query_->setFieldText(index_, text); }

} // namespace platform::db
