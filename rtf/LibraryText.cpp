/*
 * Converts between the library's Windows-1250 byte strings and Qt's Unicode. For a declared code
 * page it also builds the table the RTF writer needs: the Unicode character of each high byte and
 * a Windows-1250 byte to fall back on.
 */
#include "rtf/LibraryText.h"

#include "platform/text/Cp1250.h"

#include <QStringDecoder>

std::string LibraryText(const char *utf8)
{
    return platform::text::toCp1250Std(QString::fromUtf8(utf8));
}

QString RecordText(const std::string &cp1250)
{
    return platform::text::fromCp1250(QByteArray(cp1250.data(), qsizetype(cp1250.size())));
}

namespace {

QByteArray codecName(int codePage)
{
    // The code pages that Qt names differently are mapped by hand. Any other number is tried as
    // windows-N, and HighBytesOf then checks that Qt knows that name.
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "macintosh";
    // An empty name means no table, both here and for a page whose name Qt does not know.
    case 932: case 936: case 949: case 950: return QByteArray(); // two bytes a character
    default: return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

std::optional<HighByteTable> HighBytesOf(int codePage)
{
    const QByteArray name = codecName(codePage);
    if (name.isEmpty() || !QStringDecoder(name.constData()).isValid())
        return std::nullopt;
    HighByteTable table{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // A fresh decoder for each byte, so no state from the previous byte carries over.
        QStringDecoder decoder(name.constData());
        const char single = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&single, 1));
        if (decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter)
            continue;
        const QChar character = decoded[0];
        table.unicode[byte - 0x80] = character.unicode();
        // The encoder puts a substitute for what Windows-1250 lacks: only a
        // byte that decodes back to the character stands for it.
        const QByteArray encoded = platform::text::toCp1250(QString(character));
        const bool exact = encoded.size() == 1 && platform::text::fromCp1250(encoded) == QString(character);
        table.fallback[byte - 0x80] = exact ? static_cast<unsigned char>(encoded[0]) : static_cast<unsigned char>('?');
    }
    return table;
}
