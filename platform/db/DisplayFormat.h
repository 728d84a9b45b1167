#pragma once
// Display and edit formats of fields: number patterns of the original
// components ("########.00", "#,##0.00", "0.0000;-0.0000;zero") written with
// the Polish decimal comma and thousands separator, and date patterns in Qt's
// letters ("yyyy-MM-dd", "dd.MM.yyyy HH:mm"). Numbers are formatted from their
// exact decimal text, never through double.

#include <QString>
#include <QVariant>

namespace platform::db {

// The number as its exact decimal text formatted by the pattern, rounding
// half away from zero to the places the pattern shows. A text that is not a
// number comes back as it is.
QString formatDecimal(const QString &decimalText, const QString &pattern);

// A value in the format: numbers by formatDecimal, dates and times by their
// toString; without a format, the default text (dates yyyy-MM-dd, numbers
// exact with a decimal point). Null gives "".
QString formatValue(const QVariant &value, const QString &format);

// A number as typed by a clerk ("1 234,5", "1234.50", "-0,5") as exact
// decimal text ("1234.5"); empty when it is not a number.
QString parseDecimal(const QString &typed);

} // namespace platform::db
