/*
 * Parses, stores and scrambles developer database links kept in section [SQLConn] of an ini file.
 * LoadFromIni splits the key's line into fields, takes the description through SetDescription, and
 * checks that there are five fields. It then either decodes a "#" password in memory or scrambles
 * a plain one and writes the line back. GetPassword decodes a scrambled password on first use and
 * clears the flag. SaveToIni always writes the password scrambled, going through GetPassword first
 * so a password is never scrambled twice.
 */
#include "app/Database.h"

#include "platform/os/IniFile.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <algorithm>

namespace ui = platform::ui;

namespace {

// Every read and write uses this one section; only the key varies.
const QString kSekcja = QStringLiteral("SQLConn");

void Ostrzez(const QString &tekst)
{
    ui::messageBox(tekst, QStringLiteral("Błąd"), ui::Icon::Warning);
}

} // namespace

TDatabase::TDatabase() = default;

void TDatabase::CreateLink(const QString &server, const QString &database,
                           const QString &password, const QString &login)
{
    Server = server;
    Database = database;
    Password = password;
    Login = login;
    Description = QStringLiteral("Opis połączenia");
    // No "*" is written and IsDefault is left unchanged, so a created link is not marked as the
    // default. The line is also collected in Lines and the key set to "1".
    Definition = QStringList{Description, Server, Login, Password, Database}.join(QLatin1Char(','));
    Lines.append(Definition);
    Key = QStringLiteral("1");
}

void TDatabase::SetDescription(const QString &text)
{
    if (text.isEmpty())
        throw EDefinicjaPolaczenia(QStringLiteral(
            "Błąd definicji połączenia w pliku ini. Opis połączenia nie może być pusty!"));
    QString opis = text;
    // For example, "*Main" sets IsDefault and keeps "Main". These methods only ever set IsDefault,
    // never clear it.
    if (opis.startsWith(QLatin1Char('*'))) {
        IsDefault = true;
        opis.remove(0, 1);
    }
    Description = opis;
    // An empty argument rebuilds Definition from the fields without the "*", which FormatLine adds
    // back when writing.
    SetDefinition(QString());
}

void TDatabase::SetDefinition(const QString &line)
{
    if (line.isEmpty()) {
        Definition =
            QStringList{Description, Server, Login, Password, Database}.join(QLatin1Char(','));
        return;
    }
    Definition = line;
    const QStringList pola = SplitDefinition(line);
    QString *cele[] = {&Description, &Server, &Login, &Password, &Database};
    // Fields missing from a short line leave the old values in place. Fields beyond the fifth are
    // ignored.
    for (int i = 0; i < 5 && i < pola.size(); ++i)
        *cele[i] = pola[i];
    // The same "*" rule as SetDescription applies, since here the description comes straight from
    // the line.
    if (Description.startsWith(QLatin1Char('*'))) {
        IsDefault = true;
        Description.remove(0, 1);
    }
}

QString TDatabase::GetPassword()
{
    if (PasswordScrambled) {
        // The stored form starts with "#", which mid(1) drops before decoding. Clearing the flag
        // makes the next call return the plain text unchanged.
        Password = ScramblePassword(Password.mid(1), true);
        PasswordScrambled = false;
    }
    return Password;
}

QString TDatabase::FormatLine(const QString &password) const
{
    return (IsDefault ? QStringLiteral("*") : QString()) +
           QStringList{Description, Server, Login, password, Database}.join(QLatin1Char(','));
}

