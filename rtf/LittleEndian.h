#pragma once
// Appends integers to a byte string in the little-endian order of the
// Windows file formats the library writes.

#include <cstdint>
#include <string>

inline void putLe16(std::string &out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

inline void putLe32(std::string &out, uint32_t value)
{
    putLe16(out, uint16_t(value & 0xFFFF));
    putLe16(out, uint16_t(value >> 16));
}
