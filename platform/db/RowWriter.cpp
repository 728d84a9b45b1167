/*
 * Builds and runs parameterized INSERT, UPDATE and DELETE statements for one table from the fields
 * of a dataset row. loadTable reads the table's columns, its primary key columns and its oid from
 * the catalog on the first call of any public method, and takes the primary key as the key when
 * the constructor got no key fields. writable and datasetColumn map dataset fields to table
 * columns, preferring a field whose source table is this one. An update matches on the key's
 * original values and on each changed column's original value, so a row changed meanwhile matches
 * nothing and runReturningOne throws.
 */
#include "platform/db/RowWriter.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlExecutor.h"

#include <QDateTime>

namespace platform::db {

namespace {

// Catalog names are exact, so quoting them is safe even for names that are
// keywords.
QString identifier(const QString &name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b". Since writable accepts only fields whose
    // lower-case name is in columns_, the quoted lower-case name is the catalog name exactly.
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Values as the dataset holds them: a null differs from any value, even 0.
bool sameStored(const QVariant &a, const QVariant &b)
{
    // For example, null against 0 is a change, and null against null is not.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // The type check keeps an int 1 and a double 1.0 apart, which QVariant's == alone could treat
    // as equal after conversion.
    return a.metaType() == b.metaType() && a == b;
}


QSqlRecord runReturningOne(Connection *connection, const QString &sql, const QVariantHash &params)
{
    QSqlQuery query = SqlExecutor::run(connection, sql, [&](const QString &n) { return params[n]; });
    // An INSERT ... RETURNING gives its row; an UPDATE gives none when the key or an
    // original-value condition no longer matches.
    if (!query.next())
        throw DbError(rowChangedMessage());
    return query.record();
}

} // namespace

RowWriter::RowWriter(Connection *connection, const QString &table, const QStringList &keyFields)
    : connection_(connection), table_(table)
{
    // Keys are normalized, so " ID " becomes "id", the form datasetColumn compares and identifier
    // quotes.
    for (const QString &key : keyFields)
        keys_ << key.trimmed().toLower();
}

void RowWriter::loadTable()
{
    // An empty list means not yet loaded; a failed load throws and leaves it empty, so the next
    // call tries again.
    if (!columns_.isEmpty())
        return;
    // The left join lists the columns of a table without a primary key too; to_regclass gives null
    // for an unknown table, which yields no rows; attnum > 0 drops system columns.
    const QString sql = QStringLiteral(
        "select a.attname::text, coalesce(a.attnum = any(i.indkey), false), a.attrelid::oid::bigint "
        "from pg_attribute a "
        "left join pg_index i on i.indrelid = a.attrelid and i.indisprimary "
        "where a.attrelid = to_regclass(lower(:t)) and a.attnum > 0 and not a.attisdropped "
        "order by a.attnum");
    // The statement has the single parameter :t, so every name gets the table name.
    QSqlQuery query = SqlExecutor::run(connection_, sql, [&](const QString &) { return table_; });
    QStringList primaryKey;
    while (query.next()) {
        columns_ << query.value(0).toString();
        tableOid_ = unsigned(query.value(2).toLongLong());
        if (query.value(1).toBool())
            primaryKey << query.value(0).toString();
    }
    if (columns_.isEmpty())
        throw DbError(QStringLiteral("Nie znaleziono tabeli do zapisu: %1.").arg(table_));
    // Primary key columns arrive in column order, so a composite key follows the table's column
    // order.
    if (keys_.isEmpty())
        keys_ = primaryKey;
    if (keys_.isEmpty())
        throw DbError(QStringLiteral("Tabela %1 nie ma klucza.").arg(table_));
}

// A field is written when it names a column of the table and does not come
// from another table of a join.
bool RowWriter::writable(const QStringList &names, const std::vector<unsigned> *tables, int i) const
{
    if (!columns_.contains(names[i].toLower()))
        return false;
    // A field with no table information or with source 0 still counts when its name matches.
    return !tables || (*tables)[size_t(i)] == 0 || (*tables)[size_t(i)] == tableOid_;
}

int RowWriter::datasetColumn(const QStringList &names, const std::vector<unsigned> *tables,
                             const QString &column)
{
    loadTable();
    // A matching field whose source is not confirmed as this table is kept only as a fallback.
    // With fields id from oid 10 and id from oid 20 and tableOid_ 20, the second is returned;
    // without table information, the first.
    int fallback = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(column, Qt::CaseInsensitive) != 0 || !writable(names, tables, i))
            continue;
        if (tables && (*tables)[size_t(i)] == tableOid_)
            return i;
        if (fallback < 0)
            fallback = i;
    }
    return fallback;
}

