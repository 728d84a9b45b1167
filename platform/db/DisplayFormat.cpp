/*
 * Formats numbers as digit strings, never as binary values. parse splits exact decimal text into
 * sign, integer digits and fraction digits, and roundTo rounds those strings half away from zero.
 * formatSection lays the result into one pattern section, using the decimal comma and non-breaking
 * thousands separators. formatDecimal picks the positive, negative or zero section and decides the
 * sign. formatValue routes a QVariant to Qt date patterns, to formatDecimal or to default text,
 * and parseDecimal turns typed text back into plain decimal text through the same parse.
 */
#include "platform/db/DisplayFormat.h"

#include "platform/db/VariantKinds.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform::db {

namespace {

const QChar decimalComma = u',';
const QChar groupSeparator = QChar(0x00A0); // the Polish thousands separator, unbreakable

// This is a local digit-string form, with no range limit, and is separate from the Decimal class.
struct Decimal {
    bool negative = false;
    QString whole;    // digits, no leading zeros ("" for zero)
    QString fraction; // digits
};

bool parse(const QString &text, Decimal &d)
{
    QString t = text.trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        d.negative = t[0] == u'-';
        t.remove(0, 1);
    }
    // Only '.' is a point and no exponent is read, so text such as "1e-05" fails and formatDecimal
    // returns it unchanged; a second '.' fails the digit check.
    const int point = t.indexOf(u'.');
    d.whole = point < 0 ? t : t.left(point);
    d.fraction = point < 0 ? QString() : t.mid(point + 1);
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        return false;
    // QChar::isDigit also accepts digits of other scripts, whose code points lie above '9'; the
    // bound keeps ASCII digits only.
    for (const QString *part : {&d.whole, &d.fraction})
        for (QChar c : *part)
            if (!c.isDigit() || c.unicode() > '9')
                return false;
    // Zero ends with an empty whole part: "007.5" gives "7", and "0.5" gives "".
    while (d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
    return true;
}

bool isZero(const Decimal &d)
{
    for (QChar c : d.whole + d.fraction)
        if (c != u'0')
            return false;
    return true;
}

// Rounds to the given places, half away from zero.
void roundTo(Decimal &d, int places)
{
    // Too few decimals are padded: fraction "5" at 3 places becomes "500".
    if (d.fraction.size() <= places) {
        d.fraction = d.fraction.leftJustified(places, u'0');
        return;
    }
    // Example: whole "99" and fraction "96" at 1 place. The 6 rounds up, "999" carries to "000"
    // and gets a leading 1, giving whole "100" and fraction "0".
    const bool up = d.fraction[places] >= u'5';
    QString digits = d.whole + d.fraction.left(places);
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    d.whole = digits.left(digits.size() - places);
    d.fraction = digits.right(places);
    // Stripping restores the rule that zero has an empty whole part.
    while (d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
}

// One section of a pattern: literal text around one number placeholder.
QString formatSection(Decimal d, const QString &section)
{
    // Placeholders: the first and last of '#', '0', '.', ','; text outside
    // (or quoted) is literal.
    int first = -1, last = -1;
    bool quoted = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // A quote toggles literal mode, so placeholder characters inside quotes stay text.
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'#' || c == u'0' || c == u'.' || c == u',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    const auto literal = [](const QString &text) {
        QString out;
        for (QChar c : text)
            if (c != u'"' && c != u'\'')
                out += c;
        return out;
    };
    if (first < 0)
        return literal(section);
    // Example: "#,##0.00" gives a grouped whole part with at least 1 digit and exactly 2 decimals.
    // ".00##" shows 2 to 4 decimals, and ".##" shows 0 to 2.
    const QString number = section.mid(first, last - first + 1);
    const int point = number.indexOf(u'.');
    const QString wholePattern = point < 0 ? number : number.left(point);
    const QString fractionPattern = point < 0 ? QString() : number.mid(point + 1);
    const bool grouped = wholePattern.contains(u',');
    const int minWhole = int(wholePattern.count(u'0'));
    const int maxFraction = int(fractionPattern.count(u'0') + fractionPattern.count(u'#'));
    const int minFraction = int(fractionPattern.indexOf(u'#') < 0 ? fractionPattern.count(u'0')
                                                                  : fractionPattern.indexOf(u'#'));
    roundTo(d, maxFraction);
    // Trailing zeros beyond the minimum go after rounding, so with "0.##" 1.50 shows "1,5" and
    // 2.00 shows "2".
    while (d.fraction.size() > minFraction && d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    // With no '0' in the whole pattern, a value below one shows no integer digit: 0.5 with "#.00"
    // gives ",50".
    QString whole = d.whole.rightJustified(minWhole, u'0');
    if (grouped) {
        // Example: "1234567" becomes "1 234 567", with non-breaking spaces.
        for (int at = int(whole.size()) - 3; at > 0; at -= 3)
            whole.insert(at, groupSeparator);
    }
    QString out = whole;
    if (!d.fraction.isEmpty())
        out += decimalComma + d.fraction;
    // The sign is not written here; the callers clear it and add it themselves.
    return literal(section.left(first)) + out + literal(section.mid(last + 1));
}

QString defaultText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide the binary tail of a double, so 0.1 prints "0.1".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace

QString formatDecimal(const QString &decimalText, const QString &pattern)
{
    Decimal d;
    if (!parse(decimalText, d))
        return decimalText;
    // Sections: positive;negative;zero. The negative section carries its own
    // sign; a lone section puts a minus before a negative number.
    QStringList sections;
    QString current;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    // The zero section is picked on the value before rounding. So 0.004 with "0.00;-0.00;zero"
    // uses the positive section and shows "0,00".
    if (isZero(d) && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(d, sections[2]);
    if (d.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        d.negative = false;
        return formatSection(d, sections[1]);
    }
    const bool negative = d.negative;
    d.negative = false;
    const QString text = formatSection(d, sections[0]);
    // A value that rounds to zero shows no sign.
    bool anyDigit = false;
    for (QChar c : text)
        anyDigit = anyDigit || (c.isDigit() && c != u'0');
    return negative && anyDigit ? u'-' + text : text;
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return QString();
    if (format.isEmpty())
        return defaultText(value);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format);
    case QMetaType::QTime:
        return value.toTime().toString(format);
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'f' form with 15 decimals gives plain digits without an exponent, which parse can
        // read; the pattern's rounding then hides the binary tail.
        return formatDecimal(QString::number(value.toDouble(), 'f', 15), format);
    default:
        // Text that is not a number passes through formatDecimal unchanged.
        if (isNumber(value) || value.metaType().id() == QMetaType::QString)
            return formatDecimal(value.toString(), format);
        return value.toString();
    }
}

QString parseDecimal(const QString &typed)
{
    QString t;
    for (QChar c : typed.trimmed()) {
        // Plain spaces and non-breaking separators are removed wherever they stand, and the comma
        // becomes the point: "1 234,5" becomes "1234.5". Two commas leave a second point, which
        // parse rejects.
        if (c == u' ' || c == groupSeparator)
            continue;
        t += c == decimalComma ? QChar(u'.') : c;
    }
    Decimal d;
    if (!parse(t, d))
        return QString();
    // An empty whole part is written as "0", and the fraction keeps its trailing zeros: "-0,50"
    // gives "-0.50". A zero drops its minus, so "-0" gives "0".
    QString out = d.whole.isEmpty() ? QStringLiteral("0") : d.whole;
    if (!d.fraction.isEmpty())
        out += u'.' + d.fraction;
    return d.negative && !isZero(d) ? u'-' + out : out;
}

} // namespace platform::db
