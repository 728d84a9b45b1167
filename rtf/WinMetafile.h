#pragma once
// A Windows metafile (the 16-bit format that RTF's \wmetafile carries) built
// record by record in memory.

#include <cstdint>
#include <string>

class WinMetafile {
public:
    static constexpr uint16_t kAnisotropic = 8;
    static constexpr uint32_t kSourceCopy = 0x00CC0020;
    static constexpr uint16_t kRgbColors = 0;

    void SetMapMode(uint16_t mode);
    void SetWindowOrg(int16_t x, int16_t y);
    void SetWindowExt(int16_t width, int16_t height);
    // Draws a packed bitmap (header, colours, rows) stretched from the source
    // rectangle onto the destination rectangle.
    void StretchDib(int16_t x, int16_t y, int16_t width, int16_t height, int16_t sourceX,
                    int16_t sourceY, int16_t sourceWidth, int16_t sourceHeight,
                    const std::string &packedDib, uint32_t rasterOperation = kSourceCopy);

    // The header, the records and the closing record.
    std::string Bytes() const;

private:
    void AddRecord(uint16_t function, std::string parameters);

    std::string records_;
    uint32_t maxRecordWords_ = 0;
};
