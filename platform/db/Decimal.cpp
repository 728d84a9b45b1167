/*
 * Implements the exact decimal type on 128-bit integers. Every result passes through make, which
 * rejects a scale outside 0..18 or a magnitude of more than 20 integer digits, so no stored
 * mantissa reaches 10^38. Addition and comparison first align both mantissas to the larger scale.
 * Multiplication adds the scales and rounds back to 18 places, and division builds the quotient
 * digit by digit and rounds it once through roundsUp. Rounding works on magnitudes, so half away
 * from zero needs no sign logic; the sign is put back afterwards, and text goes in through parse
 * and out through format.
 */
#include "Decimal.h"

#include <algorithm>
#include <limits>

namespace platform::db {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr UInt128 UInt128Max = ~UInt128(0);

// The loop is unchecked; callers keep n at most 38, and 10^38 still fits in unsigned 128 bits
// (about 3.4 * 10^38).
UInt128 pow10(int n)
{
    UInt128 p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

// Values made by make stay below 10^38, so negating in the signed type cannot overflow.
UInt128 magnitude(Int128 v) { return v < 0 ? UInt128(-v) : UInt128(v); }

[[noreturn]] void throwOverflow() { throw DecimalError::overflow(); }

void checkPlaces(int places)
{
    if (places < 0 || places > Decimal::MaxScale)
        throw DecimalError(QStringLiteral("Niedozwolona liczba miejsc po przecinku: %1.").arg(places));
}

// Whether dropping a tail `rest` of `unit` (the value of one kept last digit)
// rounds the kept part `kept` up. `sticky` says that something non-zero lies
// beyond the tail (a division's remainder).
bool roundsUp(UInt128 kept, UInt128 rest, UInt128 unit, bool sticky, Decimal::Rounding rounding)
{
    // Compare rest with unit / 2 without losing the half of an odd unit.
    const UInt128 twice = rest * 2; // rest < unit <= 10^38, so no overflow
    // An exact half is twice == unit, for example rest 5 of unit 10. With sticky set, something
    // lies beyond that half, so the value is above half and rounds up.
    if (twice > unit || (twice == unit && sticky))
        return true;
    if (twice < unit)
        return false;
    // On an exact half, HalfAwayFromZero always rounds the magnitude up. HalfEven rounds up only
    // an odd kept part: kept 2 stays 2, and kept 3 becomes 4.
    return rounding == Decimal::Rounding::HalfAwayFromZero || (kept % 2) == 1;
}

// Drops the last `drop` digits of a magnitude, rounding.
UInt128 dropDigits(UInt128 mag, int drop, Decimal::Rounding rounding)
{
    if (drop <= 0)
        return mag;
    // Example: mag 12345 with drop 2 gives unit 100, kept 123 and rest 45; twice 90 < 100, so the
    // result is 123.
    const UInt128 unit = pow10(drop);
    const UInt128 kept = mag / unit;
    return kept + (roundsUp(kept, mag % unit, unit, false, rounding) ? 1 : 0);
}

} // namespace

DecimalError::DecimalError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

DecimalError DecimalError::overflow()
{
    return DecimalError(QStringLiteral("Liczba przekracza dopuszczalny zakres."));
}

Decimal Decimal::make(Int128 mantissa, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throwOverflow();
    // The bound is 10^(20 + scale): at scale 2 the mantissa must stay below 10^22, which means at
    // most 20 digits before the point.
    if (magnitude(mantissa) >= pow10(MaxIntegerDigits + scale))
        throwOverflow();
    Decimal d;
    d.mantissa_ = mantissa;
    d.scale_ = scale;
    return d;
}

// No range check is needed here, since a long long has at most 19 digits.
Decimal::Decimal(long long value) : mantissa_(value), scale_(0) {}

Decimal Decimal::fromUnits(long long units, int scale)
{
    // Checking the scale first gives a bad scale its own message instead of the overflow text that
    // make would throw.
    checkPlaces(scale);
    return make(units, scale);
}

Decimal Decimal::abs() const { return make(Int128(magnitude(mantissa_)), scale_); }

Decimal Decimal::operator-() const { return make(-mantissa_, scale_); }

namespace {

// Both mantissas at the larger scale; the range limit keeps this within 128 bits.
struct Aligned {
    Int128 a, b;
    int scale;
};

} // namespace

static Aligned align(Int128 ma, int sa, Int128 mb, int sb)
{
    const int s = std::max(sa, sb);
    // Example: 1.5 (15, scale 1) and 2.25 (225, scale 2) align to 150 and 225 at scale 2. The
    // factor is at most 10^18, and the result stays below 10^38.
    return {ma * Int128(pow10(s - sa)), mb * Int128(pow10(s - sb)), s};
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    const Aligned x = align(a.mantissa_, a.scale_, b.mantissa_, b.scale_);
    Int128 sum;
    // Two aligned values can sum past the signed 128-bit range (about 1.7 * 10^38), so the
    // addition is checked. A sum that fits but has more than 20 integer digits is caught by make.
    if (__builtin_add_overflow(x.a, x.b, &sum))
        throwOverflow();
    return Decimal::make(sum, x.scale);
}

Decimal operator-(const Decimal &a, const Decimal &b) { return a + (-b); }

Decimal operator*(const Decimal &a, const Decimal &b)
{
    Decimal x = a, y = b;
    Int128 product;
    // Raw mantissas can overflow even when the value fits: 100 stored as 10^20 at scale 18,
    // squared, gives 10^40. Normalizing turns each factor into 100 at scale 0, and the retry then
    // gives 10000.
    if (__builtin_mul_overflow(x.mantissa_, y.mantissa_, &product)) {
        x = x.normalized();
        y = y.normalized();
        if (__builtin_mul_overflow(x.mantissa_, y.mantissa_, &product))
            throwOverflow();
    }
    int scale = x.scale_ + y.scale_;
    // Scales add, so scales 12 and 10 give 22. The product's last 4 digits are then dropped with
    // rounding to land at scale 18.
    if (scale > Decimal::MaxScale) {
        const UInt128 mag =
            dropDigits(magnitude(product), scale - Decimal::MaxScale, Decimal::Rounding::HalfAwayFromZero);
        product = product < 0 ? -Int128(mag) : Int128(mag);
        scale = Decimal::MaxScale;
    }
    return Decimal::make(product, scale);
}

Decimal Decimal::divided(const Decimal &divisor, int places, Rounding rounding) const
{
    checkPlaces(places);
    if (divisor.isZero())
        throw DecimalError(QStringLiteral("Dzielenie przez zero."));
    const bool negative = (mantissa_ < 0) != (divisor.mantissa_ < 0);
    const UInt128 n = magnitude(mantissa_);
    const UInt128 d = magnitude(divisor.mantissa_);

    // q = n * 10^(places + divisor.scale - scale) / d, computed digit by digit
    // at `precision` decimals (at least `places`), then rounded once.
    int shift = places + divisor.scale_ - scale_;
    int precision = places;
    // A negative shift means the dividend has more decimals than places needs. The quotient is
    // computed at that extra precision, and the extra digits are dropped in the single rounding.
    // Example: 1.234 / 2 to 1 place gives shift -2 and precision 3; q is 617, and dropping 2
    // digits leaves 6, that is 0.6.
    if (shift < 0) {
        precision -= shift;
        shift = 0;
    }
    UInt128 q = n / d;
    UInt128 r = n % d;
    // Each step brings one more decimal digit of the quotient out of the remainder. Example: 1 / 3
    // to 2 places goes q 0, r 1, then q 3, then q 33 with r 1; r 1 of d 3 is below half, so the
    // result is 0.33. The guard stops before q * 10 or r * 10 could wrap.
    for (int k = 0; k < shift; ++k) {
        if (q > UInt128Max / 10 || r > UInt128Max / 10)
            throwOverflow();
        r *= 10;
        q = q * 10 + r / d;
        r %= d;
    }
    const int drop = precision - places;
    UInt128 rounded;
    // With no extra digits, the tail being dropped is r out of d. Otherwise the extra digits are
    // the tail, and a non-zero r is passed as sticky, so a seeming exact half with more behind it
    // rounds up.
    if (drop == 0) {
        rounded = q + (roundsUp(q, r, d, false, rounding) ? 1 : 0);
    } else {
        const UInt128 unit = pow10(drop);
        const UInt128 kept = q / unit;
        rounded = kept + (roundsUp(kept, q % unit, unit, r != 0, rounding) ? 1 : 0);
    }
    // This is tested on the unsigned value, before a quotient too large for Int128 would be
    // converted.
    if (rounded >= pow10(MaxIntegerDigits + places))
        throwOverflow();
    return make(negative ? -Int128(rounded) : Int128(rounded), places);
}

Decimal Decimal::rounded(int places, Rounding rounding) const
{
    checkPlaces(places);
    // A value with no more decimals than asked keeps its scale: rounded(2) of 1.5 stays 1.5 at
    // scale 1.
    if (places >= scale_)
        return *this;
    const UInt128 mag = dropDigits(magnitude(mantissa_), scale_ - places, rounding);
    return make(mantissa_ < 0 ? -Int128(mag) : Int128(mag), places);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    // The value does not change, so make is not needed. Example: 1.2300 becomes 1.23, and 0.00
    // becomes 0 at scale 0.
    while (d.scale_ > 0 && d.mantissa_ % 10 == 0) {
        d.mantissa_ /= 10;
        --d.scale_;
    }
    return d;
}

bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    const Aligned x = align(a.mantissa_, a.scale_, b.mantissa_, b.scale_);
    // Comparing aligned mantissas makes 1.50 equal to 1.5 despite the different scales.
    return x.a <=> x.b;
}

