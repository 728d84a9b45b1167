#pragma once
// Small helpers of the tests: readable QStrings in failure messages and the
// text of what an action throws.

#include <QString>
#include <exception>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace testsupport {

// The message of the exception the action throws, "(nothing thrown)" when it
// throws none.
inline QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(nothing thrown)");
}

} // namespace testsupport
