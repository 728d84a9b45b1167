// Pictures: the picture group's header and the Windows metafile inside it,
// whose only drawing is the bitmap stretched over its own size.

#include "RtfFixture.h"

#include <QColor>
#include <QImage>

using platform::ui::Icon;

namespace {

// One record that follows the 18-byte metafile header: its function word, and its parameter bytes
// without the 6-byte prefix that holds the size and the function.
struct MetafileRecord {
    uint16_t function;
    std::string parameters;
};

// The generated picture group, split into three parts by parsePicture.
struct Picture {
    std::string header;  // up to and including the blank after \picbppN
    std::string metafile;
    std::string trailer; // after the hex digits
};

// Reads bytes[at] and bytes[at + 1] as a little-endian word, so the caller must keep at + 1 inside
// bytes. For example, the bytes 0x20 0x01 give 0x0120.
uint16_t le16(const std::string &bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// The low word comes first, so the bytes 1E 14 0A 00 read as 0x000A141E.
uint32_t le32(const std::string &bytes, size_t at)
{
    return uint32_t(le16(bytes, at)) | uint32_t(le16(bytes, at + 2)) << 16;
}

// The header runs up to the first blank. The hex digits follow it, and the trailer is everything
// from the first non-hex character, usually the closing brace.
Picture parsePicture(const std::string &rtf)
{
    Picture picture;
    const size_t blank = rtf.find(' ');
    picture.header = rtf.substr(0, blank + 1);
    size_t end = blank + 1;
    while (end < rtf.size() && std::isxdigit(static_cast<unsigned char>(rtf[end])))
        ++end;
    const QByteArray hex = QByteArray::fromStdString(rtf.substr(blank + 1, end - blank - 1));
    // Turns each pair of hex digits into one metafile byte.
    picture.metafile = QByteArray::fromHex(hex).toStdString();
    picture.trailer = rtf.substr(end);
    return picture;
}

// Checks the header and walks the records up to the closing one.
std::vector<MetafileRecord> records(const std::string &wmf)
{
    std::vector<MetafileRecord> result;
    EXPECT_GE(wmf.size(), 18u);
    // With fewer than 18 bytes there is no header to read. Returning no records makes the callers'
    // count asserts fail, so no read runs past the end.
    if (wmf.size() < 18)
        return result;
    EXPECT_EQ(le16(wmf, 0), 1);      // in memory
    EXPECT_EQ(le16(wmf, 2), 9);      // header words
    EXPECT_EQ(le16(wmf, 4), 0x0300); // version
    // The header's size field counts 16-bit words, so twice its value must equal the byte length.
    EXPECT_EQ(size_t(le32(wmf, 6)) * 2, wmf.size());
    uint32_t largest = 0;
    size_t at = 18;
    // Each record begins with a 32-bit word count and a 16-bit function, so at least 6 bytes must
    // remain.
    while (at + 6 <= wmf.size()) {
        const uint32_t words = le32(wmf, at);
        largest = std::max(largest, words);
        const uint16_t function = le16(wmf, at + 4);
        // The parameters take words * 2 - 6 bytes. A 4-word map-mode record, for example, has 2
        // parameter bytes.
        result.push_back({function, wmf.substr(at + 6, words * 2 - 6)});
        at += words * 2;
        if (function == 0)
            break;
    }
    EXPECT_EQ(at, wmf.size());
    // The header field at offset 12 must equal the size in words of the largest record walked.
    EXPECT_EQ(le32(wmf, 12), largest);
    return result;
}

} // namespace

class PictureTest : public RtfFixture {
protected:
    // Saves the image in the given format, puts that one file under a picture bookmark, and
    // returns what was generated between the bookmark's marks.
    std::string pictureRtf(const QImage &image, const char *format = "PNG")
    {
        EXPECT_TRUE(image.save(path("obraz.img"), format));
        DocumentDescription d;
        d.addPictures("p_picture", {path("obraz.img")});
        return between(generate(d, "{\\rtf1 " + bookmark("p_picture") + "}"), "p_picture");
    }

