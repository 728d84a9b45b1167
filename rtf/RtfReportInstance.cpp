/*
 * Copies a caller's TRtfDataRec into the report's maps and lists. LoadDescription first checks
 * every count and array pointer the copy will read. On a fault it shows an error and returns false
 * before anything is copied. Otherwise the Load steps turn fixed 128-byte name fields and C string
 * pointers into std::string, and file records into full paths. A later entry with the same
 * bookmark name replaces an earlier one in its map.
 */
#include "rtf/RtfReportInstance.h"

#include "rtf/LibraryMessage.h"
#include "rtf/LibraryText.h"

#include <QFile>

#include <cstring>

namespace {

template <class T>
bool validArray(const T *elements, int32_t count)
{
    // A count of 0 passes even with a null array; a count of 3 with a null array fails, and so
    // does any negative count.
    return count >= 0 && (count == 0 || elements != nullptr);
}

// Negative counts become 0, so the loops read nothing.
size_t countOf(int32_t count) { return count > 0 ? size_t(count) : 0; }

} // namespace

CRtfReportInstance::CRtfReportInstance(void *parentWindow, const TRtfDataRec *description)
    : ParentWindow(parentWindow), Description(description)
{
}

// A name field is read up to its NUL, and never past its 128 bytes.
std::string CRtfReportInstance::FieldText(const char (&field)[128])
{
    // strnlen stops at the first NUL or after 128 bytes, so a field filled to its end without a
    // NUL yields all 128 bytes.
    return std::string(field, strnlen(field, sizeof field));
}

std::string CRtfReportInstance::PointerText(const char *text)
{
    // A null pointer gives an empty string rather than being read.
    return text ? std::string(text) : std::string();
}

// "dir\name" with one trailing separator of dir dropped (unless it is the
// only character), in the file system's encoding with "/" as separator.
std::string CRtfReportInstance::FullPath(const TRtfFileNameRec &file)
{
    std::string dir = FieldText(file.Dir);
    // For example, Dir "C:\docs\" and FileName "a.rtf" give "C:\docs\a.rtf", then "C:/docs/a.rtf".
    // A Dir of just "\" is kept, giving "//a.rtf", and an empty Dir gives "/a.rtf".
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    QString path = RecordText(dir + "\\" + FieldText(file.FileName));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFile::encodeName(path).toStdString();
}

// A negative count or a missing array with elements would have the library
// read memory that is not there.
QString CRtfReportInstance::DescriptionFault() const
{
    const TRtfDataRec &d = *Description;
    if (!validArray(d.ContentFiles, d.ContentFileCount) || !validArray(d.Bookmarks, d.BookmarkCount)
        || !validArray(d.PictureTables, d.PictureTableCount) || !validArray(d.Tables, d.TableCount)
        || !validArray(d.Hiperlinks, d.HiperlinkCount))
        return QStringLiteral("błędna liczba lub brak tablicy elementów");
    // The per-table arrays are checked only after the outer arrays passed, since this loop indexes
    // d.Tables.
    for (size_t i = 0; i < countOf(d.TableCount); ++i) {
        const TRtfTableRec &table = d.Tables[i];
        if (!validArray(table.Cells, table.CellCount) || !validArray(table.ColWidths, table.ColWidthCount))
            return QStringLiteral("tabela <%1> bez komórek lub szerokości kolumn")
                .arg(RecordText(FieldText(table.BookmarkName)));
    }
    for (size_t i = 0; i < countOf(d.PictureTableCount); ++i) {
        const TRtfPictureTableRec &pictures = d.PictureTables[i];
        if (!validArray(pictures.Files, pictures.FileCount))
            return QStringLiteral("zakładka <%1> bez tablicy plików obrazków")
                .arg(RecordText(FieldText(pictures.BookmarkName)));
    }
    return QString();
}

bool CRtfReportInstance::LoadDescription()
{
    // Validation runs before any Load step, so a rejected record leaves the maps and paths empty.
    const QString fault = DescriptionFault();
    if (!fault.isEmpty()) {
        ShowLibraryMessage(QStringLiteral("Niepoprawny opis dokumentu: %1.").arg(fault),
                           platform::ui::Icon::Error);
        return false;
    }
    LoadPaths();
    LoadContentFiles();
    LoadBookmarks();
    LoadTables();
    LoadPictures();
    LoadHyperlinks();
    return true;
}

void CRtfReportInstance::LoadPaths()
{
    TemplatePath = FullPath(Description->Template);
    OutputPath = FullPath(Description->Output);
}

void CRtfReportInstance::LoadContentFiles()
{
    for (size_t i = 0; i < countOf(Description->ContentFileCount); ++i)
        ContentFiles.push_back(FullPath(Description->ContentFiles[i]));
}

void CRtfReportInstance::LoadBookmarks()
{
    for (size_t i = 0; i < countOf(Description->BookmarkCount); ++i) {
        const TRtfBookmarkRec &bookmark = Description->Bookmarks[i];
        // With duplicate bookmark names, the last value wins.
        Texts[FieldText(bookmark.Name)] = PointerText(bookmark.Value);
    }
}

void CRtfReportInstance::LoadTables()
{
    for (size_t i = 0; i < countOf(Description->TableCount); ++i) {
        const TRtfTableRec &source = Description->Tables[i];
        CTableData table;
        // ColCount and RowCount are copied as given; nothing here compares them with CellCount or
        // ColWidthCount.
        table.ColCount = source.ColCount;
        table.RowCount = source.RowCount;
        for (size_t w = 0; w < countOf(source.ColWidthCount); ++w)
            table.ColWidths.push_back(source.ColWidths[w]);
        for (size_t c = 0; c < countOf(source.CellCount); ++c)
            table.Cells.push_back(PointerText(source.Cells[c]));
        Tables[FieldText(source.BookmarkName)] = std::move(table);
    }
}

void CRtfReportInstance::LoadPictures()
{
    for (size_t i = 0; i < countOf(Description->PictureTableCount); ++i) {
        const TRtfPictureTableRec &source = Description->PictureTables[i];
        CPictureArray paths;
        for (size_t f = 0; f < countOf(source.FileCount); ++f)
            paths.push_back(FullPath(source.Files[f]));
        Pictures[FieldText(source.BookmarkName)] = std::move(paths);
    }
}

void CRtfReportInstance::LoadHyperlinks()
{
    for (size_t i = 0; i < countOf(Description->HiperlinkCount); ++i) {
        const TRtfHiperlinkRec &source = Description->Hiperlinks[i];
        Hyperlinks[FieldText(source.BookmarkName)] =
            CHyperlink{PointerText(source.Target), PointerText(source.Text)};
    }
}
