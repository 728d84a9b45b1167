#pragma once
// Small helpers the parcel forms share over their queries: a numeric column
// as an exact decimal and quiet controls for a scope.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"

#include <QVariant>

namespace pomoc {

// A numeric value as an exact decimal; null (or no number) as 0.
inline platform::db::Decimal liczba(const QVariant &v)
{
    if (v.isNull())
        return platform::db::Decimal();
    return platform::db::Decimal::fromString(v.toString()).value_or(platform::db::Decimal());
}

// Controls of a query stay quiet for the length of a scope.
struct BezKontrolek {
    platform::db::Query *q;
    explicit BezKontrolek(platform::db::Query *query) : q(query)
    {
        if (q)
            q->disableControls();
    }
    ~BezKontrolek()
    {
        if (q)
            q->enableControls();
    }
    BezKontrolek(const BezKontrolek &) = delete;
    BezKontrolek &operator=(const BezKontrolek &) = delete;
};

// The server answers on the query's connection. False when it cannot be
// reached: the connection is left closed, and the next statement the clerk
// sets off tries again and tells him. Any other error goes on (a change lost
// on the way back says so).
inline bool SerwerOdpowiada(platform::db::Query *q)
{
    try {
        platform::db::Query proba(q->connection());
        proba.setSql(QStringLiteral("select 1"));
        proba.open();
        return true;
    } catch (const platform::db::DbError &) {
        if (!q->connection() || q->connection()->isOpen())
            throw;
        return false;
    }
}

} // namespace pomoc
