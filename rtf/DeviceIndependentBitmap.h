#pragma once
// A device-independent bitmap as a metafile carries it: a 40-byte information
// header, a colour table for depths of 8 bits or fewer, and the pixel rows
// bottom-up, each padded to 32 bits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DeviceIndependentBitmap {
public:
    static constexpr uint32_t kHeaderSize = 40;

    // bitCount is 1, 4, 8, 16, 24 or 32; the colour table gets 2^bitCount
    // black entries when bitCount is 8 or fewer.
    DeviceIndependentBitmap(int32_t width, int32_t height, uint16_t bitCount);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint16_t Planes() const { return 1; }
    uint16_t BitCount() const { return bitCount_; }

    // Bytes of one padded row, and of all rows.
    size_t Stride() const;
    uint32_t ImageSize() const;

    // Entries as 0x00RRGGBB.
    size_t ColorCount() const { return colors_.size(); }
    void SetColor(size_t index, uint32_t rgb);

    // Row 0 is the top row of the picture.
    uint8_t *Row(int32_t topDownIndex);

    // Header, colour table and rows, little-endian.
    std::string Bytes() const;

    // The smallest standard depth that holds planes x bits per pixel.
    static int DepthClass(int planesTimesBits);

private:
    int32_t width_;
    int32_t height_;
    uint16_t bitCount_;
    std::vector<uint32_t> colors_;
    std::vector<uint8_t> bits_;
};
