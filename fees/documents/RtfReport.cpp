/*
 * Builds the record the RTF library reads and calls its KxRtfMakeRtfDocument. Setters convert each
 * name and path to Windows-1250 bytes that must fit a 128-byte field, and keep those bytes in the
 * instance. Bookmarks, content files and tables are held in vectors. BuildRecord turns them into
 * pointer arrays just before the call, so those pointers stay valid while the instance is
 * unchanged. A table is filled in building_ and copied into tables_ by SetTableCount. The
 * constructor loads the library; the destructor unloads it and opens the finished document when
 * asked.
 */
#include "fees/documents/RtfReport.h"

#include "app/Logger.h"
#include "platform/os/Process.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/OpenFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <limits>

namespace {

QString &libraryName()
{
    // A function-local static, so SetLibraryName changes the file that every later constructor
    // loads.
    static QString name = QStringLiteral("libKxRtf.so");
    return name;
}

// Unicode of each Windows-1250 byte from 0x80 on, reversed: the byte of a
// character, 0 when the code page lacks it.
const QHash<char16_t, char> &highBytes()
{
    // Built once, on first use, by decoding each byte 0x80–0xFF alone; a byte that does not give a
    // single, non-replacement character is left out.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int b = 0x80; b < 0x100; ++b) {
            const QString s = platform::text::fromCp1250(QByteArray(1, char(b)));
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                t.insert(s[0].unicode(), char(b));
        }
        return t;
    }();
    return table;
}

// Windows-1250 bytes of a name or path, or nothing when a character has no
// byte there.
bool toRecordBytes(const QString &text, std::string &out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        const auto it = highBytes().constFind(c.unicode());
        // One character without a byte fails the whole text; the caller decides the message.
        if (it == highBytes().constEnd())
            return false;
        out += it.value();
    }
    return true;
}

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

// A text that must fit a 128-byte field of the record.
std::string recordName(const QString &text, const QString &tooLongMessage)
{
    std::string bytes;
    // 127 bytes leave room for the terminating zero in a 128-byte field; a character without a
    // Windows-1250 byte gets the same "too long" message.
    if (!toRecordBytes(text, bytes) || bytes.size() > 127)
        throw TRtfReportError(tooLongMessage.arg(text));
    return bytes;
}

std::string recordPath(const QString &path)
{
    return recordName(path, QStringLiteral("Ścieżka %1 jest za długa."));
}

void copyField(char (&field)[128], const std::string &bytes)
{
    // Zero-fills the field first, so the bytes end in a zero; they come from recordName, which
    // keeps them under 128.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.data(), bytes.size());
}

} // namespace

TRtfReportError::TRtfReportError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QString TRtfReport::LibraryName() { return libraryName(); }

void TRtfReport::SetLibraryName(const QString &name) { libraryName() = name; }

TRtfReport::TRtfReport(const QString &AFileOut) : logger_(std::make_unique<TLogger>(QStringLiteral("Rtf")))
{
    Log(QStringLiteral("Wywołanie funkcji LoadDll w konstruktorze TRtfReport.Create(AFileOut : String)"));
    // The library is loaded before anything else; outputPath_ stays empty until SetOutputDir.
    if (!LoadDll(LibraryName()))
        throw TRtfReportError(errorText_);
    const std::string file = recordPath(AFileOut);
    outputFile_ = AFileOut;
    copyField(data_.Output.FileName, file);
}

TRtfReport::~TRtfReport()
{
    if (library_.isLoaded()) {
        // UnLoadDll may throw from OpenDocument when the file is missing; the error is logged
        // because a destructor must not let it out.
        try {
            UnLoadDll(LibraryName());
        } catch (const std::exception &e) {
            TLogger::Log(logger_.get(), QString::fromUtf8(e.what()));
        }
    }
}

void TRtfReport::Log(const QString &format, const QStringList &args)
{
    logger_->LogFmt(format, args);
}

