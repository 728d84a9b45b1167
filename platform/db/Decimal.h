#pragma once
// An exact decimal number for money, shares and areas: a signed integer
// mantissa with a decimal scale (the value is mantissa / 10^scale). Sums,
// differences and products are exact; a quotient is rounded to the places
// the caller names. Nothing here goes through double.
//
// Range: at most 20 digits before the point and 18 after it. A result outside
// the range throws DecimalError; it is never wrapped or silently cut.

#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <optional>
#include <stdexcept>

namespace platform::db {

// A number outside the range, or a division by zero. The text is Polish and
// shown to the user as it stands.
class DecimalError : public std::runtime_error {
public:
    explicit DecimalError(const QString &message);
    // A number outside the range.
    static DecimalError overflow();
    QString message() const { return message_; }

private:
    QString message_;
};

class Decimal {
public:
    enum class Rounding {
        HalfAwayFromZero, // 0.005 -> 0.01, -0.005 -> -0.01
        HalfEven          // 0.005 -> 0.00, 0.015 -> 0.02
    };
    static constexpr int MaxScale = 18;
    static constexpr int MaxIntegerDigits = 20;

    constexpr Decimal() = default;
    Decimal(int value) : Decimal(static_cast<long long>(value)) {}
    Decimal(long long value);
    // A double would bring its binary error into money; parse text instead.
    Decimal(double) = delete;

    // units / 10^scale, e.g. fromUnits(12345, 2) is 123.45.
    static Decimal fromUnits(long long units, int scale);

    // The exact text of a numeric column or of a program-made number:
    // optional sign, digits, "." and digits, optional exponent ("1.5e-05", as
    // a float column reads). Blanks around it are ignored. Digits beyond 18
    // decimal places are rounded half away from zero. Empty, malformed or
    // out-of-range text gives no value.
    static std::optional<Decimal> fromString(QStringView text);
    // Text typed by a user: "," or "." as the decimal separator (one of them,
    // once), blanks between digit groups ("1 234,50"), an optional sign.
    static std::optional<Decimal> fromUserText(QStringView text);

    int scale() const { return scale_; }
    bool isZero() const { return mantissa_ == 0; }
    bool isNegative() const { return mantissa_ < 0; }
    int sign() const { return mantissa_ < 0 ? -1 : (mantissa_ > 0 ? 1 : 0); }
    Decimal abs() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    // Exact; a product with more than 18 decimals is rounded half away from
    // zero to 18.
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &b) { return *this = *this + b; }
    Decimal &operator-=(const Decimal &b) { return *this = *this - b; }
    Decimal &operator*=(const Decimal &b) { return *this = *this * b; }

    // this / divisor, rounded once to `places` decimals (0..18). The
    // quotient is exact before that single rounding.
    Decimal divided(const Decimal &divisor, int places,
                    Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The value rounded to `places` decimals (0..18); its scale becomes
    // `places` when it had more, and stays otherwise.
    Decimal rounded(int places, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The same value with trailing zeros of the fraction dropped.
    Decimal normalized() const;

    friend bool operator==(const Decimal &a, const Decimal &b);
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

    // "." as the decimal separator, no grouping, all decimals of the scale:
    // "1234.50", "-0.005". The form that SQL and stored text take.
    QString toString() const;
    // Rounded half away from zero to exactly `places` decimals, "." as the
    // separator: toString(2) of 250.005 is "250.01".
    QString toString(int places) const;
    // The same with the Polish decimal comma: "1234,50".
    QString toPolishString(int places) const;
    QString toPolishString() const;

    // The value as a bound parameter of a numeric column: its exact text,
    // which the server reads as numeric ("1234.50"). In an expression whose
    // type the server cannot infer, cast the parameter (":x::numeric").
    QVariant toSqlValue() const;

    // The value in units of 10^-places (grosze for 2), rounded half away from
    // zero; throws DecimalError when it does not fit in 64 bits.
    long long toUnits(int places) const;

private:
    __extension__ typedef __int128 Int128;

    static Decimal make(Int128 mantissa, int scale);
    static std::optional<Decimal> parse(QStringView text, bool userText);
    QString format(int places, QChar separator) const;

    Int128 mantissa_ = 0;
    int scale_ = 0;
};

} // namespace platform::db
