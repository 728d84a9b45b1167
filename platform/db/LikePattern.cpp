/*
 * Backslash-escapes "%", "_" and "\" so typed text matches literally: "50%_" becomes "50\%\_".
 */
#include "platform/db/LikePattern.h"

namespace platform::db {

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString likeContains(const QString &text)
{
    return u'%' + likeEscaped(text) + u'%';
}

} // namespace platform::db
