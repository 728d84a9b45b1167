#include "platform/db/RelatedLists.h"

#include "platform/db/Query.h"

namespace platform::db {

void followMasterRow(const std::vector<Query *> &lists, const std::function<void()> &reopen,
                     const std::function<void()> &cleared)
{
    try {
        reopen();
    } catch (...) {
        // Closing only drops rows held here: it cannot fail for the reason
        // the reading did.
        for (Query *list : lists)
            if (list)
                list->close();
        if (cleared)
            cleared();
        throw;
    }
}

void followList(Query *list, QObject *receiver, std::function<void()> shown)
{
    for (auto signal : {&Query::opened, &Query::rowsReset, &Query::closed})
        QObject::connect(list, signal, receiver, shown);
}

} // namespace platform::db
