// Feeds arbitrary bytes to the template scanner, its syntax check and the
// component-body extraction. Besides crashes, leaks and hangs, it checks that
// cutting the input into read blocks of another size changes nothing.

#include "rtf/RtfFile.h"
#include "rtf/TemplateScanner.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Scan {
    CKxArray<std::string> segments;
    CKxArray<std::string> names;
    RtfSyntaxCheck::Fault fault;
    uint64_t offset;
};

Scan scanInBlocks(const char *data, size_t size, size_t block)
{
    TemplateScanner scanner;
    for (size_t at = 0; at < size; at += block)
        scanner.Feed(data + at, std::min(block, size - at));
    const RtfSyntaxCheck::Fault fault = scanner.Finish();
    return {scanner.Segments(), scanner.BookmarkNames(), fault, scanner.Syntax().FaultOffset()};
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const char *data = reinterpret_cast<const char *>(bytes);
    const size_t block = size > 0 ? size_t(bytes[0] % 17) + 1 : 1;

    const Scan whole = scanInBlocks(data, size, size > 0 ? size : 1);
    const Scan pieces = scanInBlocks(data, size, block);
    require(whole.segments == pieces.segments);
    require(whole.names == pieces.names);
    require(whole.fault == pieces.fault && whole.offset == pieces.offset);
    require(!whole.segments.empty());
    require(whole.offset <= size);

    size_t kept = 0;
    for (const std::string &segment : whole.segments)
        kept += segment.size();
    require(kept <= size); // the scanner only ever drops bytes

    const std::string body = CRtfFile::ExtractBodyOf(std::string(data, size));
    require(body.size() <= size + 6);
    return 0;
}
