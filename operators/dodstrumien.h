#pragma once
// The typed-item buffer: a sequence of named values followed by one byte 0.
// Each item is its type (1 byte), L (int32, little-endian) = name length + 1 +
// value length, the name with a 0 byte, and the value. Names are compared
// without regard to letter case.

#include <cstdint>
#include <string>

enum TTypElementu : int {
    teInteger = 1, // 4 bytes
    teText = 2,    // characters and a 0 byte, read back as a text
    teBytes = 3,   // a given number of bytes
    teZText = 4,   // characters and a 0 byte, read back with the 0 byte
    teByte = 5     // 1 byte
};

// Appends an item. 0 with pozycja = bytes used including the end byte;
// -1 the existing items already run past the capacity (pozycja = bytes needed);
// -2 a type other than 1 to 5 (pozycja = offset of the end byte);
// -3 no room for the item (pozycja = bytes needed).
// The value is wartosc (liczbaBajtow bytes for type 3, 4 for type 1, 1 for
// type 5) or, for types 2 and 4, tekst.
int ZapiszElement(uint8_t *bufor, int pojemnosc, int typ, const std::string &nazwa,
                  const void *wartosc, const std::string &tekst, int liczbaBajtow, int &pozycja);

// Finds the item of that name. 0 found: a type 2 value goes to tekst (dlugosc
// without its 0 byte), any other is copied to cel (dlugosc bytes, so a type 4
// value keeps its 0 byte), pozycja = end of the item; -1 the walk runs past
// the capacity; -2 an item's type is 6 or more; -3 the item has another type;
// -4 no item of that name; -5 the value does not fit in pojemnoscCelu.
int CzytajElement(const uint8_t *bufor, int pojemnosc, int typ, const std::string &nazwa,
                  int &pozycja, int &dlugosc, std::string &tekst, void *cel, int pojemnoscCelu);
