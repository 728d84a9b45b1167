#include "rtf/RtfFile.h"

#include "rtf/MarkerMatch.h"
#include "rtf/TemplateScanner.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CRtfFile::~CRtfFile()
{
    // A temporary that was not committed is deleted; after Commit the path is empty and only the
    // handle is closed.
    if (!temporaryPath_.empty())
        Discard();
    else
        Close();
}

bool CRtfFile::OpenForReading(const std::string &path)
{
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void CRtfFile::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool CRtfFile::ScanBookmarks()
{
    if (!file_)
        return false;
    TemplateScanner scanner;
    char block[kBlockSize];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file_)) > 0)
        scanner.Feed(block, got);
    // A read error returns false and leaves the recorded results as they were. A malformed
    // template still returns true, with its fault left in scanFault_ for the caller.
    if (std::ferror(file_))
        return false;
    scanFault_ = scanner.Finish();
    scanFaultOffset_ = scanner.Syntax().FaultOffset();
    codePage_ = scanner.Syntax().DeclaredCodePage();
    segments_ = scanner.Segments();
    bookmarkNames_ = scanner.BookmarkNames();
    return true;
}

bool CRtfFile::ReadAll(std::string &text)
{
    if (!file_)
        return false;
    text.clear();
    char block[kBlockSize];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file_)) > 0)
        text.append(block, got);
    return !std::ferror(file_);
}

bool CRtfFile::ExtractBody(std::string &body)
{
    std::string text;
    if (!ReadAll(text))
        return false;
    RtfSyntaxCheck syntax;
    // The whole text is first checked for its fault and code page; ExtractBodyOf then cuts it with
    // a lexer of its own.
    syntax.Feed(text.data(), text.size());
    scanFault_ = syntax.Finish();
    scanFaultOffset_ = syntax.FaultOffset();
    codePage_ = syntax.DeclaredCodePage();
    body = ExtractBodyOf(text);
    return true;
}

// Braces and markers inside \bin data are no RTF and do not count.
std::string CRtfFile::ExtractBodyOf(const std::string &text)
{
    RtfSyntaxCheck lexer;
    MarkerMatch pard("\\pard");
    MarkerMatch ltrRow("\\ltrrow");
    // headLength stays at the text's size until the first \pard or \ltrrow ends. The head is
    // everything up to and including that marker, and the body runs from there to the last closing
    // brace, which belongs to the document's outermost group.
    size_t headLength = text.size();
    size_t lastOpen = std::string::npos; // in the head
    bool closedSinceOpen = false;
    size_t lastClose = std::string::npos; // in the body
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lexer.Feed(c) == RtfSyntaxCheck::Byte::Binary)
            continue;
        if (headLength != text.size()) {
            if (c == '}')
                lastClose = i;
            continue;
        }
        if (c == '{') {
            // lastOpen remembers the last brace opened in the head, and closedSinceOpen tells
            // whether a brace has closed since then, that is, whether that group is still open
            // when the marker comes.
            lastOpen = i;
            closedSinceOpen = false;
        } else if (c == '}') {
            closedSinceOpen = true;
        }
        const bool pardSeen = pard.Feed(c);
        const bool ltrRowSeen = ltrRow.Feed(c);
        if (pardSeen || ltrRowSeen)
            headLength = i + 1;
    }
    // With no marker, or no closing brace after it, the body is empty.
    if (lastClose == std::string::npos)
        return std::string();
    // The group that opens the first paragraph stays when it is still open.
    const size_t tailFrom = lastOpen == std::string::npos ? 0 : lastOpen;
    // In a head ending "{\f0\pard", that piece is kept, so the body's closing brace of that group
    // still balances. If the group had already closed, a bare \pard starts the body.
    const std::string front = closedSinceOpen ? std::string("\\pard ") : text.substr(tailFrom, headLength - tailFrom);
    return front + text.substr(headLength, lastClose - headLength);
}

bool CRtfFile::Exists(const std::string &path)
{
    std::string probe = path;
    // A trailing separator is dropped so that a directory given as "dir/" is found; a lone "/"
    // stays as it is.
    if (probe.size() > 1 && (probe.back() == '/' || probe.back() == '\\'))
        probe.pop_back();
    struct stat status;
    return ::stat(probe.c_str(), &status) == 0;
}

