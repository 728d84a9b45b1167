/*
 * Turns an amount into Polish words: the złote are split into groups of three digits, each group
 * is read through the digit tables, and then the currency word and the grosze words are added. The
 * text overload parses the amount and rounds it to whole grosze first, then hands over to the
 * integer one. The other routines are self-contained: per-character upper case through the
 * parallel PolskieMale and PolskieWielkie strings, name casing, TERYT printing, key tests that can
 * blank a character, a zero-safe quotient, and number and date text through Decimal and
 * FormatDaty.
 */
#include "app/TextFormatting.h"

#include "app/Globals.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

// Word tables of the amount in words, indexed by digit. Each entry carries
// its own leading blank; the unit and teen entries of the last group also a
// trailing one, because the tens are put in front of them.
const QString kUnits[10] = {{},       " jeden ", " dwa ",    " trzy ",  " cztery ",
                            " pięć ", " sześć ", " siedem ", " osiem ", " dziewięć "};
const QString kTeens[10] = {" dziesięć ",    " jedenaście ",    " dwanaście ",  " trzynaście ",
                            " czternaście ", " piętnaście ",    " szesnaście ", " siedemnaście ",
                            " osiemnaście ", " dziewiętnaście "};
// Entry 1 stays empty because a tens digit of 1 is read from a teens table instead.
const QString kTens[10] = {{},
                           {},
                           " dwadzieścia",
                           " trzydzieści",
                           " czterdzieści",
                           " pięćdziesiąt",
                           " sześćdziesiąt",
                           " siedemdziesiąt",
                           " osiemdziesiąt",
                           " dziewięćdziesiąt"};
const QString kHundreds[10] = {{},         " sto",      " dwieście",  " trzysta",  " czterysta",
                               " pięćset", " sześćset", " siedemset", " osiemset", " dziewięćset"};
const QString kThousandTeens[10] = {" dziesięć tysięcy",    " jedenaście tysięcy",
                                    " dwanaście tysięcy",   " trzynaście tysięcy",
                                    " czternaście tysięcy", " piętnaście tysięcy",
                                    " szesnaście tysięcy",  " siedemnaście tysięcy",
                                    " osiemnaście tysięcy", " dziewiętnaście tysięcy"};
// A compound ending in one takes the genitive: "dwadzieścia jeden tysięcy".
// The lone "jeden tysiąc" is the group "001", handled before this table.
const QString kThousands[10] = {
    " tysięcy",      " jeden tysięcy", " dwa tysiące",    " trzy tysiące",  " cztery tysiące",
    " pięć tysięcy", " sześć tysięcy", " siedem tysięcy", " osiem tysięcy", " dziewięć tysięcy"};
const QString kMillionTeens[10] = {" dziesięć milionów",    " jedenaście milionów",
                                   " dwanaście milionów",   " trzynaście milionów",
                                   " czternaście milionów", " piętnaście milionów",
                                   " szesnaście milionów",  " siedemnaście milionów",
                                   " osiemnaście milionów", " dziewiętnaście milionów"};
// "dwadzieścia jeden milionów"; the lone "jeden milion" is handled first.
const QString kMillions[10] = {" milionów",         " jeden milionów",  " dwa miliony",
                               " trzy miliony",     " cztery miliony",  " pięć milionów",
                               " sześć milionów",   " siedem milionów", " osiem milionów",
                               " dziewięć milionów"};
// Each unit carries "gr" itself, so a lone unit ("pięć gr") and a tens compound ("dwadzieścia trzy
// gr") both end with it.
const QString kGroszUnits[10] = {{},           " jeden gr",   " dwa gr",   " trzy gr",
                                 " cztery gr", " pięć gr",    " sześć gr", " siedem gr",
                                 " osiem gr",  " dziewięć gr"};
const QString kGroszTeens[10] = {" dziesięć",    " jedenaście",    " dwanaście",  " trzynaście",
                                 " czternaście", " piętnaście",    " szesnaście", " siedemnaście",
                                 " osiemnaście", " dziewiętnaście"};

// The upper bound is exclusive: 99 999 999 999 grosze, that is 999 999 999,99 zł, is the largest
// amount accepted.
constexpr qint64 kLimitInGrosze = Q_INT64_C(100000000000); // 1 000 000 000 zł