bool TRtfReport::LoadDll(const QString &name)
{
    // Looks only in the executable's own directory.
    const QString path = joinPath(QFileInfo(platform::os::executablePath()).absolutePath(), name);
    Log(QStringLiteral("Lokalizacja dll: %s"), {path});
    Log(QStringLiteral("Uchwyt przed ładowaniem dll %d"), {QString::number(library_.isLoaded() ? 1 : 0)});
    // Reset before loading, so a failed load leaves no entry point from an earlier one.
    make_ = nullptr;
    library_.load(path);
    Log(QStringLiteral("Uchwyt po ładowaniu dll %d"), {QString::number(library_.isLoaded() ? 1 : 0)});
    if (library_.isLoaded()) {
        // MakeDocument checks make_ before the call, so a missing entry point is reported there.
        make_ = library_.function<TKxRtfMakeRtfDocument>("KxRtfMakeRtfDocument");
        return true;
    }
    error_ = true;
    errorText_ = QStringLiteral("Błąd ładowania biblioteki %1").arg(path);
    Log(QStringLiteral("%s"), {errorText_});
    return false;
}

void TRtfReport::UnLoadDll(const QString &name)
{
    library_.unload();
    make_ = nullptr;
    Log(QStringLiteral("Wyładowano bibliotekę %s"), {name});
    // openAfter_ is set by MakeDocument and cleared when it fails; the path is outputPath_, which
    // SetOutputDir fills.
    if (openAfter_)
        OpenDocument(outputPath_);
}

void TRtfReport::OpenDocument(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw TRtfReportError(QStringLiteral("Nie znaleziono pliku %1").arg(path));
    platform::ui::openFile(path);
}

void TRtfReport::SetTemplateDir(const QString &dir)
{
    // recordPath throws before either the field or the member changes.
    copyField(data_.Template.Dir, recordPath(dir));
    templateDir_ = dir;
}

void TRtfReport::SetTemplateFile(const QString &name)
{
    const QString path = joinPath(templateDir_, name);
    // Joined with templateDir_, so SetTemplateDir must come first: with it empty, the path checked
    // is "/" plus the name.
    if (!QFileInfo(path).isFile())
        throw TRtfReportError(QStringLiteral("Nie znaleziono pliku szablonu: %1").arg(path));
    copyField(data_.Template.FileName, recordPath(name));
    templateFile_ = name;
    templatePath_ = path;
}

void TRtfReport::SetOutputDir(const QString &dir)
{
    copyField(data_.Output.Dir, recordPath(dir));
    outputDir_ = dir;
    // The path is recomputed only when both parts are known; an empty dir keeps the previous path.
    if (!outputDir_.isEmpty() && !outputFile_.isEmpty())
        outputPath_ = joinPath(outputDir_, outputFile_);
}

void TRtfReport::SetBookmarkCount(int n)
{
    if (n <= 0)
        throw TRtfReportError(QStringLiteral("Liczba zakładek musi być wieksz od zera!"));
    // Every bookmark starts unset; BuildRecord leaves out those never set.
    bookmarks_.assign(size_t(n), Bookmark{});
}

void TRtfReport::SetBookmark(int index, const QString &name, const QString &value)
{
    if (index < 0 || size_t(index) >= bookmarks_.size())
        throw TRtfReportError(
            QStringLiteral("Zakładka [%1] poza zakresem. Podano błędną liczbę zakładek!").arg(name));
    Bookmark &b = bookmarks_[size_t(index)];
    b.name = recordName(name, QStringLiteral("Nazwa zakładki %1 jest za długa."));
    b.value = EscapeText(value);
    b.set = true;
}

void TRtfReport::SetContentFileCount(int n)
{
    if (n <= 0)
        throw TRtfReportError(QStringLiteral("Liczba plików z treścią być wieksz od zera!"));
    // Unlike bookmarks, every slot goes to the library; one never set goes with empty fields.
    contentFiles_.assign(size_t(n), FileName{});
}

