#pragma once
// Sort keys of texts in Polish order, compared byte by byte: letters
// without regard to case, each Polish letter right after its base letter
// (a ą b c ć ... z ź ż), digits and punctuation before letters; texts that
// differ only in case keep a fixed order.

#include <QString>
#include <string>

namespace platform::db {

void appendSortKey(std::string &key, const char *utf8, int length);
void appendSortKey(std::string &key, const QString &text);

} // namespace platform::db