// The entry of a table for a digit character; a blank (an absent digit of the
// highest group) matches nothing.
QString entry(const QString (&table)[10], QChar digit)
{
    // The blank case covers the padding that zlotyWords puts before the highest group.
    return digit.isDigit() ? table[digit.digitValue()] : QString();
}

// The words of the units group, the last three digits.
QString unitsGroupWords(const QString &group)
{
    // A tens digit of 1 picks the teens entry by the unit digit. For example, "215" gives "
    // dwieście" + " piętnaście ".
    QString words;
    if (group[1] == u'1')
        words = entry(kTeens, group[2]);
    else
        words = entry(kTens, group[1]) + entry(kUnits, group[2]);
    return entry(kHundreds, group[0]) + words;
}

// The words of the thousands or millions group, whose lone "one" has a word
// of its own.
QString higherGroupWords(const QString &group, const QString &loneOne, const QString (&teens)[10],
                         const QString (&units)[10])
{
    // "  1" is a padded highest group (1 000 → "jeden tysiąc"); "001" is a middle thousands group,
    // as in 1 001 000.
    if (group == QLatin1String("001") || group == QLatin1String("  1"))
        return loneOne;
    QString words;
    if (group[1] == u'1')
        words = entry(teens, group[2]);
    else
        words = entry(kTens, group[1]) + entry(units, group[2]);
    return entry(kHundreds, group[0]) + words;
}

QString zlotyWords(qint64 zlote)
{
    QString digits = QString::number(zlote);
    // The digits are padded with blanks to a multiple of three. For example, 1234 becomes "
    // 1234", which gives groups "  1" and "234".
    digits = QString((3 - digits.size() % 3) % 3, u' ') + digits;
    // The range check in KwotaSlownie keeps this at three groups at most.
    const int groupCount = int(digits.size() / 3);
    QString words = unitsGroupWords(digits.right(3));
    if (groupCount >= 2) {
        const QString thousands = digits.mid(digits.size() - 6, 3);
        // An all-zero thousands group, as in 5 000 123, is skipped; otherwise kThousands[0] would
        // add a bare " tysięcy".
        if (thousands != QLatin1String("000"))
            words = higherGroupWords(thousands, QStringLiteral(" jeden tysiąc"), kThousandTeens,
                                     kThousands)
                    + words;
    }
    // The millions group is the highest one, so it is never all zeros and needs no such check.
    if (groupCount >= 3)
        words = higherGroupWords(digits.left(3), QStringLiteral(" jeden milion"), kMillionTeens,
                                 kMillions)
                + words;
    // Trimming drops the blanks that the tables carry at both ends.
    return words.trimmed();
}

// "zł" after any number of złote but two, three and four alone.
QString withCurrency(const QString &words)
{
    if (words.isEmpty())
        return words;
    // Only the exact words "dwa", "trzy" and "cztery" take "złote"; for example, 22 gives
    // "dwadzieścia dwa zł".
    const bool pluralNominative = words == QLatin1String("dwa") || words == QLatin1String("trzy")
                                  || words == QLatin1String("cztery");
    return words + (pluralNominative ? QStringLiteral(" złote") : QStringLiteral(" zł"));
}

QString groszWords(int grosze)
{
    if (grosze == 0)
        return {};
    // For example, 23 grosze gives tens 2 and units 3, so " dwadzieścia" + " trzy gr"; 15 takes
    // the teens branch and gives " piętnaście groszy".
    const int tens = grosze / 10;
    const int units = grosze % 10;
    if (tens == 0)
        return kGroszUnits[units];
    if (tens == 1)
        return kGroszTeens[units] + QStringLiteral(" groszy");
    // A round ten, such as 20, has no unit entry to carry "gr", so it is added here.
    return kTens[tens] + (units == 0 ? QStringLiteral(" gr") : kGroszUnits[units]);
}

} // namespace

QString KwotaSlownie(qint64 grosze)
{
    if (grosze < 0 || grosze >= kLimitInGrosze)
        throw std::out_of_range("Kwota spoza zakresu od 0 do 999 999 999,99 zł");
    // Nothing to say is still an amount a document writes out.
    if (grosze == 0)
        return QStringLiteral("zero złotych");
    // When there are no złote (5 grosze, say), zlotyWords gives "" and withCurrency keeps it, so
    // only "pięć gr" remains.
    const QString zlote = withCurrency(zlotyWords(grosze / 100));
    return (zlote + groszWords(int(grosze % 100))).trimmed();
}