void TRtfReport::SetContentFile(int index, const QString &dir, const QString &name)
{
    if (dir.isEmpty() || name.isEmpty())
        throw TRtfReportError(QStringLiteral("Ustaw plik szablonu i jego katalog!"));
    if (index < 0 || size_t(index) >= contentFiles_.size())
        throw TRtfReportError(QStringLiteral("Plik z treścią nr %1 poza zakresem. Podano błędną "
                                             "liczbę plików z treścią!")
                                  .arg(index));
    // Both parts are converted before the slot changes, so a failure leaves it as it was.
    contentFiles_[size_t(index)] = FileName{recordPath(dir), recordPath(name)};
}

void TRtfReport::BeginTable(int index, const QString &bookmarkName, int columns, int rows)
{
    // The product is taken in 64 bits: 65536 columns by 65536 rows is rejected instead of
    // overflowing.
    if (index < 0 || columns <= 0 || rows <= 0
        || qint64(columns) * rows > std::numeric_limits<int32_t>::max())
        throw TRtfReportError(
            QStringLiteral("Niepoprawny rozmiar tabeli [%1]: %2 kolumn, %3 wierszy.")
                .arg(bookmarkName)
                .arg(columns)
                .arg(rows));
    tableIndex_ = index;
    building_ = Table{};
    building_.bookmarkName = recordName(bookmarkName, QStringLiteral("Nazwa zakładki %1 jest za długa."));
    building_.columns = columns;
    building_.rows = rows;
    building_.widths.assign(size_t(columns), 0);
    // Two copies of each cell: row order for CellsByRow, column order for the library.
    building_.cellsByRow.assign(size_t(columns) * size_t(rows), std::string());
    building_.cellsByColumn.assign(size_t(columns) * size_t(rows), std::string());
}

void TRtfReport::SetColumnWidth(int column, int width)
{
    if (column < 0 || size_t(column) >= building_.widths.size())
        throw TRtfReportError(QStringLiteral("Kolumna %1 poza zakresem tabeli.").arg(column));
    building_.widths[size_t(column)] = width;
}

void TRtfReport::SetCell(int index, const QString &sterowanie, const QString &tekst,
                         const QString &koniec)
{
    const size_t count = size_t(building_.columns) * size_t(building_.rows);
    if (index < 0 || size_t(index) >= count)
        throw TRtfReportError(QStringLiteral("Komórka %1 poza zakresem tabeli.").arg(index));
    // Index 0 clears every cell, so a refill of the same table must start at 0, and cells left out
    // stay empty.
    if (index == 0) {
        building_.cellsByRow.assign(count, std::string());
        building_.cellsByColumn.assign(count, std::string());
    }
    std::string value;
    const QString whole = (sterowanie + tekst + koniec).trimmed();
    // A zero amount prints as an empty cell; the test is on the whole trimmed text.
    if (whole != QLatin1String("0.00") && whole != QLatin1String("0,00")) {
        std::string control;
        std::string end;
        if (!toRecordBytes(sterowanie, control) || !toRecordBytes(koniec, end))
            throw TRtfReportError(QStringLiteral("Niepoprawne słowa sterujące komórki %1.").arg(index));
        // Control words go in as bytes, unescaped; only the trimmed text is escaped.
        value = control + EscapeText(tekst.trimmed()) + end;
    }
    const int columns = building_.columns;
    const int rows = building_.rows;
    building_.cellsByRow[size_t(index)] = value;
    // Maps the row-major index to column order: with 3 columns by 2 rows, index 4 (row 1, column
    // 1) goes to (4 % 3) × 2 + 4 / 3 = 3.
    building_.cellsByColumn[size_t((index % columns) * rows + index / columns)] = value;
}

void TRtfReport::SetTableCount(int n)
{
    // Only the table from the last BeginTable is stored, so this is called once after each table's
    // cells; that table's index must be below n.
    if (n <= 0 || tableIndex_ >= n)
        throw TRtfReportError(QStringLiteral("Tabela nr %1 poza zakresem. Podano błędną liczbę tabel!")
                                  .arg(tableIndex_));
    // resize keeps the tables stored earlier.
    tables_.resize(size_t(n));
    tables_[size_t(tableIndex_)] = building_;
}

const TRtfDataRec &TRtfReport::Data()
{
    BuildRecord();
    return data_;
}