QSqlRecord RowWriter::insertRow(const Row &row)
{
    loadTable();
    QStringList columns, values;
    QVariantHash params;
    for (int i = 0; i < row.names.size(); ++i) {
        // A null field never assigned is left out, so the column's default applies.
        const bool set = row.assigned[i] || !row.current[i].isNull();
        if (!set || !writable(row.names, row.tables, i))
            continue;
        const QString param = QStringLiteral("v%1").arg(i);
        columns << identifier(row.names[i].toLower());
        values << ":" + param;
        params[param] = row.current[i];
    }
    // With nothing to write the row still gets inserted, all columns from defaults.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("insert into %1 default values returning *").arg(table_)
        : QStringLiteral("insert into %1 (%2) values (%3) returning *")
              .arg(table_, columns.join(", "), values.join(", "));
    return runReturningOne(connection_, sql, params);
}

QSqlRecord RowWriter::updateRow(const Row &row)
{
    loadTable();
    QStringList assignments, conditions;
    QVariantHash params;
    // The key is matched on the original values, so a row whose key field was edited is still
    // found by its old key.
    const QString keys = keyCondition(row.names, row.original, row.tables, params);
    for (int i = 0; i < row.names.size(); ++i) {
        if (!row.assigned[i] || !writable(row.names, row.tables, i)
            || sameStored(row.current[i], row.original[i]))
            continue;
        const QString column = identifier(row.names[i].toLower());
        assignments << column + " = :v" + QString::number(i);
        params["v" + QString::number(i)] = row.current[i];
        conditions << originalCondition(column, row.original[i], "o" + QString::number(i), params);
    }
    // Nothing changed: no statement runs and an empty record comes back.
    if (assignments.isEmpty())
        return {};
    conditions.prepend(keys);
    const QString sql = QStringLiteral("update %1 set %2 where %3 returning *")
                            .arg(table_, assignments.join(", "), conditions.join(" and "));
    return runReturningOne(connection_, sql, params);
}

void RowWriter::deleteRow(const QStringList &names, const std::vector<QVariant> &values,
                          const std::vector<unsigned> *tables)
{
    loadTable();
    QVariantHash params;
    const QString sql = QStringLiteral("delete from %1 where %2")
                            .arg(table_, keyCondition(names, values, tables, params));
    QSqlQuery query = SqlExecutor::run(connection_, sql, [&](const QString &n) { return params[n]; });
    // Zero rows means the key matched no row any more.
    if (query.numRowsAffected() == 0)
        throw DbError(rowChangedMessage());
}

QString RowWriter::keyCondition(const QStringList &names, const std::vector<QVariant> &values,
                                const std::vector<unsigned> *tables, QVariantHash &params)
{
    QStringList parts;
    for (int k = 0; k < keys_.size(); ++k) {
        // Key names go through the same field lookup, preferring a field from this table in a
        // join.
        const int i = datasetColumn(names, tables, keys_[k]);
        if (i < 0)
            throw DbError(QStringLiteral("Brak pola klucza %1 w zbiorze danych.").arg(keys_[k]));
        const QString param = "k" + QString::number(k);
        parts << identifier(keys_[k]) + " = :" + param;
        params[param] = values[size_t(i)];
    }
    return parts.join(" and ");
}

// The column must still hold the value that was read, or another connection
// changed it meanwhile. The driver reads date-times to the millisecond while
// the server keeps microseconds, so those compare within a millisecond.
QString RowWriter::originalCondition(const QString &column, const QVariant &original,
                                     const QString &param, QVariantHash &params) const
{
    if (original.isNull())
        return column + " is null";
    params[param] = original;
    // For example, a server value 12:00:00.123456 read as 12:00:00.123 differs by 0.000456 seconds
    // and still matches.
    if (original.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("abs(extract(epoch from %1 - :%2)) < 0.001").arg(column, param);
    // Unlike "=", this also holds when both sides are equal, even if the server compares a null
    // the parameter cannot produce.
    return column + " is not distinct from :" + param;
}

} // namespace platform::db