QString KwotaSlownie(const QString &kwota)
{
    // The pattern accepts digits with an optional point and decimals ("12." too) and blanks around
    // them; a sign or a decimal comma fails.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(kwota);
    if (!m.hasMatch())
        throw std::invalid_argument(
            QStringLiteral("'%1' nie jest poprawną kwotą").arg(kwota).toStdString());
    const QString zlote = m.captured(1);
    // The three zeros make at least three decimals available: "1234.5" gives "5000", so 50 grosze
    // and a rounding digit of 0.
    const QString fraction = m.captured(2) + QStringLiteral("000");
    // More than twelve digits of złote is out of range whatever they are.
    if (zlote.size() > 12)
        throw std::out_of_range("Kwota spoza zakresu od 0 do 999 999 999,99 zł");
    qint64 grosze = zlote.toLongLong() * 100 + fraction.left(2).toInt();
    // Only the third decimal decides the rounding: "12.155" is 1215 grosze plus one, so 1216.
    if (fraction[2] >= u'5')
        ++grosze;
    return KwotaSlownie(grosze);
}

QChar NaWielkaLitere(QChar c)
{
    if (c >= u'a' && c <= u'z')
        return QChar(c.unicode() - 'a' + 'A');
    // PolskieMale and PolskieWielkie hold partners at the same index, so the index found in one
    // picks the letter in the other.
    const qsizetype i = PolskieMale.indexOf(c);
    return i >= 0 ? PolskieWielkie[i] : c;
}

QString NaWielkieLitery(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = NaWielkaLitere(c);
    return result;
}

QString FormatNazwy(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (!NazwyWlasne)
        return NaWielkieLitery(text);
    // The whole text is lowered first, so "KOWALSKI-nowak" becomes "Kowalski-nowak" and then
    // "Kowalski-Nowak" in the loop.
    QString result = NaWielkaLitere(text[0]) + text.mid(1).toLower();
    for (qsizetype i = 1; i < result.size(); ++i)
        if (result[i - 1] == u' ' || result[i - 1] == u'-')
            result[i] = NaWielkaLitere(result[i]);
    return result;
}

QString TerytTekst(qint64 code)
{
    // For example, 12345 becomes "0012345" and then "001234_5"; rightJustified does not cut longer
    // text, so only its first seven digits are used.
    const QString digits = QString::number(code).rightJustified(7, u'0');
    return digits.left(6) + u'_' + digits[6];
}

bool CzyZnakNazwy(QChar &c, bool czysc)
{
    // The range from 'A' to 'z' also lets through the six ASCII signs between 'Z' and 'a'.
    const bool passes = (c >= u'A' && c <= u'z') || PolskieLitery.contains(c) || Cyfry.contains(c)
                        || c == u'/' || c == u';' || c == u' ' || c == u'-';
    if (!passes && czysc)
        c = QChar(0);
    return passes;
}

bool CzyCyfra(QChar &c, bool czysc)
{
    const bool passes = Cyfry.contains(c);
    if (!passes && czysc)
        c = QChar(0);
    return passes;
}

double IlorazBezZera(int numerator, int denominator)
{
    return double(numerator == 0 ? 1 : numerator) / double(denominator == 0 ? 1 : denominator);
}

QString TekstLiczby(const platform::db::Decimal &liczba, int miejsca)
{
    return liczba.toPolishString(miejsca);
}

QString TekstLiczby(const QVariant &liczba, int miejsca)
{
    if (liczba.isNull() || !liczba.isValid())
        return {};
    const int typ = liczba.metaType().id();
    // A double is cut to the fifteen decimals it carries reliably, so that
    // 12.15 (held as 12.1499...) still rounds to 12,15.
    const QString tekst = typ == QMetaType::Double || typ == QMetaType::Float
                              ? QString::number(liczba.toDouble(), 'f', 15)
                              : liczba.toString().trimmed().replace(u',', u'.');
    const auto d = platform::db::Decimal::fromString(tekst);
    // A text that Decimal::fromString cannot read gives "".
    return d ? TekstLiczby(*d, miejsca) : QString();
}

QString TekstDaty(const QDate &data)
{
    return data.isValid() ? data.toString(FormatDaty) : QString();
}