void TRtfReport::BuildRecord()
{
    // Each call rebuilds the pointer arrays from the stored strings; a record from an earlier call
    // must not be used after later setter calls replace those strings.
    bookmarkRecs_.clear();
    for (const Bookmark &b : bookmarks_) {
        if (!b.set)
            continue;
        TRtfBookmarkRec rec{};
        rec.Value = b.value.c_str();
        copyField(rec.Name, b.name);
        bookmarkRecs_.push_back(rec);
    }
    contentRecs_.clear();
    for (const FileName &f : contentFiles_) {
        TRtfFileNameRec rec{};
        copyField(rec.Dir, f.dir);
        copyField(rec.FileName, f.name);
        contentRecs_.push_back(rec);
    }
    tableRecs_.clear();
    cellPointers_.clear();
    // Reserved for every table, so the outer vector does not reallocate after data() of an inner
    // vector has been taken.
    cellPointers_.reserve(tables_.size());
    for (const Table &t : tables_) {
        std::vector<const char *> &cells = cellPointers_.emplace_back();
        for (const std::string &c : t.cellsByColumn)
            cells.push_back(c.c_str());
        TRtfTableRec rec{};
        rec.ColCount = t.columns;
        rec.RowCount = t.rows;
        // The library gets the column-order copy.
        rec.Cells = cells.data();
        rec.CellCount = int32_t(cells.size());
        rec.ColWidths = t.widths.data();
        rec.ColWidthCount = int32_t(t.widths.size());
        copyField(rec.BookmarkName, t.bookmarkName);
        tableRecs_.push_back(rec);
    }
    data_.Bookmarks = bookmarkRecs_.data();
    data_.BookmarkCount = int32_t(bookmarkRecs_.size());
    data_.ContentFiles = contentRecs_.data();
    data_.ContentFileCount = int32_t(contentRecs_.size());
    data_.Tables = tableRecs_.data();
    data_.TableCount = int32_t(tableRecs_.size());
    // Pictures and hyperlinks are never passed.
    data_.PictureTables = nullptr;
    data_.PictureTableCount = 0;
    data_.Hiperlinks = nullptr;
    data_.HiperlinkCount = 0;
}

void TRtfReport::MakeDocument(bool openAfter)
{
    openAfter_ = openAfter;
    const QString output = joinPath(outputDir_, outputFile_);
    // Removes an older file first, so the check after the call sees only what the library wrote.
    if (QFileInfo::exists(output))
        QFile::remove(output);
    QCoreApplication::processEvents();
    if (!make_)
        throw TRtfReportError(QStringLiteral("Nie znaleziono funkcji %1").arg(QStringLiteral("KxRtfMakeRtfDocument")));
    Log(QStringLiteral("Szablon: %s"), {templatePath_});
    BuildRecord();
    const int32_t result = make_(nullptr, &data_);
    // A success code without the file is also a failure.
    if (result != kxRtfOk || !QFileInfo(output).isFile()) {
        // Cleared so that the destructor's unload does not try to open a document that is not
        // there.
        openAfter_ = false;
        const QString message = QStringLiteral("Biblioteka RTF nie utworzyła dokumentu %1 (kod %2).")
                                    .arg(output)
                                    .arg(result);
        Log(QStringLiteral("%s"), {message});
        throw TRtfReportError(message);
    }
    Log(QStringLiteral("Generowanie pliku %s/%s"), {outputDir_, outputFile_});
}

std::string TRtfReport::EscapeText(const QString &text)
{
    std::string out;
    out.reserve(size_t(text.size()) + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\r':
            // CR LF counts as one break: "a\r\nb" gives "a\line b".
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += "\\line ";
            continue;
        case u'\n':
            out += "\\line ";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        default:
            break;
        }
        if (c < 0x20)
            continue; // other control characters mean nothing in a document
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const auto it = highBytes().constFind(c);
        if (it != highBytes().constEnd()) {
            out += it.value();
            continue;
        }
        // A group of its own, so the template's \ucN around it does not
        // change how many fallback characters a reader skips.
        out += "{\\uc1\\u" + std::to_string(int(int16_t(c))) + "?}";
    }
    return out;
}