QString Decimal::format(int places, QChar separator) const
{
    checkPlaces(places);
    const Decimal r = rounded(places);
    // After rounding, the scale is at most places, so this pads to exactly that many decimals: 1.5
    // at 2 places gives 150.
    UInt128 mag = magnitude(r.mantissa_) * pow10(places - r.scale_);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(mag % 10)));
        mag /= 10;
    } while (mag != 0);
    // This makes sure a digit stands before the separator: mantissa 5 at 3 places gives "5", which
    // becomes "0005" and then "0.005".
    if (digits.size() <= places)
        digits = QString(places + 1 - digits.size(), u'0') + digits;
    if (places > 0)
        digits.insert(digits.size() - places, separator);
    // The sign comes from the rounded value, so -0.004 at 2 places prints "0.00" with no minus.
    return r.mantissa_ < 0 ? u'-' + digits : digits;
}

QString Decimal::toString() const { return format(scale_, u'.'); }

QString Decimal::toString(int places) const { return format(places, u'.'); }

QString Decimal::toPolishString(int places) const { return format(places, u','); }

QString Decimal::toPolishString() const { return format(scale_, u','); }

QVariant Decimal::toSqlValue() const { return toString(); }

long long Decimal::toUnits(int places) const
{
    const Decimal r = rounded(places);
    // Example: toUnits(2) of 123.456 rounds to 12346 at scale 2. For 1.5, the mantissa 15 at scale
    // 1 times 10 gives 150.
    const Int128 units = r.mantissa_ * Int128(pow10(places - r.scale_));
    if (units > Int128(std::numeric_limits<long long>::max())
        || units < Int128(std::numeric_limits<long long>::min()))
        throwOverflow();
    return static_cast<long long>(units);
}

