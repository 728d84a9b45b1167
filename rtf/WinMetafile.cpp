/*
 * Records are appended to records_ in call order, each as a 32-bit size in 16-bit words, a 16-bit
 * function number and its parameters padded to whole words. AddRecord keeps the largest record
 * size, which Bytes writes into the header. Bytes puts the nine-word header in front and the
 * three-word end record behind, and counts both in the total size, so Bytes can be called at any
 * time without changing the records.
 */
#include "rtf/WinMetafile.h"

#include "rtf/LittleEndian.h"

namespace {

constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaStretchDib = 0x0F43;
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kMemoryMetafile = 1;
constexpr uint16_t kVersion3 = 0x0300;

} // namespace

void WinMetafile::AddRecord(uint16_t function, std::string parameters)
{
    if (parameters.size() % 2)
        parameters += '\0'; // records are whole 16-bit words
    // The size counts the 3 words of size and function too: 2 parameter bytes give 3+1 = 4 words.
    const uint32_t words = uint32_t(3 + parameters.size() / 2);
    putLe32(records_, words);
    putLe16(records_, function);
    records_ += parameters;
    if (words > maxRecordWords_)
        maxRecordWords_ = words;
}

void WinMetafile::SetMapMode(uint16_t mode)
{
    std::string parameters;
    putLe16(parameters, mode);
    AddRecord(kMetaSetMapMode, std::move(parameters));
}

// Coordinates of these records are stored y first.
void WinMetafile::SetWindowOrg(int16_t x, int16_t y)
{
    std::string parameters;
    putLe16(parameters, uint16_t(y));
    putLe16(parameters, uint16_t(x));
    AddRecord(kMetaSetWindowOrg, std::move(parameters));
}

void WinMetafile::SetWindowExt(int16_t width, int16_t height)
{
    std::string parameters;
    putLe16(parameters, uint16_t(height));
    putLe16(parameters, uint16_t(width));
    AddRecord(kMetaSetWindowExt, std::move(parameters));
}

void WinMetafile::StretchDib(int16_t x, int16_t y, int16_t width, int16_t height, int16_t sourceX,
                             int16_t sourceY, int16_t sourceWidth, int16_t sourceHeight,
                             const std::string &packedDib, uint32_t rasterOperation)
{
    std::string parameters;
    // The parameters lie in the reverse order of the arguments: raster operation, colour usage,
    // the source rectangle from height back to x, the destination rectangle the same way, then the
    // bitmap itself.
    putLe32(parameters, rasterOperation);
    putLe16(parameters, kRgbColors);
    putLe16(parameters, uint16_t(sourceHeight));
    putLe16(parameters, uint16_t(sourceWidth));
    putLe16(parameters, uint16_t(sourceY));
    putLe16(parameters, uint16_t(sourceX));
    putLe16(parameters, uint16_t(height));
    putLe16(parameters, uint16_t(width));
    putLe16(parameters, uint16_t(y));
    putLe16(parameters, uint16_t(x));
    parameters += packedDib;
    AddRecord(kMetaStretchDib, std::move(parameters));
}

std::string WinMetafile::Bytes() const
{
    std::string closing;
    putLe32(closing, 3);
    putLe16(closing, kMetaEof);
    // The end record is 3 words long, so the largest record is at least 3 even with no records
    // added.
    const uint32_t maxWords = maxRecordWords_ > 3 ? maxRecordWords_ : 3;
    // Every record is whole words and the end record is 6 bytes, so the division is exact: one
    // SetMapMode record (8 bytes) gives 9 + (8+6)/2 = 16 words.
    const uint32_t totalWords = uint32_t(kHeaderWords + (records_.size() + closing.size()) / 2);

    std::string out;
    out.reserve(size_t(totalWords) * 2);
    putLe16(out, kMemoryMetafile);
    putLe16(out, kHeaderWords);
    putLe16(out, kVersion3);
    putLe32(out, totalWords);
    putLe16(out, 0); // no objects
    putLe32(out, maxWords);
    putLe16(out, 0); // unused
    return out + records_ + closing;
}
