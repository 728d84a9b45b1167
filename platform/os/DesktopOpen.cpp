/*
 * Decides whether the desktop can really open a file or address, and only then hands it to
 * xdg-open. The address becomes a MIME type: a local file's detected type, or
 * x-scheme-handler/<scheme> for any other address. xdg-mime is then asked for the default desktop
 * entry of that type, or of one of its ancestor types. Only when an entry is found and xdg-open is
 * on the PATH is xdg-open started, detached. Each check that fails returns its own DesktopOpen
 * value.
 */
#include "platform/os/DesktopOpen.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::os {

namespace {

const QString kOpener = QStringLiteral("xdg-open");

bool hasProgramFor(const QString &mimeType)
{
    if (!defaultDesktopEntry(mimeType).isEmpty())
        return true;
    // A file of a derived type (CSV is also plain text) opens with the
    // program of the type it derives from.
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid())
        return false;
    for (const QString &ancestor : type.allAncestors())
        if (!defaultDesktopEntry(ancestor).isEmpty())
            return true;
    return false;
}

} // namespace

QString desktopTypeOf(const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString name = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
        return name.isEmpty() ? QStringLiteral("application/octet-stream") : name;
    }
    return QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
}

QString defaultDesktopEntry(const QString &mimeType)
{
    QProcess xdg;
    xdg.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Waits at most 5000 ms; a timeout, a crash or a non-zero exit all count as no default
    // program.
    if (!xdg.waitForFinished(5000) || xdg.exitStatus() != QProcess::NormalExit || xdg.exitCode() != 0)
        return QString();
    // It may name several entries, separated by ";"; the first is the default.
    const QString entry =
        QString::fromUtf8(xdg.readAllStandardOutput()).trimmed().section(u';', 0, 0).trimmed();
    if (entry.isEmpty())
        return QString();
    // locate gives the entry file's full path in the applications directories, or empty when no
    // such file is there, so a setting that names a removed entry counts as none.
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
}

DesktopOpen openWithDesktop(const QUrl &url)
{
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return DesktopOpen::Missing;
    const QString opener = QStandardPaths::findExecutable(kOpener);
    if (opener.isEmpty())
        return DesktopOpen::NoOpener;
    if (!hasProgramFor(desktopTypeOf(url)))
        return DesktopOpen::NoProgram;
    // A local file goes as a plain path, any other address in its percent-encoded form.
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    return QProcess::startDetached(opener, {target}) ? DesktopOpen::Opened : DesktopOpen::NotStarted;
}

} // namespace platform::os
