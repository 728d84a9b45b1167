#pragma once
// A file of the library: a template that is cut at its bookmarks, a component
// file whose body is taken, or the output document. Paths are in the file
// system's own encoding. Free of Qt, so that the scanner can be fuzzed alone.
//
// The output is never written in place: it goes to a new file beside the
// target and replaces the target only when the whole document was written, so
// a failed run leaves no partial document behind.

#include "rtf/KxArray.h"
#include "rtf/RtfSyntaxCheck.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Characters for the bytes 0x80 to 0xFF of a single-byte code page: the
// UTF-16 code (0: the byte is left as it is) and the Windows-1250 byte that
// stands for it where a reader does not take \uN.
struct HighByteTable {
    uint16_t unicode[128];
    unsigned char fallback[128];
};

class CRtfFile {
public:
    CRtfFile() = default;
    ~CRtfFile();
    CRtfFile(const CRtfFile &) = delete;
    CRtfFile &operator=(const CRtfFile &) = delete;

    // Reading, as bytes.
    bool OpenForReading(const std::string &path);
    // Fills Segments and BookmarkNames from the open template; false when it
    // cannot be read. A syntax fault is in ScanFault afterwards.
    bool ScanBookmarks();
    // Reads the whole open component file and gives its body; false when it
    // cannot be read. A syntax fault is in ScanFault afterwards.
    bool ExtractBody(std::string &body);
    void Close();

    // Writing: a temporary file in the target's directory.
    bool CreateFor(const std::string &targetPath);
    // Writes RTF text, each line feed as carriage return and line feed, the
    // way the documents have always been written; \bin data goes out as it
    // is. With a table, every character above ASCII (a byte or a \'hh that is
    // not a \uN fallback) is written as \uN with a Windows-1250 fallback, so
    // that it reads the same whatever code page the document declares.
    void WriteString(const std::string &text, const HighByteTable *characters = nullptr);
    // Closes and moves the document into place; false when anything failed.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

    const CKxArray<std::string> &Segments() const { return segments_; }
    const CKxArray<std::string> &BookmarkNames() const { return bookmarkNames_; }
    RtfSyntaxCheck::Fault ScanFault() const { return scanFault_; }
    // The code page the scanned template or component declares.
    int CodePage() const { return codePage_; }
    unsigned long long ScanFaultOffset() const { return scanFaultOffset_; }

    // The body of a complete RTF text: what follows its header (up to the
    // first \pard or \ltrrow), without the document's closing brace.
    static std::string ExtractBodyOf(const std::string &text);

    // True when the path (one trailing separator removed) can be stat'ed.
    static bool Exists(const std::string &path);

private:
    static constexpr size_t kBlockSize = 1000;

    bool ReadAll(std::string &text);
    void FlushPending(std::string &out);
    void PutCharacter(std::string &out, uint16_t unicode, unsigned char fallback) const;

    std::FILE *file_ = nullptr;
    std::string targetPath_;
    std::string temporaryPath_;
    bool writeFailed_ = false;
    // The output as a reader follows it, across writes.
    RtfSyntaxCheck written_;
    std::string pending_;
    CKxArray<std::string> segments_;
    CKxArray<std::string> bookmarkNames_;
    RtfSyntaxCheck::Fault scanFault_ = RtfSyntaxCheck::Fault::None;
    unsigned long long scanFaultOffset_ = 0;
    int codePage_ = RtfSyntaxCheck::kAnsiCodePage;
};
