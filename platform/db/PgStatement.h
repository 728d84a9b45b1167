#pragma once
// Runs SQL text with :name parameters straight through libpq on a
// Connection's server connection, for datasets that keep the server's result
// as it came (RowStore): parameters go as bound values, never into the text,
// and a time-out applies to these statements alone.

#include "platform/db/RowStore.h"
#include "platform/db/StatementParser.h"

#include <QString>
#include <QVariant>
#include <functional>

struct pg_conn;

namespace platform::db {

class Connection;

class PgStatement {
public:
    using ParamLookup = std::function<QVariant(const QString &name)>;

    // Runs every statement of the text in turn and returns the last one's
    // result. timeoutMs > 0 limits each statement's run time on the server
    // (SET LOCAL statement_timeout, inside a transaction of its own when none
    // is open), without changing the time-out of any other statement.
    // Throws DbError.
    static PgResultPtr run(Connection *connection, const QString &sql, const ParamLookup &params,
                           int timeoutMs = 0);
    // Rows affected by a result, or its rows when it returned some.
    static int affectedRows(pg_result *result);
    // The libpq connection under a Connection; throws DbError when closed.
    static pg_conn *handle(Connection *connection);
    // The text of the time-out error shown to the user.
    static QString timeoutMessage();

private:
    static PgResultPtr runOn(pg_conn *conn, const std::vector<StatementParser::Statement> &statements,
                             const ParamLookup &params, int timeoutMs);
};

} // namespace platform::db
