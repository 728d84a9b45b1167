/*
 * Asks openWithDesktop to open a URL and, on any outcome but Opened, shows a warning whose Polish
 * text failureText builds from the outcome and from whether the URL is a local file. openFile
 * first makes the path absolute, so a relative path resolves against the current directory.
 */
#include "platform/ui/OpenFile.h"

#include "platform/os/DesktopOpen.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform::ui {

using platform::os::DesktopOpen;

namespace {

QString failureText(const QUrl &url, DesktopOpen failure)
{
    const bool file = url.isLocalFile();
    // The lead line names the file by its native path (backslashes on Windows) or gives the
    // address as displayed.
    const QString what = file ? QStringLiteral("Nie można otworzyć pliku:\n") + QDir::toNativeSeparators(url.toLocalFile())
                              : QStringLiteral("Nie można otworzyć adresu:\n") + url.toDisplayString();
    switch (failure) {
    case DesktopOpen::Opened:
        return QString();
    // Missing names only the file, without the lead line.
    case DesktopOpen::Missing:
        return QStringLiteral("Nie znaleziono pliku:\n") + QDir::toNativeSeparators(url.toLocalFile());
    case DesktopOpen::NoOpener:
        return what + QStringLiteral("\nNa tym komputerze nie ma programu xdg-open, przez który otwiera się "
                                     "pliki programami pulpitu (pakiet xdg-utils). Zgłoś to administratorowi.");
    case DesktopOpen::NoProgram:
        return what + (file ? QStringLiteral("\nBrak programu do otwierania plików tego typu (%1).")
                                  .arg(platform::os::desktopTypeOf(url))
                            : QStringLiteral("\nBrak programu do przeglądania stron WWW."));
    case DesktopOpen::NotStarted:
        return what + QStringLiteral("\nNie udało się uruchomić programu xdg-open.");
    }
    // Reached only by a value outside the listed outcomes.
    return what;
}

} // namespace

bool openUrl(const QUrl &url)
{
    const DesktopOpen result = platform::os::openWithDesktop(url);
    if (result == DesktopOpen::Opened)
        return true;
    warning(failureText(url, result));
    return false;
}

bool openFile(const QString &path)
{
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace platform::ui
