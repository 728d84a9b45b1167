/*
 * Asks once for all the given queries whether their rows in edit may be thrown away; null entries
 * are skipped. When no query is editing it returns true without asking. Yes cancels every editing
 * query and returns true; any other answer returns false.
 */
#include "platform/ui/DiscardEdit.h"

#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

namespace platform::ui {

bool confirmDiscard(std::initializer_list<platform::db::Query *> queries)
{
    bool editing = false;
    for (platform::db::Query *q : queries)
        editing = editing || (q && q->isEditing());
    if (!editing)
        return true;
    if (messageBox(QStringLiteral("Porzucić niezapisane zmiany?"), QStringLiteral("Pytanie"), Icon::Question,
                   btYesNo, mrNo)
        != mrYes)
        return false;
    for (platform::db::Query *q : queries)
        if (q && q->isEditing())
            q->cancel();
    return true;
}

} // namespace platform::ui
