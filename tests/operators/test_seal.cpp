// The row seal: the checksum register, the sealed block and the typed items,
// and one frozen vector that pins the whole format (a copy sealed by another
// build must still open).

#include "operators/Pieczec.h"
#include "operators/Uzytkownicy.h"
#include "operators/dodstrumien.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

// The frozen vector below was computed from this exact row, so any change here must be matched by
// a new vector.
TWierszUzytkownika WierszJana()
{
    TWierszUzytkownika w;
    w.kod = 7;
    std::strcpy(w.login, "jan");
    std::strcpy(w.password, "Tajne!1");
    std::strcpy(w.imie, "Jan");
    std::strcpy(w.nazwisko, "Kowalski-\xA3\xF3\x64\x9F"); // "Łódź" in Windows-1250
    w.uid = 16385;
    w.uprawnienia_apl = 0x11;
    w.uprawnienia_db = 0x2040001;
    w.isadmin = 0;
    w.isactive = 1;
    return w;
}

TEST(CrcRegister, IsTheComplementOfStandardCrc32)
{
    // CRCBufora returns the register without the final inversion. Standard CRC-32 of "123456789"
    // is 0xCBF43926, so the expected value is its complement, 0x340BC6D9. Empty input leaves the
    // starting register 0xFFFFFFFF.
    EXPECT_EQ(CRCBufora("123456789", 9), ~0xCBF43926u);
    EXPECT_EQ(CRCBufora("", 0), 0xFFFFFFFFu);
}

