// The last-login file: its three lines and the rules by which they are read.
#include "app/LastLoginFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes exactly as given, so each case controls its own line ends and byte encoding; an
// ASSERT failure here returns only from this helper.
void writeRaw(const QString &dir, const QByteArray &bytes)
{
    QFile f(lastLoginPath(dir));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each case pairs raw file bytes with the three fields expected back. A database line is kept only
// when its first character lies between 'A' and 'z'. A missing line reads as empty, CRLF and bare
// LF ends both work, and a 60-character server line comes back cut to 50.
TEST(LastLoginFile, ReadRules)
{
    const QString longServer(60, QChar('s'));
    struct Case {
        QByteArray content;
        QString server, login, database;
    } cases[] = {
        {"srv\r\nkowalski\r\nROLVANA2\r\n", "srv", "kowalski", "ROLVANA2"},
        {"srv\nlogin\nbaza", "srv", "login", "baza"},
        {"srv\r\n\r\n1BAZA\r\n", "srv", "", ""},     // starts with a digit
        {"srv\r\n\r\n BAZA\r\n", "srv", "", ""},     // starts with a blank
        {"srv\r\n\r\n{BAZA\r\n", "srv", "", ""},     // above 'z'
        {"srv\r\n\r\n_baza\r\n", "srv", "", "_baza"}, // codes 91-96 are letters here
        {"srv\r\n", "srv", "", ""},                  // third line missing
        {longServer.toUtf8() + "\r\n\r\nB\r\n", QString(50, QChar('s')), "", "B"},
        {"serwer-\xb3\xf3\x64\xbf\r\n\r\nX\r\n", QString::fromUtf8("serwer-łódż"), "", "X"},
    };
    // A fresh temporary directory per case keeps one case's file away from the next, and
    // SCOPED_TRACE prints the raw bytes with any failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QTemporaryDir dir;
        writeRaw(dir.path(), c.content);
        const auto read = readLastLogin(dir.path());
        // A rejected database line empties only that field; the read itself still succeeds.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->server, c.server);
        EXPECT_EQ(read->login, c.login);
        EXPECT_EQ(read->database, c.database);
    }
}

TEST(LastLoginFile, MissingFileReadsAsNothing)
{
    QTemporaryDir dir;
    // With no file, the reader returns an empty optional, not three empty strings.
    EXPECT_FALSE(readLastLogin(dir.path()).has_value());
}

TEST(LastLoginFile, WritesThreeCrLfLinesAndReadsThemBack)
{
    QTemporaryDir dir;
    // Every line, the last one included, ends in CRLF, and an empty login is written as an empty
    // line.
    ASSERT_TRUE(writeLastLogin(dir.path(), {"127.0.0.1:5432", "", "ROLVANA"}));
    QFile f(lastLoginPath(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("127.0.0.1:5432\r\n\r\nROLVANA\r\n"));
    const auto read = readLastLogin(dir.path());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->database, "ROLVANA");
}

TEST(LastLoginFile, UnwritableDirectoryReportsFalse)
{
    QTemporaryDir dir;
    // A directory that does not exist is not created; the write reports false.
    EXPECT_FALSE(writeLastLogin(dir.path() + "/brak/katalogu", {"a", "", "b"}));
}

} // namespace
