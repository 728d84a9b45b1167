#pragma once
// The row seal: a byte block with its length and checksum, enciphered with a
// keystream keyed by the checksum of a key text, permuted and armoured as
// hexadecimal text. The users table keeps each operator's values in such a
// sealed copy, keyed by the login, so that a row edited by hand is recognised.

#include <cstdint>
#include <string>

// The CRC register: CRC-32 (ISO-HDLC, reflected polynomial 0xEDB88320),
// started at 0xFFFFFFFF, without the final inversion.
uint32_t KrokCRC(uint32_t rejestr, uint8_t bajt);
uint32_t CRCBufora(const void *dane, size_t dlugosc, uint32_t rejestr = 0xFFFFFFFFu);

enum TTrybPieczeci { tpZapieczetuj, tpOtworz };

// The keystream pass over n bytes with the key K.
void StrumienKlucza(TTrybPieczeci tryb, uint8_t *bufor, int n, uint32_t klucz);
// The permutation pass over n bytes (n >= 2).
void Przestaw(TTrybPieczeci tryb, uint8_t *bufor, int n);

// Seals dlugosc bytes of zrodlo into a payload of m bytes (m >= dlugosc): the
// payload, the length as 16 bits, a 32-bit checksum; 2 (m + 6) hexadecimal
// characters in wynik. 1 on success, 0 when the lengths do not fit.
int Zapieczetuj(const void *zrodlo, int dlugosc, int m, std::string &wynik, const std::string &klucz);

// Opens a sealed text with the key. 1 and the bytes in wynik; -5 the text is
// too short; -3 the checksum does not match (a changed text or another key);
// -4 the length field points beyond the payload.
int Odpieczetuj(const std::string &zapieczetowany, const std::string &klucz, std::string &wynik);
