#include "platform/db/SortKey.h"

namespace platform::db {

namespace {

// The weight of a character at the first level: one byte for ASCII and the
// Polish letters, more for anything else (after every letter).
void appendWeight(std::string &key, char32_t c)
{
    const auto letter = [&](char base, int variant) {
        key += char(0x80 + 3 * (base - 'a') + variant);
    };
    if (c < 0x80) {
        if (c >= 'a' && c <= 'z')
            letter(char(c), 0);
        else if (c >= 'A' && c <= 'Z')
            letter(char(c - 'A' + 'a'), 0);
        else
            key += char(c);
        return;
    }
    switch (c) {
    case u'ą': case u'Ą': letter('a', 1); return;
    case u'ć': case u'Ć': letter('c', 1); return;
    case u'ę': case u'Ę': letter('e', 1); return;
    case u'ł': case u'Ł': letter('l', 1); return;
    case u'ń': case u'Ń': letter('n', 1); return;
    case u'ó': case u'Ó': letter('o', 1); return;
    case u'ś': case u'Ś': letter('s', 1); return;
    case u'ź': case u'Ź': letter('z', 1); return;
    case u'ż': case u'Ż': letter('z', 2); return;
    default:
        break;
    }
    // Other accented Latin letters sort with their base letter.
    if (c <= 0xFFFF) {
        const QString decomposed = QChar(char16_t(c)).decomposition();
        if (!decomposed.isEmpty() && decomposed[0].unicode() < 0x80 && decomposed[0].isLetter()) {
            appendWeight(key, decomposed[0].unicode());
            return;
        }
    }
    key += char(0xF0);
    key += char((c >> 16) & 0xFF);
    key += char((c >> 8) & 0xFF);
    key += char(c & 0xFF);
}

} // namespace

void appendSortKey(std::string &key, const char *utf8, int length)
{
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    int i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            appendWeight(key, b);
            ++i;
            continue;
        }
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t c = b & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < length; --extra, ++i)
            c = (c << 6) | (s[i] & 0x3F);
        appendWeight(key, c);
    }
    // Then the text itself, so that "Ala" and "ala" keep one order.
    key += '\0';
    key.append(utf8, size_t(length));
}

void appendSortKey(std::string &key, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendSortKey(key, utf8.constData(), int(utf8.size()));
}

} // namespace platform::db
