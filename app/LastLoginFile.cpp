/*
 * Reads and writes the three-line last-login file. Reading decodes the bytes with the local code
 * page, splits them into lines, drops CR endings and cuts each line to 50 characters. Writing goes
 * through QSaveFile, so the old file is replaced only when commit succeeds.
 */
#include "app/LastLoginFile.h"

#include "platform/text/Cp1250.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {
constexpr int kMaxLine = 50;

bool acceptedDatabaseLine(const QString &line)
{
    if (line.isEmpty())
        return false;
    const ushort c = line.at(0).unicode();
    // Codes 65 to 122 run from 'A' to 'z' and also admit the six punctuation marks between 'Z' and
    // 'a', such as '_'.
    return c >= 65 && c <= 122;
}
} // namespace

QString lastLoginPath(const QString &directory) { return directory + "/ROLLOGIN.OST"; }

std::optional<LastLogin> readLastLogin(const QString &directory)
{
    QFile file(lastLoginPath(directory));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = platform::text::decodeLocalFile(file.readAll());
    QStringList lines = text.split('\n');
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The cut comes after the CR is dropped, so the CR never counts toward the 50 characters.
        line.truncate(kMaxLine);
    }
    LastLogin data;
    if (lines.size() > 0)
        data.server = lines[0];
    if (lines.size() > 1)
        data.login = lines[1];
    if (lines.size() > 2 && acceptedDatabaseLine(lines[2]))
        data.database = lines[2];
    return data;
}

bool writeLastLogin(const QString &directory, const LastLogin &data)
{
    QSaveFile file(lastLoginPath(directory));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = data.server + "\r\n" + data.login + "\r\n" + data.database + "\r\n";
    file.write(text.toUtf8());
    return file.commit();
}
