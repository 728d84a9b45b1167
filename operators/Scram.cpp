/*
 * Builds the SCRAM-SHA-256 verifier of a password. The password is prepared by SASLprep's mapping,
 * normalisation and prohibition steps, then stretched by PBKDF2 with the salt. StoredKey and
 * ServerKey are derived from the salted key and formatted together with the salt and the iteration
 * count.
 */
#include "operators/Scram.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QList>
#include <QRandomGenerator>

namespace {

constexpr int kIteracje = 4096;

QByteArray Hmac(const QByteArray &klucz, const QByteArray &dane)
{
    // Qt takes the message first and the key second, the reverse of Hmac's order.
    return QMessageAuthenticationCode::hash(dane, klucz, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA256 with one block: the 32 bytes that SCRAM-SHA-256 uses.
QByteArray Pbkdf2(const QByteArray &haslo, const QByteArray &sol, int iteracje)
{
    // The first round is HMAC(password, salt followed by block number 1). mac.reset keeps the key,
    // so each later round is HMAC(password, previous round), XORed into the 32-byte result.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, haslo);
    mac.addData(sol + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray wynik = u;
    for (int k = 1; k < iteracje; ++k) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int i = 0; i < wynik.size(); ++i)
            wynik[i] = char(wynik[i] ^ u[i]);
    }
    return wynik;
}

// RFC 3454 C.1.2: spaces other than U+0020, mapped to a space.
bool SpacjaNieAscii(char32_t c)
{
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// RFC 3454 B.1: mapped to nothing.
bool MapowanyNaNic(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// What SASLprep prohibits: controls, private use, non-characters, surrogates
// and unassigned code points.
bool Zabroniony(char32_t c)
{
    // (c & 0xFFFE) == 0xFFFE catches the last two code points of every plane, e.g. 0x1FFFF.
    // Anything not caught here is checked against Qt's table of unassigned code points.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x06DD || c == 0x070F ||
        c == 0x180E || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
        (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFD) ||
        (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xD800 && c <= 0xDFFF) ||
        (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF))
        return true;
    return QChar::category(c) == QChar::Other_NotAssigned;
}

} // namespace

QByteArray PrzygotowaneHaslo(const QString &haslo)
{
    const QByteArray surowe = haslo.toUtf8();
    bool ascii = true;
    for (const char c : surowe)
        ascii = ascii && uchar(c) < 0x80;
    // An all-ASCII password skips preparation. One with ASCII controls would be refused and fall
    // back to the raw bytes anyway.
    if (ascii)
        return surowe;
    QString zmapowane;
    for (const char32_t c : haslo.toUcs4()) {
        if (MapowanyNaNic(c))
            continue;
        if (SpacjaNieAscii(c))
            zmapowane += QLatin1Char(' ');
        else
            zmapowane += QString::fromUcs4(&c, 1);
    }
    const QString znormalizowane = zmapowane.normalized(QString::NormalizationForm_KC);
    for (const char32_t c : znormalizowane.toUcs4())
        if (Zabroniony(c))
            return surowe;
    // A password that maps to nothing, such as a lone U+00AD, also stays raw.
    return znormalizowane.isEmpty() ? surowe : znormalizowane.toUtf8();
}

QString WeryfikatorScram(const QString &haslo, const QByteArray &sol, int iteracje)
{
    const QByteArray solone = Pbkdf2(PrzygotowaneHaslo(haslo), sol, iteracje);
    const QByteArray kluczKlienta = Hmac(solone, "Client Key");
    const QByteArray kluczZapisany = QCryptographicHash::hash(kluczKlienta, QCryptographicHash::Sha256);
    const QByteArray kluczSerwera = Hmac(solone, "Server Key");
    // The first arg fills %1, and the three-string arg fills %2 to %4.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iteracje)
        .arg(QString::fromLatin1(sol.toBase64()), QString::fromLatin1(kluczZapisany.toBase64()),
             QString::fromLatin1(kluczSerwera.toBase64()));
}

QString WeryfikatorScram(const QString &haslo)
{
    QByteArray sol(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(sol.data()), 4);
    return WeryfikatorScram(haslo, sol, kIteracje);
}
