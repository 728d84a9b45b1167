/*
 * Reads and edits INI files in place, keeping every line it does not touch. Each public call first
 * reloads the whole file into lines_ and remembers its line ending. It then finds the section as a
 * range of line indexes and the key inside that range. Every change is written back at once by
 * save, which joins the lines with the remembered ending and commits through QSaveFile; a failed
 * write throws IniFileError. Only the first section of a given name is ever read or changed.
 */
#include "platform/os/IniFile.h"

#include "platform/os/FileError.h"
#include "platform/text/Cp1250.h"

#include <QFile>
#include <QSaveFile>

namespace platform::os {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// "[name]" with blanks allowed around and inside the brackets.
bool sectionHeader(const QString &line, QString *name = nullptr)
{
    const QString text = line.trimmed();
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    if (name) {
        // Without a closing bracket the rest of the line is the name; "[ Main ]" gives "Main".
        const int close = text.indexOf(QLatin1Char(']'));
        *name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    }
    return true;
}

// The key of a "key=value" line; false for comments, headers and other lines.
bool keyLine(const QString &line, QString *key)
{
    // Checked first, so "[a=b]" and ";a=b" are never taken as key lines.
    if (isComment(line) || sectionHeader(line))
        return false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    // A line such as "=x" has no key and is passed over by every lookup.
    return !key->isEmpty();
}

// The value of a key line: trimmed, one pair of surrounding double quotes removed.
QString valueOf(const QString &line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Two characters are required so a lone quote stays as it is; "abc" in quotes gives abc, while
    // quotes inside the value stay.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFileError::IniFileError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

IniFile::IniFile(const QString &fileName) : fileName_(fileName) {}

// Reads see the file as it is now, so that two objects over one file (or another
// program) never work from a stale copy.
void IniFile::reload() const
{
    // A missing or unreadable file reads as empty, so reads give their defaults and the first
    // write creates the file.
    lines_.clear();
    eol_ = QStringLiteral("\n");
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = platform::text::decodeLocalFile(file.readAll());
    // The byte order mark is dropped so it does not stick to the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One CRLF anywhere makes every line be written back with CRLF.
    if (text.contains(QLatin1String("\r\n")))
        eol_ = QStringLiteral("\r\n");
    lines_ = text.split(QLatin1Char('\n'));
    // A final newline would leave an empty last element; without this removal each rewrite would
    // add a blank line.
    if (text.endsWith(QLatin1Char('\n')))
        lines_.removeLast();
    for (QString &line : lines_)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
}

IniFile::Range IniFile::findSection(const QString &section) const
{
    Range range;
    QString name;
    for (int i = 0; i < lines_.size(); ++i) {
        if (!sectionHeader(lines_[i], &name))
            continue;
        // The first header after the match ends the section, even one of the same name, so a
        // repeated section is never reached.
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(name, section))
            range.header = i;
    }
    // The matched section runs to the end of the file, or nothing matched and header stays -1.
    range.end = int(lines_.size());
    return range;
}

int IniFile::findKey(const Range &range, const QString &key) const
{
    if (range.header < 0)
        return -1;
    QString name;
    for (int i = range.header + 1; i < range.end; ++i)
        if (keyLine(lines_[i], &name) && sameName(name, key))
            return i;
    return -1;
}

// A new key goes behind the section's last line that is not blank.
int IniFile::insertionPoint(const Range &range) const
{
    int at = range.end;
    // Example: header at 0, then "a=1", "", "" with end 4; at drops from 4 to 2, so the new key
    // lands right after "a=1" and the blank lines stay below it.
    while (at - 1 > range.header && lines_[at - 1].trimmed().isEmpty())
        --at;
    return at;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    reload();
    const int line = findKey(findSection(section), key);
    return line < 0 ? defaultValue : valueOf(lines_[line]);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An absent key reads as an empty string, which toInt rejects, so it also gives the default.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes through as 1 or 0, so a text such as "yes" fails toInt and gives the
    // default back.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    reload();
    const Range range = findSection(section);
    const int line = findKey(range, key);
    if (line >= 0) {
        QString name;
        keyLine(lines_[line], &name);
        // The key keeps its spelling from the file; blanks around '=' and the old value's quotes
        // are not kept.
        lines_[line] = name + QLatin1Char('=') + value;
    } else if (range.header >= 0) {
        lines_.insert(insertionPoint(range), key + QLatin1Char('=') + value);
    } else {
        // A blank line separates the new section from text above it; an empty file gets the header
        // as its first line.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(key + QLatin1Char('=') + value);
    }
    save();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::readSection(const QString &section) const
{
    reload();
    const Range range = findSection(section);
    QStringList keys;
    QString name;
    // The condition also covers a missing section, where header + 1 would be 0.
    for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i)
        if (keyLine(lines_[i], &name))
            keys.append(name);
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    reload();
    const Range range = findSection(section);
    QStringList values;
    QString name;
    for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i)
        if (keyLine(lines_[i], &name))
            values.append(name + QLatin1Char('=') + valueOf(lines_[i]));
    return values;
}

QStringList IniFile::readSections() const
{
    reload();
    QStringList sections;
    QString name;
    for (const QString &line : lines_)
        if (sectionHeader(line, &name) && !sections.contains(name, Qt::CaseInsensitive))
            sections.append(name);
    return sections;
}

bool IniFile::sectionExists(const QString &section) const
{
    reload();
    return findSection(section).header >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    reload();
    return findKey(findSection(section), key) >= 0;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    reload();
    const int line = findKey(findSection(section), key);
    if (line < 0)
        return;
    lines_.removeAt(line);
    save();
}

void IniFile::eraseSection(const QString &section)
{
    reload();
    const Range range = findSection(section);
    if (range.header < 0)
        return;
    // Removes the header and every line up to the next header, including comments and blank lines
    // standing before it.
    lines_.remove(range.header, range.end - range.header);
    save();
}

void IniFile::updateFile()
{
    // The rewrite still changes the file: the byte order mark is dropped, one line ending is used
    // throughout, and the text is written as UTF-8.
    reload();
    save();
}

// QSaveFile writes beside the file and renames, so a failed write leaves the
// old file whole. Unbuffered, because a short write that happens only when a
// buffer is flushed goes unnoticed and the cut file would be committed.
void IniFile::save()
{
    QSaveFile file(fileName_);
    QByteArray bytes;
    for (const QString &line : lines_)
        bytes += (line + eol_).toUtf8();
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                       && file.write(bytes) == bytes.size() && file.commit();
    if (!saved)
        throw IniFileError(QStringLiteral("Nie można zapisać pliku %1: %2")
                               .arg(fileName_, fileErrorReason(file)));
}

} // namespace platform::os
