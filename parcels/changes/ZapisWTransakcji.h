#pragma once
// Posts the current row of an editor's dataset together with the rows its
// after-post handler writes (a document's link, a change's link) in one
// transaction. When anything fails, nothing is stored and the dataset shows
// the row again as not yet posted, with the values of the named fields as
// the clerk typed them, so that the clerk can correct and post again; the
// error goes on to the caller. A save another one broke off (a deadlock) is
// posted so once more first.

#include <QStringList>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

void ZapiszWTransakcji(platform::db::Connection *polaczenie, platform::db::Query &q,
                       const QString &poleKlucza, const QStringList &polaWpisane);
