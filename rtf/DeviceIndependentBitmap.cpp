/*
 * Builds a bitmap's colour table and zeroed pixel rows at construction and serializes them behind
 * a 40-byte header. Stride and ImageSize derive every size from width, height and depth, and Row
 * maps top-down indexes onto the bottom-up storage.
 */
#include "rtf/DeviceIndependentBitmap.h"

#include "rtf/LittleEndian.h"

DeviceIndependentBitmap::DeviceIndependentBitmap(int32_t width, int32_t height, uint16_t bitCount)
    : width_(width), height_(height), bitCount_(bitCount),
      colors_(bitCount <= 8 ? size_t(1) << bitCount : 0, 0u),
      bits_(ImageSize(), 0)
{
}

int DeviceIndependentBitmap::DepthClass(int planesTimesBits)
{
    if (planesTimesBits == 1)
        return 1;
    // Depths between the standard ones round up: 2 gives 4, 12 gives 16, and anything above 24
    // gives 32.
    for (int depth : {4, 8, 16, 24})
        if (depth >= planesTimesBits)
            return depth;
    return 32;
}

size_t DeviceIndependentBitmap::Stride() const
{
    const size_t bitsPerRow = size_t(width_) * size_t(DepthClass(Planes() * bitCount_));
    // Rows round up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, padded to 96, which is
    // 12 bytes.
    return ((bitsPerRow + 31) & ~size_t(31)) / 8;
}

uint32_t DeviceIndependentBitmap::ImageSize() const
{
    return uint32_t(Stride() * size_t(height_));
}

void DeviceIndependentBitmap::SetColor(size_t index, uint32_t rgb)
{
    // An index outside the table is ignored. The top byte is cleared because the fourth byte of
    // each table entry is reserved.
    if (index < colors_.size())
        colors_[index] = rgb & 0x00FFFFFFu;
}

uint8_t *DeviceIndependentBitmap::Row(int32_t topDownIndex)
{
    // Row 0 is stored last: with height 4, row 0 starts 3 strides into the pixels. The index must
    // lie within 0 and height minus 1.
    return bits_.data() + size_t(height_ - 1 - topDownIndex) * Stride();
}

std::string DeviceIndependentBitmap::Bytes() const
{
    std::string out;
    out.reserve(kHeaderSize + colors_.size() * 4 + bits_.size());
    // The fields follow the BITMAPINFOHEADER order, and the colour table and rows come straight
    // after them.
    putLe32(out, kHeaderSize);
    putLe32(out, uint32_t(width_));
    putLe32(out, uint32_t(height_)); // positive: rows bottom-up
    putLe16(out, Planes());
    putLe16(out, bitCount_);
    putLe32(out, 0); // no compression
    putLe32(out, ImageSize());
    putLe32(out, 0); // resolutions
    putLe32(out, 0);
    putLe32(out, uint32_t(colors_.size()));
    putLe32(out, 0); // all colours important
    for (uint32_t rgb : colors_)
        putLe32(out, rgb); // blue, green, red, reserved
    out.append(reinterpret_cast<const char *>(bits_.data()), bits_.size());
    return out;
}
