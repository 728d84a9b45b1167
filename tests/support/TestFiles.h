#pragma once
// Writing and reading the small text files the tests prepare and inspect.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// Replaces the file's content with the text in UTF-8.
inline void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The file's content as UTF-8; empty when it cannot be read.
inline QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of an RTF document with its control words dropped: what a
// reader sees, blanks simplified, a paragraph or cell end as " | ", a
// character of the code page as "?".
inline QString rtfText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromLatin1(f.readAll());
    t.remove(QRegularExpression(QStringLiteral("\\{\\\\\\*\\\\bkmk(start|end) [^}]*\\}")));
    t.replace(QRegularExpression(QStringLiteral("\\\\'[0-9a-f]{2}")), QStringLiteral("?"));
    t.replace(QRegularExpression(QStringLiteral("\\\\(par|cell|row)\\b")), QStringLiteral(" | "));
    t.remove(QRegularExpression(QStringLiteral("\\\\[a-z]+-?\\d* ?")));
    t.remove(QLatin1Char('{'));
    t.remove(QLatin1Char('}'));
    return t.simplified();
}

} // namespace testsupport
