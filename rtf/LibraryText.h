#pragma once
// The library's own Polish texts go into documents as Windows-1250 bytes, the
// code page of the templates; texts from the description record are already
// Windows-1250 and are shown in message boxes after decoding.

#include <QString>
#include <string>

// A text of the library (UTF-8 in the source) as Windows-1250 bytes.
std::string LibraryText(const char *utf8);

// Windows-1250 bytes from the record as Unicode, for messages and paths.
QString RecordText(const std::string &cp1250);
