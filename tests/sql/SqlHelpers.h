#pragma once
// Small statement helpers of the database tests: one value of a query, and a
// statement run for its effect.

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace sqltest {

// A connection of its own, open (a second clerk, the owner beside a clerk).
inline std::unique_ptr<platform::db::Connection> connect(const platform::db::ConnectionParams &params)
{
    auto c = std::make_unique<platform::db::Connection>();
    c->setParams(params);
    c->open();
    return c;
}

// The first column of the first row, or an invalid value without rows.
inline QVariant valueOf(platform::db::Connection &c, const QString &sql)
{
    platform::db::Query q(&c);
    q.setSql(sql);
    q.open();
    return q.eof() ? QVariant() : q.field(0).value();
}

inline int intOf(platform::db::Connection &c, const QString &sql) { return valueOf(c, sql).toInt(); }

inline void exec(platform::db::Connection &c, const QString &sql)
{
    platform::db::Command cmd(&c);
    cmd.setCommandText(sql);
    cmd.execute();
}

// The server's message of a refused statement, empty when it ran.
inline QString errorOf(platform::db::Connection &c, const QString &sql)
{
    try {
        exec(c, sql);
    } catch (const platform::db::DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace sqltest
