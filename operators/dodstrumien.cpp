/*
 * Writes and reads the typed-item buffer that the header describes. ZapiszElement walks the chain
 * from offset 0 to its end byte, then writes the new item there, followed by a fresh end byte.
 * CzytajElement walks the same chain from offset 0 until it finds a name. Items are only ever
 * appended, never replaced or removed. A buffer must therefore start either zeroed or holding a
 * valid chain that ends in a 0 byte. Lengths are stored little-endian whatever the host's byte
 * order.
 */
#include "operators/dodstrumien.h"

#include <cstring>
#include <strings.h>

namespace {

// Assembles the length byte by byte, so the stored order is little-endian on any host.
uint32_t CzytajLE32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ZapiszLE32(uint8_t *p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(v >> (8 * k));
}

// Offset of the end byte, or -1 with the bytes needed when the items run
// past the capacity.
int KoniecElementow(const uint8_t *bufor, int pojemnosc, int &potrzeba)
{
    int64_t pos = 0;
    // Each item takes 5 header bytes plus its L; a type byte 0 ends the chain.
    while (pos < pojemnosc && bufor[pos] != 0) {
        // Example: with capacity 10, a header starting at 8 would need bytes up to 13, so potrzeba
        // becomes 13.
        if (pos + 5 > pojemnosc) {
            potrzeba = int(pos + 5);
            return -1;
        }
        // The sum is taken in int64_t, so a large L from a broken buffer cannot overflow the
        // position.
        pos += 5 + int64_t(CzytajLE32(bufor + pos + 1));
    }
    if (pos >= pojemnosc) {
        // The chain ran to or past the capacity without an end byte; one more byte is needed for
        // it, and the count is clamped to fit an int.
        potrzeba = pos > INT32_MAX ? INT32_MAX : int(pos + 1);
        return -1;
    }
    return int(pos);
}

} // namespace

int ZapiszElement(uint8_t *bufor, int pojemnosc, int typ, const std::string &nazwa,
                  const void *wartosc, const std::string &tekst, int liczbaBajtow, int &pozycja)
{
    int potrzeba = 0;
    const int koniec = KoniecElementow(bufor, pojemnosc, potrzeba);
    if (koniec < 0) {
        pozycja = potrzeba;
        return -1;
    }
    std::string wart;
    switch (typ) {
    case teInteger:
        wart.assign(static_cast<const char *>(wartosc), 4);
        break;
    case teText:
    case teZText:
        // The text is cut at its first 0 byte and given one 0 byte, so types 2 and 4 store
        // identical bytes; they differ only on reading.
        wart.assign(tekst.c_str(), std::strlen(tekst.c_str()));
        wart.push_back('\0');
        break;
    case teBytes:
        // A negative byte count stores an empty value.
        wart.assign(static_cast<const char *>(wartosc), size_t(liczbaBajtow < 0 ? 0 : liczbaBajtow));
        break;
    case teByte:
        wart.assign(static_cast<const char *>(wartosc), 1);
        break;
    default:
        pozycja = koniec;
        return -2;
    }
    // The name is cut at its first 0 byte, matching the reader, which measures names with strnlen.
    const std::string nazwaZ(nazwa.c_str());
    const int64_t L = int64_t(nazwaZ.size()) + 1 + int64_t(wart.size());
    // Example: end byte at 0, name "ab", an integer: L = 2 + 1 + 4 = 7, and razem = 0 + 5 + 7 + 1
    // = 13 bytes in use.
    const int64_t razem = int64_t(koniec) + 5 + L + 1;
    if (razem > pojemnosc) {
        pozycja = int(razem);
        return -3;
    }
    uint8_t *p = bufor + koniec;
    p[0] = uint8_t(typ);
    ZapiszLE32(p + 1, uint32_t(L));
    std::memcpy(p + 5, nazwaZ.c_str(), nazwaZ.size() + 1);
    std::memcpy(p + 5 + nazwaZ.size() + 1, wart.data(), wart.size());
    // The new end byte keeps the chain terminated for the next walk.
    bufor[razem - 1] = 0;
    pozycja = int(razem);
    return 0;
}

int CzytajElement(const uint8_t *bufor, int pojemnosc, int typ, const std::string &nazwa,
                  int &pozycja, int &dlugosc, std::string &tekst, void *cel, int pojemnoscCelu)
{
    // Every search starts at offset 0, so when a name was appended twice, the first item wins.
    int64_t pos = 0;
    for (;;) {
        if (pos >= pojemnosc)
            return -1;
        const int t = bufor[pos];
        if (t == 0)
            return -4;
        // An unknown type stops the walk even when the item's name is not the one sought.
        if (t >= 6)
            return -2;
        if (pos + 5 > pojemnosc)
            return -1;
        const int64_t L = CzytajLE32(bufor + pos + 1);
        const int64_t koniec = pos + 5 + L;
        if (koniec > pojemnosc)
            return -1;
        const char *nazwaElementu = reinterpret_cast<const char *>(bufor + pos + 5);
        const size_t dlugoscNazwy = strnlen(nazwaElementu, size_t(L));
        // The name's 0 byte must lie within L, or the value offset below would be wrong.
        if (int64_t(dlugoscNazwy) >= L)
            return -1; // no room for the name's 0 byte: a broken item
        if (dlugoscNazwy == nazwa.size() &&
            strncasecmp(nazwaElementu, nazwa.c_str(), dlugoscNazwy) == 0) {
            if (t != typ)
                return -3;
            const uint8_t *w = bufor + pos + 5 + dlugoscNazwy + 1;
            const int64_t n = L - int64_t(dlugoscNazwy) - 1;
            // Only type 2 goes to tekst, cut at its first 0 byte or at n; cel and pojemnoscCelu
            // are not used for it.
            if (t == teText) {
                const size_t z = strnlen(reinterpret_cast<const char *>(w), size_t(n));
                tekst.assign(reinterpret_cast<const char *>(w), z);
                dlugosc = int(z);
            } else {
                // Other types, type 4 with its 0 byte included, need the whole value to fit in
                // cel.
                if (n > pojemnoscCelu)
                    return -5;
                std::memcpy(cel, w, size_t(n));
                dlugosc = int(n);
            }
            pozycja = int(koniec);
            return 0;
        }
        pos = koniec;
    }
}