TEST(Seal, OpensWithItsKeyOnly)
{
    // The three inputs are a short text, 300 bytes (past any single-byte length), and bytes
    // including zero and values above 0x7F.
    for (const std::string &bytes : {std::string("abcd"), std::string(300, '\x7F'), std::string("\0\x01\xFF\x80xyz", 7)}) {
        std::string sealed, opened;
        ASSERT_EQ(Zapieczetuj(bytes.data(), int(bytes.size()), int(bytes.size()), sealed, "jan"), 1);
        // The sealed text is upper-case hex, two digits per byte, over the input plus six bytes:
        // "abcd" gives 2 * (4 + 6) = 20 digits.
        EXPECT_EQ(sealed.size(), 2 * (bytes.size() + 6));
        EXPECT_EQ(sealed.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        ASSERT_EQ(Odpieczetuj(sealed, "jan", opened), 1);
        EXPECT_EQ(opened, bytes);
        // The key is compared with case: "Jan" fails as a different key would, with -3.
        EXPECT_EQ(Odpieczetuj(sealed, "Jan", opened), -3);
        EXPECT_EQ(Odpieczetuj(sealed, "ewa", opened), -3);
    }
}

TEST(Seal, AnyChangedDigitFailsTheChecksum)
{
    std::string sealed, opened;
    ASSERT_EQ(Zapieczetuj("operator", 8, 8, sealed, "jan"), 1);
    for (size_t k = 0; k < sealed.size(); ++k) {
        std::string changed = sealed;
        // Every position is flipped between '0' and '1', so each digit of the text, whatever part
        // of the block it encodes, must fail with -3.
        changed[k] = changed[k] == '0' ? '1' : '0';
        EXPECT_EQ(Odpieczetuj(changed, "jan", opened), -3) << "digit " << k;
    }
}

TEST(Seal, TooShortTextIsRefused)
{
    std::string opened;
    EXPECT_EQ(Odpieczetuj("", "jan", opened), -5);
    // Both the empty text and 18 zero digits are refused with -5 before any checksum is tried.
    EXPECT_EQ(Odpieczetuj(std::string(18, '0'), "jan", opened), -5);
}

// WierszJana() sealed, computed once (and checked against a separate
// reimplementation of the format); frozen so that the items, checksum,
// keystream, swap table and armour can never drift.
const char *const kZamrozonaPieczec =
    "07F03F07E97D1C00B12444604B3724D78CA9C69FE02D34D49DB066E99BAC4622AFEA5742E05F9EE7"
    "2695163D2D1A03E533B84091B2D6339C65DA77D3B8D3240FAA6F95620420D034CC373EAE3F5AEA4D"
    "4D917119DD65C4FF38C94DFE4ED6375F9BEA4C2D46C80FF713F46A3B68F7EADFFC2CE9F7C09CD317"
    "674E6B8B5E0A2194DA39FEBAB19BF132A3E55004F6151B807187CECAF9C9DBFFB7D15CA70770C6E0"
    "6A77935FBF8430B9AAB5F1FD483F6AAA9254FA94F44937";

TEST(RowSeal, FrozenVectorOpensToTheRow)
{
    const TWierszUzytkownika jan = WierszJana();
    // ObszarPieczeci is a shared global area. ZapieczetujWiersz returns 0 on success, unlike
    // Zapieczetuj, which returns 1.
    ASSERT_EQ(ZapieczetujWiersz(jan, ObszarPieczeci), 0);
    EXPECT_STREQ(ObszarPieczeci.Tekst, kZamrozonaPieczec);

    // Only the login, which is the key, and the id are set; every other field checked below must
    // come from the seal.
    TWierszUzytkownika w;
    std::strcpy(w.login, "jan");
    w.uid = jan.uid;
    // The area is cleared before the frozen text is copied in, so nothing left over from sealing
    // can satisfy the read.
    std::memset(&ObszarPieczeci, 0, sizeof ObszarPieczeci);
    std::strcpy(ObszarPieczeci.Tekst, kZamrozonaPieczec);
    ASSERT_EQ(OtworzPieczec(w, ObszarPieczeci), 0);
    EXPECT_STREQ(w.password, jan.password);
    EXPECT_STREQ(w.imie, jan.imie);
    EXPECT_STREQ(w.nazwisko, jan.nazwisko);
    EXPECT_EQ(w.uprawnienia_apl, jan.uprawnienia_apl);
    EXPECT_EQ(w.uprawnienia_db, jan.uprawnienia_db);
    EXPECT_EQ(w.isadmin, 0);
    EXPECT_EQ(w.isactive, 1);
}

TEST(RowSeal, OpeningFailuresCarryTheirNumbers)
{
    ASSERT_EQ(ZapieczetujWiersz(WierszJana(), ObszarPieczeci), 0);
    const TObszarPieczeci zapieczetowany = ObszarPieczeci;

    TWierszUzytkownika w = WierszJana();
    std::strcpy(w.login, "ewa"); // the key is the login
    // A wrong key and a changed digit give the same result, 97, so the two cannot be told apart by
    // the number.
    EXPECT_EQ(OtworzPieczec(w, ObszarPieczeci), 97);

    w = WierszJana();
    ObszarPieczeci = zapieczetowany;
    ObszarPieczeci.Tekst[10] = ObszarPieczeci.Tekst[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(OtworzPieczec(w, ObszarPieczeci), 97);

    std::memset(&ObszarPieczeci, 0, sizeof ObszarPieczeci);
    // An all-zero area, with no text, gives 95.
    EXPECT_EQ(OtworzPieczec(w, ObszarPieczeci), 95);

    // The sealed id must belong to the row's id.
    ObszarPieczeci = zapieczetowany;
    w.uid = 16386;
    EXPECT_EQ(OtworzPieczec(w, ObszarPieczeci), 98);
}

TEST(TypedItems, WriterAndReaderAgreeAndReportMisuse)
{
    uint8_t buf[64] = {};
    int pos = 0;
    const uint8_t uid[2] = {0x01, 0x40};
    // ZapiszElement advances pos past the written item; for this login it reaches 16.
    ASSERT_EQ(ZapiszElement(buf, sizeof buf, teZText, "login", nullptr, "jan", 0, pos), 0);
    EXPECT_EQ(pos, 5 + 6 + 4 + 1);
    ASSERT_EQ(ZapiszElement(buf, sizeof buf, teBytes, "uid", uid, {}, 2, pos), 0);
    // An unknown type 6 is refused with -2, and pos stays where the previous item left it.
    EXPECT_EQ(ZapiszElement(buf, sizeof buf, 6, "x", nullptr, {}, 0, pos), -2);
    EXPECT_EQ(pos, 15 + 11); // the offset of the end byte
    // The 26 bytes used leave 38 of the 64-byte buffer, too few for a 40-character surname, so the
    // writer returns -3.
    EXPECT_EQ(ZapiszElement(buf, sizeof buf, teZText, "nazwisko", nullptr, std::string(40, 'k'), 0, pos), -3);

    int end = 0, len = 0;
    std::string text;
    char login[8] = {};
    uint8_t got[2] = {};
    // Names are looked up regardless of case, so "LOGIN" finds the item written as "login".
    EXPECT_EQ(CzytajElement(buf, sizeof buf, teZText, "LOGIN", end, len, text, login, sizeof login), 0);
    EXPECT_STREQ(login, "jan");
    EXPECT_EQ(len, 4); // with its 0 byte
    EXPECT_EQ(CzytajElement(buf, sizeof buf, teBytes, "uid", end, len, text, got, sizeof got), 0);
    EXPECT_EQ(std::memcmp(got, uid, 2), 0);
    // A name that exists but with another type gives -3, and an absent name gives -4.
    EXPECT_EQ(CzytajElement(buf, sizeof buf, teZText, "uid", end, len, text, login, sizeof login), -3);
    EXPECT_EQ(CzytajElement(buf, sizeof buf, teZText, "haslo", end, len, text, login, sizeof login), -4);
    // A 2-byte destination for the 4-byte value gives -5.
    EXPECT_EQ(CzytajElement(buf, sizeof buf, teZText, "login", end, len, text, login, 2), -5);
    // Reading with a buffer length of 10 cuts off the uid item, and the reader returns -1.
    EXPECT_EQ(CzytajElement(buf, 10, teBytes, "uid", end, len, text, got, sizeof got), -1);
}

} // namespace