    // The picture file is reported as not loaded, nothing is written for it,
    // and the document goes on.
    void expectLoadRefused(const QString &file)
    {
        // Counts the boxes shown so far, so that exactly one new box and its text are checked.
        const size_t boxesBefore = boxes_->shown().size();
        DocumentDescription d;
        d.addPictures("p_picture", {path(file)});
        d.addText("N", "dalej");
        const std::string out = generate(d, "{\\rtf1 " + bookmark("p_picture") + bookmark("N") + "}");
        EXPECT_EQ(between(out, "p_picture"), "");
        EXPECT_EQ(between(out, "N"), "dalej");
        ASSERT_EQ(boxes_->shown().size(), boxesBefore + 1);
        EXPECT_EQ(boxes_->shown().back().text, QString("Błąd ładowania pliku %1").arg(path(file)));
        EXPECT_EQ(boxes_->shown().back().icon, Icon::None);
    }
};

TEST_F(PictureTest, TrueColourBitmapStretchedOverItsSize)
{
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 0));
    for (int x = 0; x < 200; ++x)
        image.setPixelColor(x, 99, QColor(0, 0, 255)); // bottom row blue
    const Picture picture = parsePicture(pictureRtf(image, "BMP"));
    // The goal sizes are 15 twips per pixel: 200 * 15 = 3000 and 100 * 15 = 1500.
    EXPECT_EQ(picture.header,
              "{\\pict\\wmetafile8\\picw200\\pich100\\picwgoal3000\\pichgoal1500\\picbmp\\picbpp24 ");
    EXPECT_EQ(picture.trailer, "}\\par ");

    const std::vector<MetafileRecord> recs = records(picture.metafile);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0].function, 0x0103); // map mode
    EXPECT_EQ(le16(recs[0].parameters, 0), 8); // anisotropic
    EXPECT_EQ(recs[1].function, 0x020B);  // window origin 0, 0
    EXPECT_EQ(recs[2].function, 0x020C);  // window extent
    // The window extent is stored height first, then width: 100, then 200.
    EXPECT_EQ(le16(recs[2].parameters, 0), 100);
    EXPECT_EQ(le16(recs[2].parameters, 2), 200);
    EXPECT_EQ(recs[4].function, 0x0000);

    ASSERT_EQ(recs[3].function, 0x0F43); // the one drawing: stretched bitmap
    const std::string &p = recs[3].parameters;
    EXPECT_EQ(le32(p, 0), 0x00CC0020u); // copy
    EXPECT_EQ(le16(p, 4), 0);          // RGB colours
    // Both rectangles cover the whole 200 x 100 bitmap from 0, 0, so the bitmap is drawn at its
    // own size.
    const uint16_t expectedRect[] = {100, 200, 0, 0, 100, 200, 0, 0}; // source then destination, h w y x
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(le16(p, 6 + 2 * i), expectedRect[i]) << "field " << i;
    // The bitmap begins after 4 bytes of raster operation, 2 of colour use and 16 of rectangles:
    // 22 bytes.
    const std::string dib = p.substr(22);
    // The bitmap info header is 40 bytes long. Its positive height of 100 means the rows are
    // stored bottom-up.
    EXPECT_EQ(le32(dib, 0), 40u);
    EXPECT_EQ(le32(dib, 4), 200u);
    EXPECT_EQ(le32(dib, 8), 100u);
    EXPECT_EQ(le16(dib, 12), 1);
    EXPECT_EQ(le16(dib, 14), 24);
    EXPECT_EQ(le32(dib, 16), 0u);
    // One row is 200 * 3 = 600 bytes, already a multiple of 4, so the image takes 600 * 100 =
    // 60000 bytes.
    EXPECT_EQ(le32(dib, 20), 600u * 100u);
    EXPECT_EQ(le32(dib, 32), 0u); // no colour table
    ASSERT_EQ(dib.size(), 40u + 60000u);
    // Rows bottom-up, pixels blue, green, red.
    EXPECT_EQ(dib.substr(40, 3), std::string("\xFF\x00\x00", 3));
    // Stored row 99 is the image's top row, which is red: bytes 00 00 FF.
    EXPECT_EQ(dib.substr(40 + 600 * 99, 3), std::string("\x00\x00\xFF", 3));
}

