#pragma once
// Small statement helpers of the database tests: one value of a query, and a
// statement run for its effect.

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QString>
#include <gtest/gtest.h>
#include <QThread>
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

// The database's own idle limit put back after a test that changed it: none,
// then what db_limity_sesji sets where there is none.
struct LimitBazy {
    platform::db::Connection &owner;
    QString baza;
    ~LimitBazy()
    {
        try {
            exec(owner, QString("alter database %1 reset idle_in_transaction_session_timeout").arg(baza));
            exec(owner, "select db_limity_sesji()");
        } catch (...) {
            ADD_FAILURE() << "the database's idle limit not put back";
        }
    }
};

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

// Whether a session waits for a lock (pg_locks: one of its locks not
// granted), watched from observer until it does, for at most ms: a test puts
// its sessions in order by what the server records, never by sleeping.
// who is a condition on pg_stat_activity a.
inline bool waitsForLock(platform::db::Connection &observer, const QString &who, int ms = 10000)
{
    const QString sql = "select exists (select 1 from pg_catalog.pg_stat_activity a join pg_catalog.pg_locks l "
                        "on l.pid = a.pid and not l.granted where " + who + ")";
    for (int waited = 0;; waited += 10) {
        if (valueOf(observer, sql).toBool())
            return true;
        if (waited >= ms)
            return false;
        QThread::msleep(10);
    }
}
inline bool waitsForLock(platform::db::Connection &observer, int pid, int ms = 10000)
{
    return waitsForLock(observer, QString("a.pid = %1").arg(pid), ms);
}

} // namespace sqltest
