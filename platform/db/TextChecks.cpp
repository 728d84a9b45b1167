/*
 * Keeps a query's checks in one child object, found by a fixed object name and created by the
 * first add; require, which post calls, throws DbError with the first non-empty message, in the
 * order the checks were added.
 */
#include "platform/db/TextChecks.h"

#include "platform/db/DbError.h"

namespace platform::db {

namespace {
const char *const kName = "platform_db_TextChecks";
}

TextChecks::TextChecks(QObject *query) : QObject(query) { setObjectName(QString::fromLatin1(kName)); }

void TextChecks::add(QObject *query, QObject *owner, std::function<QString()> check)
{
    auto *checks = query->findChild<TextChecks *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!checks)
        checks = new TextChecks(query);
    checks->checks_.emplace_back(owner, std::move(check));
}

void TextChecks::require(const QObject *query)
{
    auto *checks = query->findChild<TextChecks *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!checks)
        return;
    // A destroyed owner nulls its QPointer, so its check is dropped rather than run.
    std::erase_if(checks->checks_, [](const auto &check) { return check.first.isNull(); });
    for (const auto &check : checks->checks_)
        if (const QString message = check.second(); !message.isEmpty())
            throw DbError(message);
}

} // namespace platform::db
