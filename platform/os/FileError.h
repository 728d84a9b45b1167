#pragma once
// Why a file could not be opened, read or written, in Polish: the system's
// reasons (no rights, no such directory, disk full ...) for every message
// that names a file.

#include <QString>

class QFileDevice;

namespace platform::os {

// The reason of the file's last error ("brak uprawnień do pliku lub
// katalogu"); a reason the system gave that has no Polish text here is
// told by the kind of the failure (opening, reading, writing ...).
QString fileErrorReason(const QFileDevice &file);

// The reason of a system error number (errno).
QString systemErrorReason(int errorNumber);

} // namespace platform::os
