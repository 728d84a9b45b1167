#pragma once
// Runs SQL text with :name parameters on a connection: every statement of
// the text in turn (the driver itself would report only the first one's
// result and swallow later errors), numerics read exactly.

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform::db {

class Connection;

class SqlExecutor {
public:
    using ParamLookup = std::function<QVariant(const QString &name)>;

    // Returns the query of the last statement, before its first row.
    // Throws DbError.
    static QSqlQuery run(Connection *connection, const QString &sql,
                         const ParamLookup &params = {});
    // Rows affected by the statement, or its rows when it returned some.
    static int affectedRows(QSqlQuery &query);
    // A value written as an SQL literal, through quote() for texts.
    static QString literal(const QVariant &value);
};

} // namespace platform::db
