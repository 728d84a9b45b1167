#pragma once
// The program's side of the RTF document library: one instance describes and
// writes one document. The library (libKxRtf.so beside the program) is loaded
// by the constructor and unloaded by the destructor, so every document gets a
// freshly loaded library.
//
// The instance keeps its own Windows-1250 copy of every text it is given
// (names, values, cells, paths); the record handed to the library points only
// into those copies, so a caller's temporaries may go at once. Values and
// cell texts are escaped for RTF here: "\", "{", "}" and line breaks cannot
// break the document, and characters that Windows-1250 lacks go in as \uN.
//
// Every failure is a TRtfReportError with the Polish message the user sees.
// Calling order:
//   TRtfReport r("wynik.rtf");
//   r.SetTemplateDir(dir); r.SetTemplateFile("1nowy.rtf"); r.SetOutputDir(out);
//   r.SetBookmarkCount(n); r.SetBookmark(i, name, value) for each i;
//   per table: r.BeginTable(i, name, cols, rows); r.SetColumnWidth(c, w) per
//   column; r.SetCell(k, "\\qr ", text) per cell from 0; r.SetTableCount(n);
//   r.SetContentFileCount(n); r.SetContentFile(i, dir, name);
//   r.MakeDocument(false);

#include "rtf/RtfDataRec.h"

#include "platform/os/Library.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TLogger;

class TRtfReportError : public std::runtime_error {
public:
    explicit TRtfReportError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

class TRtfReport {
public:
    // The library's file name beside the program.
    static QString LibraryName();
    // Another file name, for tests that need a missing or different library.
    static void SetLibraryName(const QString &name);

    // AFileOut: the output file's name without directory. Throws
    // "Błąd ładowania biblioteki %s" when the library cannot be loaded.
    explicit TRtfReport(const QString &AFileOut);
    ~TRtfReport();
    TRtfReport(const TRtfReport &) = delete;
    TRtfReport &operator=(const TRtfReport &) = delete;

    // Loads the library of that name from the program's directory; false
    // (with ErrorText set and logged) when it cannot.
    bool LoadDll(const QString &name);
    // Unloads it; opens the document when MakeDocument asked for that.
    void UnLoadDll(const QString &name);

    void SetTemplateDir(const QString &dir);
    // Throws "Nie znaleziono pliku szablonu: %s" when the file is missing.
    void SetTemplateFile(const QString &name);
    void SetOutputDir(const QString &dir);

    // n > 0, else "Liczba zakładek musi być wieksz od zera!".
    void SetBookmarkCount(int n);
    // A plain text value, escaped here. An index outside the count throws
    // "Zakładka [%s] poza zakresem. Podano błędną liczbę zakładek!"; setting
    // an index again replaces its value.
    void SetBookmark(int index, const QString &name, const QString &value);

    void SetContentFileCount(int n);
    void SetContentFile(int index, const QString &dir, const QString &name);

    // index: the table's place in the document's table array.
    void BeginTable(int index, const QString &bookmarkName, int columns, int rows);
    // Width in units of 85 twips.
    void SetColumnWidth(int column, int width);
    // Cell index = row * columns + column. sterowanie: the program's own RTF
    // control words (e.g. "\\qr "), written as they stand; tekst is escaped;
    // koniec: control words after the text (e.g. "\\b0"). A cell that is
    // "0.00" or "0,00" as a whole (blanks aside) is left empty.
    void SetCell(int index, const QString &sterowanie, const QString &tekst,
                 const QString &koniec = QString());
    void SetTableCount(int n);

    // Writes the document. A library error, or no output file afterwards,
    // throws "Biblioteka RTF nie utworzyła dokumentu %s (kod %d).".
    void MakeDocument(bool openAfter);
    // Opens a file with the desktop's application; "Nie znaleziono pliku %s"
    // when it is missing.
    void OpenDocument(const QString &path);

    // Text of a bookmark value or cell as the library takes it: Windows-1250
    // with RTF's specials escaped.
    static std::string EscapeText(const QString &text);

    QString ErrorText() const { return errorText_; }
    bool Error() const { return error_; }
    bool OpenAfter() const { return openAfter_; }
    QString TemplateDir() const { return templateDir_; }
    QString TemplateFile() const { return templateFile_; }
    QString TemplatePath() const { return templatePath_; }
    QString OutputDir() const { return outputDir_; }
    QString OutputFile() const { return outputFile_; }
    QString OutputPath() const { return outputPath_; }
    int TableIndex() const { return tableIndex_; }
    // The record as the library will see it; the pointer arrays are built by
    // MakeDocument (and by this call) from the instance's own copies.
    const TRtfDataRec &Data();
    // Cells of the table being built in row order, as given (escaped).
    const std::vector<std::string> &CellsByRow() const { return building_.cellsByRow; }

private:
    struct Bookmark {
        bool set = false;
        std::string name;
        std::string value;
    };
    struct Table {
        std::string bookmarkName;
        int columns = 0;
        int rows = 0;
        std::vector<int32_t> widths;
        std::vector<std::string> cellsByRow;
        std::vector<std::string> cellsByColumn;
    };
    struct FileName {
        std::string dir;
        std::string name;
    };

    void Log(const QString &format, const QStringList &args = {});
    void BuildRecord();

    std::unique_ptr<TLogger> logger_;
    platform::os::Library library_;
    TKxRtfMakeRtfDocument make_ = nullptr;
    QString errorText_;
    bool error_ = false;
    bool openAfter_ = false;

    QString templateDir_;
    QString templateFile_;
    QString templatePath_;
    QString outputDir_;
    QString outputFile_;
    QString outputPath_;

    std::vector<Bookmark> bookmarks_;
    std::vector<FileName> contentFiles_;
    std::vector<Table> tables_;
    Table building_;
    int tableIndex_ = 0;

    // What the record points into; rebuilt by BuildRecord.
    TRtfDataRec data_{};
    std::vector<TRtfBookmarkRec> bookmarkRecs_;
    std::vector<TRtfFileNameRec> contentRecs_;
    std::vector<TRtfTableRec> tableRecs_;
    std::vector<std::vector<const char *>> cellPointers_;
};
