#pragma once
// One document: the copied description (texts, tables, pictures, hyperlinks
// and component files by bookmark name) and the generation that writes the
// template segment by segment with each bookmark's content after it.

#include "rtf/Hyperlink.h"
#include "rtf/KxArray.h"
#include "rtf/RtfFile.h"
#include "rtf/TableData.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class CRtfReport {
public:
    CRtfReport();
    virtual ~CRtfReport();
    CRtfReport(const CRtfReport &) = delete;
    CRtfReport &operator=(const CRtfReport &) = delete;

    // Copies the description; false when it cannot be used.
    virtual bool LoadDescription() = 0;

    // Writes the document, then deletes the component files. Returns a
    // KxRtfResult: 0 only when the document was written.
    int32_t Generate();

    // Deletes the component files, warning about missing ones.
    void DeleteContentFiles();

protected:
    // Names and texts are Windows-1250 bytes; paths are in the file system's
    // encoding.
    std::unique_ptr<CRtfFile> TemplateFile;
    std::unique_ptr<CRtfFile> OutputFile;
    std::unordered_map<std::string, std::string> Texts;
    std::unordered_map<std::string, CTableData> Tables;
    std::unordered_map<std::string, CPictureArray> Pictures;
    std::unordered_map<std::string, CHyperlink> Hyperlinks;
    CKxArray<std::string> ContentFiles;
    std::string TemplatePath;
    std::string OutputPath;

private:
    // Texts of the record and of the library, Windows-1250.
    std::optional<HighByteTable> RecordCharacters;

    int32_t WriteDocument();
    bool ReadTemplate(int32_t &result);
    int32_t WriteSegments();
    int32_t WriteBookmark(const std::string &name);
    void WriteTable(const std::string &name);
    void WritePictures(const std::string &name);
    int32_t WriteContentFiles();
    int32_t WriteContentFile(const std::string &path);
    void WriteHyperlink(const std::string &name);
    void WriteText(const std::string &name);
    // Writes a text of the record or of the library.
    void Insert(const std::string &text);
    int32_t Fail(int32_t result, const QString &message) const;
    QString NotWritten() const;
};
