/*
 * Keeps the office and generator texts in section [Konfiguracja_Velta] and the integration switch
 * in [Dll]. Two tables pair each key with a member pointer and drive both LoadSettings and
 * SaveSettings. Each text passes through encodeValue when written and decodeValue when read. The
 * fee year is checked by its setter and getter, and a missing one is written during loading. The
 * IBAN check is built on ResztaMod97 and a per-country length table.
 */
#include "app/Settings.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/SygnaturaDok.h"
#include "platform/os/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <stdexcept>

QPointer<TSettings> CurrentSettings;

namespace {

const QString kSection = QStringLiteral("Konfiguracja_Velta");
const QString kDllSection = QStringLiteral("Dll");
const QString kYearKey = QStringLiteral("Rok_oplaty");
const QString kMultiLineMark = QStringLiteral("{wiersze}");

std::runtime_error error(const QString &message)
{
    return std::runtime_error(message.toStdString());
}

// One INI line per value; see the header for the form of multi-line values.
QString encodeValue(const QString &value)
{
    const bool multiLine = value.contains(u'\n') || value.contains(u'\r');
    // A single-line value that starts with the mark is escaped too, so it reads back whole. For
    // example, "{wiersze}x" is stored as "{wiersze}{wiersze}x", and decodeValue strips only the
    // first mark.
    if (!multiLine && !value.startsWith(kMultiLineMark))
        return value;
    QString encoded = kMultiLineMark;
    for (const QChar c : value) {
        if (c == u'\\')
            encoded += QStringLiteral("\\\\");
        else if (c == u'\n')
            encoded += QStringLiteral("\\n");
        else if (c == u'\r')
            encoded += QStringLiteral("\\r");
        else
            encoded += c;
    }
    return encoded;
}

QString decodeValue(const QString &stored)
{
    if (!stored.startsWith(kMultiLineMark))
        return stored;
    QString value;
    for (qsizetype i = kMultiLineMark.size(); i < stored.size(); ++i) {
        const QChar c = stored[i];
        // A backslash at the very end is kept as it is. A backslash followed by anything other
        // than n or r gives that sign itself, which turns a doubled backslash back into one.
        if (c != u'\\' || i + 1 == stored.size()) {
            value += c;
            continue;
        }
        const QChar next = stored[++i];
        value += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return value;
}

QString settingsFile()
{
    const QString dir = KatalogRoboczy.isEmpty() ? QDir::currentPath() : KatalogRoboczy;
    // Called only from the constructor, so a later change of KatalogRoboczy does not move an
    // existing object's file.
    return QFileInfo(QDir(dir).filePath(QStringLiteral("KXVVelta.ini"))).absoluteFilePath();
}

} // namespace

// In the order SaveSettings writes them; Rok_oplaty among them.
const TSettings::TextKey TSettings::kOfficeKeys[] = {
    {"Nazwa_Urzedu", &TSettings::nazwaUrzedu_},
    {"Miasto", &TSettings::miasto_},
    {"Kod_pocztowy", &TSettings::kodP_},
    {"Ulica", &TSettings::ulica_},
    {"Wojewodztwo", &TSettings::wojewodztwo_},
    {"Telefon", &TSettings::telefon_},
    {"Nazwa_banku", &TSettings::nazwaBanku_},
    {"Numer_konta", &TSettings::nrKonta_},
    {"Osoba_naliczajaca_oplate", &TSettings::nazwaStarosty_},
    {"Rok_oplaty", &TSettings::rokOplaty_},
    {"Operat_do_wgladu", &TSettings::operatDoWgladu_},
    {"Adres_kolegium_odwolawczego", &TSettings::adresKolegium_},
    {"Nazwa_wydzialu_finansow", &TSettings::nazwaWydzialuFinansow_},
    {"Kasa_urzedu", &TSettings::kasaUrzedu_},
    {"Wnioski_bonifikata", &TSettings::wnioskiBonifikata_},
    {"Odwolanie_oplaty_TZ_do", &TSettings::odwolanieOplatyTz_},
};

const TSettings::TextKey TSettings::kGeneratorKeys[] = {
    {"Szablon", &TSettings::szablon_},
    {"Uzasadnienie", &TSettings::uzasadnienie_},
    {"Katalog", &TSettings::katalog_},
    {"Formula", &TSettings::formulaDocNo_},
};

TSettings::TSettings(QObject *owner)
    : QObject(owner), fileName_(settingsFile()), lastUse_(QDateTime::currentDateTime())
{}

void TSettings::LoadSettings()
{
    const platform::os::IniFile ini(fileName_);
    for (const TextKey &k : kOfficeKeys)
        this->*k.field = decodeValue(ini.readString(kSection, QLatin1String(k.key)));
    for (const TextKey &k : kGeneratorKeys)
        this->*k.field = decodeValue(ini.readString(kSection, QLatin1String(k.key)));
    integracjaVarsa_ = ini.readInteger(kDllSection, QStringLiteral("Integracja"), 0) != 0;
    // Only an empty text triggers the default; a stored non-numeric year stays as it is and makes
    // RokOplaty throw later.
    if (rokOplaty_.isEmpty())
        UstawDomyslnyRokOplaty();
}

// The year after the server's, written at once so that every reader of the
// file sees the same year before anything is saved.
void TSettings::UstawDomyslnyRokOplaty()
{
    // Goes through setRokOplaty, so its checks apply, and a throw leaves the file unwritten; for
    // example, server year 2026 gives "2027".
    setRokOplaty(QString::number(DataSerwera().date().year() + 1));
    platform::os::IniFile(fileName_).writeString(kSection, kYearKey, rokOplaty_);
}

void TSettings::SaveSettings()
{
    platform::os::IniFile ini(fileName_);
    for (const TextKey &k : kOfficeKeys)
        ini.writeString(kSection, QLatin1String(k.key), encodeValue(this->*k.field));
    // Written as "1" or "0"; LoadSettings treats any nonzero integer as on.
    ini.writeString(kDllSection, QStringLiteral("Integracja"),
                    integracjaVarsa_ ? QStringLiteral("1") : QStringLiteral("0"));
    for (const TextKey &k : kGeneratorKeys)
        ini.writeString(kSection, QLatin1String(k.key), encodeValue(this->*k.field));
}

QString TSettings::RokOplaty() const
{
    if (rokOplaty_.trimmed().isEmpty())
        throw error(QStringLiteral("Wartość Rok_oplaty w sekcji [Konfiguracja_Velta] w pliku %1 "
                                   "nie istnieje lub jest pusta!")
                        .arg(fileName_));
    bool ok = false;
    // The value is trimmed before parsing, so " 2027 " passes and "02027" comes back as "2027";
    // unlike the setter, there is no lower bound here.
    const int year = rokOplaty_.trimmed().toInt(&ok);
    if (!ok)
        throw error(
            QStringLiteral("Niepoprawne dane w kluczu Rok_oplaty w sekcji [Konfiguracja_Velta] "
                           "w pliku %1")
                .arg(fileName_));
    return QString::number(year);
}

void TSettings::setRokOplaty(const QString &value)
{
    if (value.trimmed().isEmpty())
        throw error(QStringLiteral("Rok opłaty nie może być pusty!"));
    bool ok = false;
    const int year = value.trimmed().toInt(&ok);
    if (!ok)
        throw error(QStringLiteral("Rok opłaty musi być liczbą!"));
    // rokOplaty_ changes only after all three checks pass.
    if (year < 2000)
        throw error(QStringLiteral("Rok nie może być mniejszy niż 2000!"));
    rokOplaty_ = QString::number(year);
}

void TSettings::setFormulaDocNo(const QString &value)
{
    // If constructing it throws, the assignment below never runs.
    TSygnaturaDok check(value);
    formulaDocNo_ = value;
}

QString TSettings::GetCurrentDocNo()
{
    return TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No"));
}

void TSettings::SetCurrentDocNo(const QString &numer)
{
    TSygnaturaDok().SetCurrentNumber(numer);
}

int ResztaMod97(const QString &cyfry)
{
    qint64 remainder = 0;
    qsizetype pos = 0;
    while (pos < cyfry.size()) {
        // The remainder so far, then as many new digits as make nine.
        QString chunk = pos == 0 ? QString() : QString::number(remainder);
        // Each chunk holds at most nine digits, well within qint64. For "1234567890", the first
        // chunk "123456789" leaves 39, then "39" plus "0" gives 390, whose remainder is 2. take
        // may run past the end, where mid returns only what is left. An empty string gives 0.
        const qsizetype take = 9 - chunk.size();
        chunk += cyfry.mid(pos, take);
        pos += take;
        remainder = chunk.toLongLong() % 97;
    }
    return int(remainder);
}

namespace {

// A = 10, B = 11 ... Z = 35; digits stay as they are.
QString ibanDigits(QStringView characters)
{
    QString digits;
    for (const QChar c : characters)
        digits += c.isDigit() ? QString(c) : QString::number(c.toUpper().unicode() - 55);
    return digits;
}

// The length of an account number in IBAN form, country letters included,
// for the countries of the IBAN registry; 0 for any other country code.
int dlugoscIban(QStringView kraj)
{
    static const QHash<QString, int> dlugosci{
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
        {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
        {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
        {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
        {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28},
        {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30},
        {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21},
        {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20}, {"MR", 27},
        {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
        {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33},
        {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
        {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29},
        {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
    };
    // A code not in the table gives 0, which no text of four or more signs can match, so the shape
    // check fails.
    return dlugosci.value(kraj.toString(), 0);
}

bool tylkoCyfry(QStringView tekst)
{
    // Only ASCII digits count, and an empty view gives true.
    return std::all_of(tekst.begin(), tekst.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// IBAN shape: two country letters, two check digits and the country's
// length; a Polish account is PL and the 26 digits of its NRB.
bool ksztaltIban(const QString &iban)
{
    // The size check comes first, so indexes 0 and 1 and mid(2, 2) stay inside the text.
    if (iban.size() < 4 || !iban[0].isLetter() || !iban[1].isLetter()
        || !tylkoCyfry(QStringView(iban).mid(2, 2)))
        return false;
    const QString kraj = iban.left(2).toUpper();
    if (iban.size() != dlugoscIban(kraj))
        return false;
    // For PL, every sign after the letters, check digits included, must be a digit; other
    // countries may carry letters.
    return kraj != QLatin1String("PL") || tylkoCyfry(QStringView(iban).mid(2));
}

} // namespace

bool TSettings::SprawdzNrKonta(const QString &konto)
{
    QString characters;
    for (const QChar c : konto) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits are kept, so blanks, dashes and non-ASCII letters are
        // dropped before the shape check.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            characters += c;
    }
    if (!ksztaltIban(characters))
        return false;
    // The country code and the check digits go to the end.
    const QStringView all(characters);
    // For "PL61…", the digits after "PL61" are followed by "252161", since P gives 25 and L gives
    // 21; a valid IBAN leaves remainder 1.
    return ResztaMod97(ibanDigits(all.mid(4)) + ibanDigits(all.left(4))) == 1;
}
