#pragma once
// LIKE patterns built from text a user typed: the text is matched as it
// stands, its "%", "_" and "\" taking no part as wildcards. The pattern goes
// to the server as a parameter, with LIKE's default escape character "\".

#include <QString>

namespace platform::db {

// "\%" for "%", "\_" for "_", "\\" for "\"; the rest unchanged.
QString likeEscaped(const QString &text);
// A pattern matching any text that contains the text: "%" + escaped + "%".
QString likeContains(const QString &text);

} // namespace platform::db
