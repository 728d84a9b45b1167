/*
 * Keeps a list of finishers per query in a hidden child QObject. The list is found by its object
 * name, created on the first add, and deleted with the query, its parent. Each finisher is paired
 * with a QPointer to its owner, so a finisher whose owner is gone is skipped and pruned on the
 * next run.
 */
#include "platform/db/FieldFinishers.h"

namespace platform::db {

namespace {
const char *const kName = "platform_db_FieldFinishers";
}

FieldFinishers::FieldFinishers(QObject *query) : QObject(query) { setObjectName(QString::fromLatin1(kName)); }

void FieldFinishers::add(QObject *query, QObject *owner, std::function<void()> finish)
{
    auto *all = query->findChild<FieldFinishers *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!all)
        all = new FieldFinishers(query);
    all->finishers_.emplace_back(owner, std::move(finish));
}

void FieldFinishers::run(const QObject *query)
{
    auto *all = query->findChild<FieldFinishers *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!all)
        return;
    // Finishers whose owner was deleted are dropped before anything runs.
    std::erase_if(all->finishers_, [](const auto &f) { return f.first.isNull(); });
    // A copy: a finisher may add or drop others.
    const auto finishers = all->finishers_;
    // The owner is checked again because an earlier finisher may have deleted it. An exception
    // from one finisher leaves the rest unrun.
    for (const auto &f : finishers)
        if (!f.first.isNull())
            f.second();
}

} // namespace platform::db
