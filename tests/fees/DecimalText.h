#pragma once
// Decimals written as text in test tables.

#include "platform/db/Decimal.h"

#include <stdexcept>

namespace testsupport {

inline platform::db::Decimal d(const char *text)
{
    const auto v = platform::db::Decimal::fromString(QString::fromUtf8(text));
    if (!v)
        throw std::invalid_argument(text);
    return *v;
}

} // namespace testsupport
