#pragma once
// Handing a file or an address to the desktop's program for its type, with an
// honest answer: QDesktopServices reports success as soon as xdg-open starts,
// also when xdg-open then finds no program and gives up.

#include <QString>

class QUrl;

namespace platform::os {

enum class DesktopOpen {
    Opened,     // handed to the program of its type
    Missing,    // a local file that does not exist
    NoOpener,   // the desktop has no xdg-open
    NoProgram,  // no program is set for the type
    NotStarted  // xdg-open could not be started
};

// The MIME type whose program opens the address: a local file's own type,
// x-scheme-handler/<scheme> for any other address.
QString desktopTypeOf(const QUrl &url);

// The desktop entry (its file) of the desktop's default program for a MIME
// type, as xdg-mime names it; empty when none is set or the entry is gone.
QString defaultDesktopEntry(const QString &mimeType);

// Starts xdg-open for the address when the desktop has a program for its type
// (or for a type it derives from) and says how it went.
DesktopOpen openWithDesktop(const QUrl &url);

} // namespace platform::os
