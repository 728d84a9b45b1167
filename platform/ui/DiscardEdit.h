#pragma once
// The question before a row being edited is thrown away, when the clerk
// presses Esc or closes a form: nothing typed is lost without being asked.

#include <initializer_list>

namespace platform::db {
class Query;
}

namespace platform::ui {

// Without a row being edited or added in any of the queries: true, nothing
// asked. Otherwise asks "Porzucić niezapisane zmiany?": "Tak" cancels the
// edits and gives true, "Nie" keeps them and gives false.
bool confirmDiscard(std::initializer_list<platform::db::Query *> queries);

} // namespace platform::ui
