#pragma once
// The library's own Polish texts are held as Windows-1250 bytes, like the
// texts of the description record; both go into documents as \uN with a
// Windows-1250 fallback (see CRtfFile::WriteString), and are shown in message
// boxes after decoding.

#include "rtf/RtfFile.h"

#include <QString>

#include <optional>
#include <string>

// A text of the library (UTF-8 in the source) as Windows-1250 bytes.
std::string LibraryText(const char *utf8);

// Windows-1250 bytes from the record as Unicode, for messages and paths.
QString RecordText(const std::string &cp1250);

// The characters of a single-byte code page (as RTF's \ansicpgN numbers it),
// with their Windows-1250 fallbacks; none when the code page is not known here
// or takes more than one byte for a character.
std::optional<HighByteTable> HighBytesOf(int codePage);