// The temporary name is unique within the process and, through the process
// id, among the clerks' programs writing into one shared directory. It is
// short, so that it fits wherever the target's own name fits.
bool CRtfFile::CreateFor(const std::string &targetPath)
{
    static std::atomic<unsigned> serial{0};
    Close();
    writeFailed_ = false;
    // The tracker and the pending bytes start anew for each output, so a previous document cannot
    // shape the escaping of this one.
    written_ = RtfSyntaxCheck();
    pending_.clear();
    const size_t slash = targetPath.rfind('/');
    // The temporary goes into the target's own directory, so the final rename stays within one
    // file system. A target without '/' gets it in the working directory.
    const std::string dir = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            dir + ".kxrtf" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".tmp";
        // O_EXCL makes the creation fail instead of opening an existing file, so a name already
        // taken is skipped. Any other error ends the call, and so do 100 taken names.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        targetPath_ = targetPath;
        temporaryPath_ = candidate;
        return true;
    }
    return false;
}

namespace {

void putText(std::string &out, char c)
{
    // Newlines go out as CR LF.
    if (c == '\n')
        out += "\r\n";
    else
        out += c;
}

} // namespace

void CRtfFile::FlushPending(std::string &out)
{
    for (const char p : pending_)
        putText(out, p);
    pending_.clear();
}

// Where \ucN asks for one fallback, \uN\'xx; elsewhere a group of its own
// that asks for one, so the count of the text around it stays right.
void CRtfFile::PutCharacter(std::string &out, uint16_t unicode, unsigned char fallback) const
{
    static const char kDigits[] = "0123456789abcdef";
    const bool ownGroup = written_.UnicodeSkip() != 1;
    if (ownGroup)
        out += "{\\uc1";
    out += "\\u" + std::to_string(static_cast<int16_t>(unicode)) + "\\'";
    out += kDigits[fallback >> 4];
    out += kDigits[fallback & 0x0F];
    if (ownGroup)
        out += '}';
}

void CRtfFile::WriteString(const std::string &text, const HighByteTable *characters)
{
    if (!file_ || writeFailed_)
        return;
    using Byte = RtfSyntaxCheck::Byte;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        // The tracker gives each byte its role from everything written so far. A byte whose role
        // is not yet known, inside a control word or a \'h escape, waits in pending_ until the
        // role is known, so a whole escape can still be replaced.
        const Byte kind = written_.Feed(c);
        if (kind == Byte::Pending) {
            pending_ += c; // what it is shows with a later byte
            continue;
        }
        if (kind == Byte::Binary) {
            FlushPending(out);
            out += c;
            continue;
        }
        const unsigned char byte = kind == Byte::Escape ? written_.EscapedByte() : static_cast<unsigned char>(c);
        const bool character = kind == Byte::Escape || kind == Byte::Text;
        const uint16_t unicode = characters && character && byte >= 0x80 && !written_.WasFallback()
                                     ? characters->unicode[byte - 0x80]
                                     : 0;
        if (unicode != 0) {
            if (kind == Byte::Escape)
                pending_.clear(); // the \'h before this digit
            FlushPending(out);
            PutCharacter(out, unicode, characters->fallback[byte - 0x80]);
            continue;
        }
        FlushPending(out);
        putText(out, c);
    }
    // A failed write is remembered: later calls write nothing, and Commit deletes the temporary
    // instead of renaming it.
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), file_) != out.size())
        writeFailed_ = true;
}

bool CRtfFile::Commit()
{
    if (!file_ || temporaryPath_.empty())
        return false;
    // Bytes still pending at the end, such as an unfinished control word, are written as they
    // stand.
    if (!pending_.empty()) {
        std::string rest;
        FlushPending(rest);
        if (std::fwrite(rest.data(), 1, rest.size(), file_) != rest.size())
            writeFailed_ = true;
    }
    // The flush and the close must both succeed before the rename, so a file whose buffered data
    // failed to write never replaces the target.
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (writeFailed_ || !flushed || !closed
        || std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

void CRtfFile::Discard()
{
    Close();
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}
