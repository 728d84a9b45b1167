/*
 * Turns a file or system failure into a Polish reason for messages. Both functions search one
 * table of error numbers. systemErrorReason matches the number directly. fileErrorReason has only
 * the Qt device, so it recognises the number by comparing the device's error text with each
 * number's strerror text. When nothing matches, it falls back to a text chosen by the kind of
 * failure.
 */
#include "platform/os/FileError.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace platform::os {

namespace {

struct Reason {
    int errorNumber;
    const char *text;
};

// Searched top to bottom and the first match wins; some numbers share one text (EBUSY and ETXTBSY,
// EMFILE and ENFILE).
const Reason kReasons[] = {
    {EACCES, "brak uprawnień do pliku lub katalogu"},
    {EPERM, "operacja niedozwolona: brak uprawnień do pliku lub katalogu"},
    {ENOENT, "nie ma takiego pliku ani katalogu"},
    {ENOTDIR, "część ścieżki nie jest katalogiem"},
    {EISDIR, "wskazana ścieżka jest katalogiem"},
    {ENOSPC, "brak miejsca na dysku"},
    {EDQUOT, "przekroczony przydział miejsca na dysku"},
    {EROFS, "dysk jest tylko do odczytu"},
    {ENAMETOOLONG, "nazwa pliku jest za długa"},
    {EEXIST, "plik już istnieje"},
    {EBUSY, "plik jest używany przez inny program"},
    {ETXTBSY, "plik jest używany przez inny program"},
    {EMFILE, "otwarto za dużo plików"},
    {ENFILE, "otwarto za dużo plików"},
    {EIO, "błąd wejścia-wyjścia urządzenia"},
};

} // namespace

QString systemErrorReason(int errorNumber)
{
    for (const Reason &r : kReasons)
        if (r.errorNumber == errorNumber)
            return QString::fromUtf8(r.text);
    // A number missing from the table still gives a message, with the number itself in it.
    return QStringLiteral("błąd systemu nr %1").arg(errorNumber);
}

QString fileErrorReason(const QFileDevice &file)
{
    // Qt words the system's reason as strerror does; that text tells which
    // error number it was.
    const QString said = file.errorString();
    // strerror's text is in the process locale, hence fromLocal8Bit; the comparison is exact, so a
    // Qt text that adds anything to it matches no entry, and the kind decides.
    for (const Reason &r : kReasons)
        if (said == QString::fromLocal8Bit(std::strerror(r.errorNumber)))
            return QString::fromUtf8(r.text);
    switch (file.error()) {
    // No error gives an empty reason, so a caller can tell there is nothing to report.
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ReadError:
        return QStringLiteral("błąd odczytu pliku");
    case QFileDevice::WriteError:
        return QStringLiteral("błąd zapisu pliku");
    case QFileDevice::OpenError:
        return QStringLiteral("nie można otworzyć pliku");
    case QFileDevice::ResourceError:
        return QStringLiteral("brak miejsca na dysku lub innych zasobów systemu");
    case QFileDevice::RenameError:
        return QStringLiteral("nie można zmienić nazwy pliku");
    case QFileDevice::RemoveError:
        return QStringLiteral("nie można usunąć pliku");
    case QFileDevice::CopyError:
        return QStringLiteral("nie można skopiować pliku");
    case QFileDevice::PermissionsError:
        return QStringLiteral("nie można zmienić uprawnień pliku");
    // Any kind not listed above shares one general text.
    default:
        return QStringLiteral("błąd pliku");
    }
}

} // namespace platform::os
