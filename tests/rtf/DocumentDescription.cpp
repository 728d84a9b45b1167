/*
 * Gathers the parts of an RTF generation job as the plain records of TRtfDataRec: file names,
 * content files, text bookmarks, tables, picture lists and hyperlinks. Each QString is turned into
 * Cp1250; fixed name fields get copies, while texts are kept in texts_ and pointed at. record()
 * gathers pointers into the description's own containers, so the record is used while the
 * description lives.
 */
#include "DocumentDescription.h"

#include "platform/text/Cp1250.h"

#include <QFileInfo>

#include <cstring>

// Zero-fills the 128 bytes, then copies at most 127, so the field always ends with a zero; a
// 200-byte name keeps its first 127 bytes.
void DocumentDescription::copyField(char (&field)[128], const QString &text)
{
    const QByteArray bytes = platform::text::toCp1250(text);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.constData(), std::min<size_t>(size_t(bytes.size()), sizeof field - 1));
}

TRtfFileNameRec DocumentDescription::fileName(const QString &dir, const QString &fileName)
{
    TRtfFileNameRec file{};
    copyField(file.Dir, dir);
    copyField(file.FileName, fileName);
    return file;
}

// Returns the C string of the kept Cp1250 copy, not of the caller's text.
const char *DocumentDescription::keep(const QString &text)
{
    texts_.push_back(platform::text::toCp1250Std(text));
    return texts_.back().c_str();
}

void DocumentDescription::setTemplate(const QString &dir, const QString &name)
{
    template_ = fileName(dir, name);
}

void DocumentDescription::setOutput(const QString &dir, const QString &name)
{
    output_ = fileName(dir, name);
}

void DocumentDescription::addContentFile(const QString &dir, const QString &name)
{
    contentFiles_.push_back(fileName(dir, name));
}

void DocumentDescription::addText(const QString &name, const QString &value)
{
    TRtfBookmarkRec bookmark{};
    bookmark.Value = keep(value);
    copyField(bookmark.Name, name);
    bookmarks_.push_back(bookmark);
}

// Unlike addText, neither the value nor the name is converted or kept: the caller's pointer is
// stored as given, and the name is copied byte for byte up to the field's size, its end left to
// the zeroed record.
void DocumentDescription::addRawText(const std::string &name, const char *value)
{
    TRtfBookmarkRec bookmark{};
    bookmark.Value = value;
    std::memcpy(bookmark.Name, name.data(), std::min(name.size(), sizeof bookmark.Name));
    bookmarks_.push_back(bookmark);
}

// Cells come as one flat list; CellCount is its length, set apart from columns and rows, e.g. 2
// columns by 3 rows with 6 cells. The record points at the stored copies of the pointer and width
// arrays, not at the locals.
void DocumentDescription::addTable(const QString &name, int columns, int rows,
                                   const std::vector<QString> &cells, const std::vector<int32_t> &widths)
{
    std::vector<TRtfCellValueRec> pointers;
    for (const QString &cell : cells)
        pointers.push_back(keep(cell));
    cells_.push_back(pointers);
    widths_.push_back(widths);
    TRtfTableRec table{};
    table.ColCount = columns;
    table.RowCount = rows;
    table.Cells = cells_.back().data();
    table.CellCount = int32_t(cells.size());
    table.ColWidths = widths_.back().data();
    table.ColWidthCount = int32_t(widths.size());
    copyField(table.BookmarkName, name);
    tables_.push_back(table);
}

// Each path is split into its directory and name, "/a/b/c.png" into "/a/b" and "c.png".
void DocumentDescription::addPictures(const QString &name, const std::vector<QString> &paths)
{
    std::vector<TRtfFileNameRec> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        files.push_back(fileName(info.path(), info.fileName()));
    }
    pictureFiles_.push_back(files);
    TRtfPictureTableRec pictures{};
    pictures.Files = pictureFiles_.back().data();
    pictures.FileCount = int32_t(files.size());
    copyField(pictures.BookmarkName, name);
    pictures_.push_back(pictures);
}

void DocumentDescription::addHyperlink(const QString &name, const QString &target, const QString &text)
{
    TRtfHiperlinkRec link{};
    link.Target = keep(target);
    link.Text = keep(text);
    copyField(link.BookmarkName, name);
    hyperlinks_.push_back(link);
}

// An empty list gives a null pointer with a count of 0.
TRtfDataRec DocumentDescription::record() const
{
    TRtfDataRec data{};
    data.Output = output_;
    data.Template = template_;
    data.ContentFiles = contentFiles_.empty() ? nullptr : contentFiles_.data();
    data.ContentFileCount = int32_t(contentFiles_.size());
    data.Bookmarks = bookmarks_.empty() ? nullptr : bookmarks_.data();
    data.BookmarkCount = int32_t(bookmarks_.size());
    data.PictureTables = pictures_.empty() ? nullptr : pictures_.data();
    data.PictureTableCount = int32_t(pictures_.size());
    data.Tables = tables_.empty() ? nullptr : tables_.data();
    data.TableCount = int32_t(tables_.size());
    data.Hiperlinks = hyperlinks_.empty() ? nullptr : hyperlinks_.data();
    data.HiperlinkCount = int32_t(hyperlinks_.size());
    return data;
}
