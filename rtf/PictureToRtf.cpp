/*
 * Turns a raster picture file into an RTF picture group. Qt decodes the image, which is copied
 * into a device-independent bitmap whose depth follows the pixel format. The bitmap goes into a
 * Windows metafile that stretches it over its own pixel size, written as hexadecimal. The goal
 * size assumes 96 pixels per inch, converted to twips.
 */
#include "rtf/PictureToRtf.h"

#include "rtf/DeviceIndependentBitmap.h"
#include "rtf/LibraryMessage.h"
#include "rtf/WinMetafile.h"

#include <QImage>
#include <QImageReader>

#include <cstring>

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kScreenDpi = 96;
// The metafile records give sizes and coordinates in signed 16 bits.
constexpr int kMaxMetafileCoordinate = 32767;

// An invalid size (a reader that cannot tell before decoding) passes.
bool fitsMetafile(const QSize &size)
{
    return size.width() <= kMaxMetafileCoordinate && size.height() <= kMaxMetafileCoordinate;
}

void copyIndexedRows(const QImage &image, DeviceIndependentBitmap &dib)
{
    // QImage rows are padded to 32 bits just as bitmap rows are. Taking the shorter of the two
    // lengths keeps the copy within both rows.
    const size_t length = std::min(dib.Stride(), size_t(image.bytesPerLine()));
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(dib.Row(row), image.constScanLine(row), length);
}

DeviceIndependentBitmap indexedBitmap(const QImage &image, uint16_t bitCount)
{
    DeviceIndependentBitmap dib(image.width(), image.height(), bitCount);
    const QList<QRgb> colors = image.colorTable();
    // A palette shorter than the table leaves the remaining entries black. SetColor masks off the
    // alpha in each QRgb's top byte.
    for (qsizetype i = 0; i < colors.size(); ++i)
        dib.SetColor(size_t(i), colors[i]);
    copyIndexedRows(image, dib);
    return dib;
}

DeviceIndependentBitmap grayscaleBitmap(const QImage &image)
{
    DeviceIndependentBitmap dib(image.width(), image.height(), 8);
    // The grey ramp makes each grey level its own palette index, so the pixel bytes are copied
    // unchanged.
    for (uint32_t level = 0; level < 256; ++level)
        dib.SetColor(level, (level << 16) | (level << 8) | level);
    copyIndexedRows(image, dib);
    return dib;
}

// Pixels as blue, green, red (and alpha), the byte order of a bitmap.
DeviceIndependentBitmap trueColorBitmap(const QImage &source, bool alpha)
{
    // Converting to a 32-bit format first gives one QRgb per pixel, whatever the source format.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    DeviceIndependentBitmap dib(image.width(), image.height(), alpha ? 32 : 24);
    for (int row = 0; row < image.height(); ++row) {
        const QRgb *pixel = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        uint8_t *out = dib.Row(row);
        // Each pixel takes 3 bytes, or 4 with alpha. The padding bytes at the end of a row stay
        // zero from construction.
        for (int column = 0; column < image.width(); ++column, ++pixel) {
            *out++ = uint8_t(qBlue(*pixel));
            *out++ = uint8_t(qGreen(*pixel));
            *out++ = uint8_t(qRed(*pixel));
            if (alpha)
                *out++ = uint8_t(qAlpha(*pixel));
        }
    }
    return dib;
}

// The depth a picture keeps: palette pictures keep their palette, others are
// 24-bit colour, or 32-bit when they carry transparency.
DeviceIndependentBitmap bitmapOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
        return indexedBitmap(image, 1);
    case QImage::Format_MonoLSB:
        // The bitmap keeps the leftmost pixel in the high bit, as Format_Mono does, so LSB-first
        // images are converted first.
        return indexedBitmap(image.convertToFormat(QImage::Format_Mono), 1);
    case QImage::Format_Indexed8:
        return indexedBitmap(image, 8);
    case QImage::Format_Grayscale8:
        return grayscaleBitmap(image);
    default:
        // Every other format goes to 24 bits, or to 32 when the image has an alpha channel.
        return trueColorBitmap(image, image.hasAlphaChannel());
    }
}

std::string metafileOf(const DeviceIndependentBitmap &dib)
{
    // The 16-bit casts hold because PictureToRtf rejects any side above 32767.
    const int16_t width = int16_t(dib.Width());
    const int16_t height = int16_t(dib.Height());
    WinMetafile metafile;
    // Anisotropic mapping with a window the size of the bitmap lets a reader scale the picture to
    // the goal size in each direction on its own.
    metafile.SetMapMode(WinMetafile::kAnisotropic);
    metafile.SetWindowOrg(0, 0);
    metafile.SetWindowExt(width, height);
    // Destination and source are the same rectangle, so the bitmap is drawn at one pixel per
    // logical unit.
    metafile.StretchDib(0, 0, width, height, 0, 0, width, height, dib.Bytes());
    return metafile.Bytes();
}

std::string hexOf(const std::string &bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // Two upper-case digits a byte, high nibble first: 0x3C gives "3C".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

} // namespace

std::string PictureToRtf(const QString &path)
{
    QImageReader reader(path);
    // The size is checked before decoding, so an oversize picture is never decoded. The decoded
    // size is checked again for readers that announce no size.
    const QSize announced = reader.size();
    const QImage image = fitsMetafile(announced) ? reader.read() : QImage();
    if (image.isNull() || !fitsMetafile(image.size())) {
        // The empty return tells the caller that no picture was written.
        ShowLibraryMessage(QStringLiteral("Błąd ładowania pliku %1").arg(path), platform::ui::Icon::None);
        return std::string();
    }
    const DeviceIndependentBitmap dib = bitmapOf(image);
    const int width = dib.Width();
    const int height = dib.Height();
    // A 300-pixel-wide picture gets \picwgoal 4500, which is 300 × 1440 / 96. The depth goes out
    // as \picbpp, and \par ends the group's paragraph.
    return "{\\pict\\wmetafile8\\picw" + std::to_string(width) + "\\pich" + std::to_string(height)
           + "\\picwgoal" + std::to_string(width * kTwipsPerInch / kScreenDpi) + "\\pichgoal"
           + std::to_string(height * kTwipsPerInch / kScreenDpi) + "\\picbmp\\picbpp"
           + std::to_string(dib.BitCount()) + " " + hexOf(metafileOf(dib)) + "}\\par ";
}
