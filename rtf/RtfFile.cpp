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
    if (std::ferror(file_))
        return false;
    scanFault_ = scanner.Finish();
    scanFaultOffset_ = scanner.Syntax().FaultOffset();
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
    syntax.Feed(text.data(), text.size());
    scanFault_ = syntax.Finish();
    scanFaultOffset_ = syntax.FaultOffset();
    body = ExtractBodyOf(text);
    return true;
}

std::string CRtfFile::ExtractBodyOf(const std::string &text)
{
    MarkerMatch pard("\\pard");
    MarkerMatch ltrRow("\\ltrrow");
    size_t headLength = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pardSeen = pard.Feed(text[i]);
        const bool ltrRowSeen = ltrRow.Feed(text[i]);
        if (pardSeen || ltrRowSeen) {
            headLength = i + 1;
            break;
        }
    }
    const std::string head = text.substr(0, headLength);
    std::string body = text.substr(headLength);

    const size_t open = head.rfind('{');
    const std::string tail = open == std::string::npos ? head : head.substr(open);
    if (tail.find('}') == std::string::npos)
        body = tail + body;
    else
        body = "\\pard " + body;

    const size_t close = body.rfind('}');
    return close == std::string::npos ? std::string() : body.substr(0, close);
}

bool CRtfFile::Exists(const std::string &path)
{
    std::string probe = path;
    if (probe.size() > 1 && (probe.back() == '/' || probe.back() == '\\'))
        probe.pop_back();
    struct stat status;
    return ::stat(probe.c_str(), &status) == 0;
}

// The temporary name is unique within the process and, through the process
// id, among the clerks' programs writing into one shared directory.
bool CRtfFile::CreateFor(const std::string &targetPath)
{
    static std::atomic<unsigned> serial{0};
    Close();
    writeFailed_ = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = targetPath + ".tmp" + std::to_string(::getpid()) + "_"
                                      + std::to_string(serial++);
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

void CRtfFile::WriteString(const std::string &text)
{
    if (!file_ || writeFailed_)
        return;
    size_t from = 0;
    while (from < text.size()) {
        const size_t lineFeed = text.find('\n', from);
        const size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
        if (end > from && std::fwrite(text.data() + from, 1, end - from, file_) != end - from)
            writeFailed_ = true;
        if (lineFeed != std::string::npos && std::fwrite("\r\n", 1, 2, file_) != 2)
            writeFailed_ = true;
        from = end + 1;
    }
}

bool CRtfFile::Commit()
{
    if (!file_ || temporaryPath_.empty())
        return false;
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