TEST_F(PictureTest, PalettePictureKeepsAFullColourTable)
{
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(255, 255, 255)});
    image.fill(1);
    const Picture picture = parsePicture(pictureRtf(image));
    // Goal sizes: 3 * 15 = 45 and 2 * 15 = 30.
    EXPECT_NE(picture.header.find("\\picw3\\pich2\\picwgoal45\\pichgoal30\\picbmp\\picbpp8 "), std::string::npos)
        << picture.header;
    const std::vector<MetafileRecord> recs = records(picture.metafile);
    ASSERT_EQ(recs.size(), 5u);
    const std::string dib = recs[3].parameters.substr(22);
    EXPECT_EQ(le16(dib, 14), 8);
    // Each row is 3 one-byte pixels padded to 4 bytes, and there are two rows: 8 bytes.
    EXPECT_EQ(le32(dib, 20), 4u * 2u); // rows padded to 4 bytes
    // The table holds 256 entries even though the image defines only 3 colours.
    EXPECT_EQ(le32(dib, 32), 256u);
    // 40 bytes of header, 1024 bytes for 256 four-byte entries, and 8 bytes of pixels.
    EXPECT_EQ(dib.size(), 40u + 256u * 4u + 8u);
    EXPECT_EQ(le32(dib, 40 + 4), 0x000A141Eu); // entry 1: blue 30, green 20, red 10
    // The first pixel byte after the colour table is index 1, the colour the image was filled
    // with.
    EXPECT_EQ(dib[40 + 1024], '\x01');
}

TEST_F(PictureTest, TransparencyGivesThirtyTwoBits)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // Alpha 128 makes the image partly transparent.
    image.fill(qRgba(1, 2, 3, 128));
    const Picture picture = parsePicture(pictureRtf(image));
    EXPECT_NE(picture.header.find("\\picbpp32 "), std::string::npos) << picture.header;
}

TEST_F(PictureTest, SeveralPicturesOneAfterAnother)
{
    QImage image(2, 2, QImage::Format_RGB888);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path("a.png")));
    ASSERT_TRUE(image.save(path("b.png")));
    DocumentDescription d;
    d.addPictures("p_picture", {path("a.png"), path("brak.png"), path("b.png")});
    const std::string rtf = between(generate(d, "{\\rtf1 " + bookmark("p_picture") + "}"), "p_picture");
    // The last picture starts right after the first one's "}\par " trailer, 6 characters on. This
    // shows that exactly two pictures were written and that the missing file left nothing between
    // them.
    EXPECT_EQ(rtf.rfind("{\\pict"), rtf.find("}\\par {\\pict") + 6);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text, QString("Brak pliku obrazka o nazwie <%1>").arg(path("brak.png")));
    // A missing file is reported with an error icon, while a file that cannot be loaded gets
    // Icon::None.
    EXPECT_EQ(boxes_->shown()[0].icon, Icon::Error);
}

TEST_F(PictureTest, UndecodableFileIsReportedAndSkipped)
{
    writeFile("zly.png", "to nie jest obraz");
    expectLoadRefused("zly.png");
}

TEST_F(PictureTest, MissingPictureDataIsWrittenIntoTheDocument)
{
    DocumentDescription d;
    // The description has an entry for this bookmark, but its file list is empty. brak_picture has
    // no entry at all.
    d.addPictures("pusta_picture", {});
    const std::string out =
        generate(d, "{\\rtf1 " + bookmark("brak_picture") + bookmark("pusta_picture") + "}");
    EXPECT_EQ(unicodeText(between(out, "brak_picture")), "Brak danych graficznych o zasięgu.");
    EXPECT_EQ(unicodeText(between(out, "pusta_picture")),
              "Brak danych o plikach obrazków dla zakładki o nazwie <pusta_picture>.\\par pusta "
              "tablica z nazwami plików.");
}

// The metafile holds sizes in signed 16 bits: a larger picture cannot be
// drawn right and is refused like a file that cannot be loaded.
TEST_F(PictureTest, PictureBeyondMetafileCoordinatesIsRefused)
{
    // Each size exceeds the signed 16-bit maximum of 32767 by one, in the width and then in the
    // height.
    for (const QSize size : {QSize(32768, 1), QSize(1, 32768)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_Mono);
        image.fill(0);
        ASSERT_TRUE(image.save(path("duzy.png")));
        expectLoadRefused("duzy.png");
    }

    // 32767 is the largest width that is accepted.
    QImage widest(32767, 1, QImage::Format_Mono);
    widest.fill(0);
    EXPECT_NE(pictureRtf(widest).find("\\picw32767\\pich1\\"), std::string::npos);
}
