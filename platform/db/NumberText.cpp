#include "platform/db/NumberText.h"

#include <cstdlib>
#include <limits>

namespace platform::db {

namespace {

// Digits whose whole number, and whose power of ten, a long double holds
// exactly (18 with the 64-bit mantissa of x86, 15 where it is a double).
constexpr int kMaxDigits = std::numeric_limits<long double>::digits >= 64 ? 18 : 15;

constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

} // namespace

long double numberFromText(const char *text)
{
    const char *s = text;
    const bool negative = *s == '-';
    if (negative)
        ++s;
    unsigned long long digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point, once there is one
    for (; *s; ++s) {
        const unsigned digit = unsigned(*s - '0');
        if (digit <= 9) {
            if (++count > kMaxDigits)
                return std::strtold(text, nullptr);
            digits = digits * 10 + digit;
            if (fraction >= 0)
                ++fraction;
        } else if (*s == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return std::strtold(text, nullptr);
        }
    }
    if (count == 0)
        return std::strtold(text, nullptr);
    // Both operands are exact, and one division rounds once, as strtold
    // rounds the decimal it reads.
    long double value = (long double)digits;
    if (fraction > 0)
        value /= kPowers[fraction];
    return negative ? -value : value;
}

} // namespace platform::db
