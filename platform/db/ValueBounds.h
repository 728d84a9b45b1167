#pragma once
// The bounds of the numbers and dates clerks write: the same that the
// database's checks hold (sql/0960_value_bounds.sql and the older checks of a
// field's range), so that an edit refuses where it is typed what a save
// would be refused, and a refused save names the field in the clerk's words.
// A test compares this table with the catalogue.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <vector>

namespace platform::db {

struct ValueBound {
    enum Kind { Number, Date };
    const char *table;      // lower case, as in the catalogue
    const char *column;
    const char *constraint; // the check that holds it
    const char *label;      // the field as the clerk knows it
    Kind kind;
    // Numbers as their exact text; dates as yyyy-MM-dd (a whole day).
    const char *minimum;
    const char *maximum;
    // The editors of the field check its range with their own words (a
    // discount of 0 to 100 %): an edit leaves it to them.
    bool formsCheck = false;

    Decimal lowest() const;
    Decimal highest() const;
    QDate earliest() const;
    QDate latest() const;
    bool holds(const Decimal &value) const;
    bool holds(const QDate &value) const;
    // What an edit refuses as typed: a number above the highest, or below a
    // lowest above zero (a year); a negative amount or area the forms refuse
    // in their own words, and the database in these.
    bool refusedWhereTyped(const Decimal &value) const;
    // "Pole „Wartość” przyjmuje wartości od 0 do 99 999 999 999,99."
    QString message() const;
};

class Query;

const std::vector<ValueBound> &valueBounds();
const ValueBound *boundOfConstraint(const QString &constraint);
const ValueBound *boundOfColumn(const QString &table, const QString &column);
// The bound of the column a field of an open query comes from; null for a
// field of no bounded column (or an expression). Found in the catalogue once
// per opening of the query.
const ValueBound *boundOfField(Query &query, const QString &field);

// Properties an opened Query keeps for the above: the source of each column
// ({table oid, attribute number} by lower-case name) and the bounds found.
inline constexpr const char *kColumnSources = "rolvanaColumnSources";
inline constexpr const char *kFieldBounds = "rolvanaFieldBounds";

// What every date a clerk writes lies within.
QDate earliestDate();
QDate latestDate();
// "Data 3000-01-01 leży poza zakresem dat rejestru (od 1800-01-01 do 2200-12-31)."
QString dateOutOfRangeMessage(const QDate &date);

// Lease periods: 99 years in the period's kind (0 day, 1 month, 2 year,
// 3 quarter, as the lease form counts them); -1 or another value: the
// longest of any kind (days).
int longestLeasePeriod(int kind);
QString leasePeriodMessage(int kind);

} // namespace platform::db