std::optional<Decimal> Decimal::fromString(QStringView text) { return parse(text, false); }

std::optional<Decimal> Decimal::fromUserText(QStringView text) { return parse(text, true); }

std::optional<Decimal> Decimal::parse(QStringView text, bool userText)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    auto isDigit = [&](qsizetype k) { return k < t.size() && t[k] >= u'0' && t[k] <= u'9'; };

    QString intDigits, fracDigits;
    while (i < t.size()) {
        if (isDigit(i)) {
            intDigits += t[i++];
        } else if (userText && t[i].isSpace() && !intDigits.isEmpty() && isDigit(i + 1)) {
            ++i; // a blank between digit groups
        } else {
            break;
        }
    }
    if (i < t.size() && (t[i] == u'.' || (userText && t[i] == u','))) {
        ++i;
        while (isDigit(i))
            fracDigits += t[i++];
    }
    // A lone sign or "." has no digits and fails, while "5." and ".5" are accepted.
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return std::nullopt;
    int exponent = 0;
    // Only program text takes an exponent; in user text an "e" stays unread and fails the end
    // check.
    if (!userText && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            expNegative = t[i] == u'-';
            ++i;
        }
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i)) {
            exponent = exponent * 10 + (t[i++].unicode() - u'0');
            // The cap keeps the zero padding added when the point is moved to about a thousand
            // characters.
            if (exponent > 1000)
                return std::nullopt;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != t.size())
        return std::nullopt;

    // Move the point by the exponent.
    QString all = intDigits + fracDigits;
    // Example: "1.5e-05" has digits "15" and point 1 - 5 = -4. This pads to "000015" with point 0,
    // giving 0.000015 at scale 6.
    qsizetype point = intDigits.size() + exponent;
    if (point < 0) {
        all = QString(-point, u'0') + all;
        point = 0;
    } else if (point > all.size()) {
        all += QString(point - all.size(), u'0');
    }
    QString whole = all.left(point);
    QString fraction = all.mid(point);
    // Leading zeros are stripped down to one digit, so "000123" counts as 3 digits in the range
    // check.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > MaxIntegerDigits)
        return std::nullopt;

    bool roundUp = false;
    // Only the 19th decimal decides, half away from zero on the magnitude: 0.1234567890123456785
    // becomes 0.123456789012345679. The trailing zeros that are kept set the scale, so "1.50" gets
    // scale 2.
    if (fraction.size() > MaxScale) {
        roundUp = fraction[MaxScale] >= u'5';
        fraction.truncate(MaxScale);
    }
    UInt128 mag = 0;
    for (QChar c : whole + fraction)
        mag = mag * 10 + UInt128(c.unicode() - u'0');
    // The increment can carry into a 21st integer digit; make then throws, and the catch below
    // turns that into no value.
    if (roundUp)
        ++mag;
    try {
        return make(negative ? -Int128(mag) : Int128(mag), int(fraction.size()));
    } catch (const DecimalError &) {
        return std::nullopt;
    }
}

} // namespace platform::db
