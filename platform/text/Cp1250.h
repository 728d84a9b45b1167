#pragma once
// Conversion between the program's Unicode text and Windows-1250, the code page
// of the binary records exchanged with the libraries and of files written by
// older installations.

#include <QByteArray>
#include <QString>
#include <string>

namespace platform::text {

// Unicode to Windows-1250; characters the code page lacks become the
// substitute character 0x1A.
QByteArray toCp1250(const QString &text);
std::string toCp1250Std(const QString &text);

QString fromCp1250(const QByteArray &bytes);
QString fromCp1250(const char *zeroTerminated);

// Decodes text read from a file the program keeps for itself: UTF-8 when the
// bytes are valid UTF-8, Windows-1250 otherwise.
QString decodeLocalFile(const QByteArray &bytes);

// True when the character has a single-byte Windows-1250 encoding.
bool inCp1250(QChar c);

} // namespace platform::text
