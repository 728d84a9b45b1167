#pragma once
// How many characters a field of a query's statement takes, as the server
// described it: n of a varchar(n) or char(n) column; 0 when the column is
// unlimited, is no text or the query is closed. Edits bound to a field take
// no more, so the server never refuses a typed value as too long.

#include <QString>

namespace platform::db {

class Query;

int fieldMaxLength(const Query &query, const QString &field);

} // namespace platform::db