void TDatabase::LoadFromIni(const QString &file, const QString &key)
{
    Definition.clear();
    // The flag is reset so a scrambled state left over from a previous link does not cause a plain
    // password to be decoded.
    PasswordScrambled = false;
    Key = key;
    platform::os::IniFile ini(file);
    const QString wartosc = ini.readString(kSekcja, Key);
    const QStringList pola = SplitDefinition(wartosc);
    // A blank value gives no fields at all, so a missing key raises here rather than producing an
    // empty link.
    if (pola.isEmpty())
        throw EDefinicjaPolaczenia(
            QStringLiteral("Nie można załadowąć klucza %1 z pliku %2. Klucz jest pusty.")
                .arg(key, file));
    // SetDescription raises on an empty first field, for example ",srv,sa,x,db". The Definition it
    // rebuilds is replaced by the raw line on the next line.
    SetDescription(pola[0]);
    Definition = wartosc;
    // For example, "Main,srv" gives two fields: the link is marked invalid and warned about, and
    // server, login, password and database keep their previous values.
    if (pola.size() < 5) {
        IsInvalid = true;
        Ostrzez(QStringLiteral("Błąd definicji połączenia w pliku ini!\r\nBłędna wartość klucza:\r\n") +
                key + QLatin1Char('=') + wartosc +
                QStringLiteral("\r\nPoprawny format: [*]opis_polaczenia,serwer,login,haslo,baza\r\n") +
                QStringLiteral("               [*] - gwiazdka oznacza, że dane połączenie jest "
                               "domyślne"));
        return;
    }
    Server = pola[1];
    Login = pola[2];
    Password = pola[3];
    Database = pola[4];
    // For example, "#BE" is decoded now into "A", because GetPassword sees the flag set.
    if (Password.startsWith(QLatin1Char('#'))) {
        PasswordScrambled = true;
        GetPassword();
        return;
    }
    // A password typed in plain text stays in the file only until it is read.
    const QString zakodowane = QLatin1Char('#') + ScramblePassword(Password, false);
    Password = zakodowane;
    PasswordScrambled = true;
    const QString linia = FormatLine(zakodowane);
    SetDefinition(linia);
    ini.writeString(kSekcja, Key, linia);
}

void TDatabase::SaveToIni(const QString &file, const QString &key)
{
    Key = key;
    // An empty file is created first so that permissions can be set on it. Read and write for the
    // owner only means other users cannot read the scrambled passwords.
    if (!QFile::exists(file)) {
        QFile nowy(file);
        if (nowy.open(QIODevice::WriteOnly))
            nowy.close();
        // Set before anything is written; later rewrites keep the mode.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    platform::os::IniFile ini(file);
    // The password is decoded first, so a link loaded with "#" is not scrambled twice.
    ini.writeString(kSekcja, Key, FormatLine(QLatin1Char('#') + ScramblePassword(GetPassword(), false)));
}

QString TDatabase::ScramblePassword(const QString &text, bool decode)
{
    if (!decode) {
        QString wynik;
        // Each Windows-1250 byte b becomes 255 − b in two upper-case hex digits. For example, 'A'
        // (65) gives 190, written "BE".
        for (const char c : platform::text::toCp1250(text))
            wynik += QStringLiteral("%1")
                         .arg(255 - static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'))
                         .toUpper();
        return wynik;
    }
    QByteArray bajty;
    // The text is read in pairs. With an odd length the last "pair" is one digit: "B" gives 11,
    // which decodes to byte 244.
    for (int i = 0; i < text.size(); i += 2) {
        const QString para = text.mid(i, 2);
        // Every character of the pair is checked as a hex digit before conversion; a pair that
        // fails is left with ok false.
        bool ok = std::all_of(para.begin(), para.end(), [](QChar c) {
            return c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
        });
        const uint h = ok ? para.toUInt(&ok, 16) : 0;
        // A bad pair is reported and skipped, so decoding goes on and the result is one character
        // shorter.
        if (!ok) {
            ui::error(QStringLiteral("Błąd dekodowania hasła!\r\n") +
                      QStringLiteral("'%1' nie jest poprawną liczbą szesnastkową").arg(para));
            continue;
        }
        // With at most two hex digits h is never above 255, so the modulo leaves it unchanged.
        bajty.append(char(255 - (h % 256)));
    }
    return platform::text::fromCp1250(bajty);
}

QStringList TDatabase::SplitDefinition(const QString &line)
{
    // A blank line yields no fields rather than one empty field, which LoadFromIni relies on to
    // detect a missing key.
    if (line.trimmed().isEmpty())
        return {};
    QStringList pola;
    QString pole;
    bool poczatek = true;
    for (const QChar c : line) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            pola.append(pole);
            pole.clear();
            poczatek = true;
        } else if (poczatek && c == QLatin1Char(' ')) {
            continue;
        } else {
            pole += c;
            poczatek = false;
        }
    }
    // The last field is added even when empty: "a," gives "a" and "".
    pola.append(pole);
    return pola;
}
