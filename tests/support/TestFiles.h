#pragma once
// Writing and reading the small text files the tests prepare and inspect.

#include <QFile>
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

} // namespace testsupport
