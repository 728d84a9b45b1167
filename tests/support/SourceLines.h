#pragma once
// The lines of the source tree a test condemns: each line of the files
// under FOLDER (relative to the tree) whose names match one of PATTERNS, as
// "path:line: text", that CONDEMNED(path, line) accepts. For the tests that
// hold a fact declared once to the files that must not write it again.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testsupport {

template <class Condemned>
QStringList sourceLines(const QString &folder, const QStringList &patterns, Condemned condemned)
{
    const QDir root(ROLVANA_SOURCE_DIR);
    QStringList found;
    QDirIterator it(root.filePath(folder), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        for (int i = 0; i < lines.size(); ++i)
            if (condemned(path, lines[i]))
                found << QString("%1:%2: %3").arg(root.relativeFilePath(path)).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

} // namespace testsupport
