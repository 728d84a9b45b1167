// Why a file failed, in Polish: the reasons a clerk meets when saving a
// printout or a document where it cannot go.
#include "platform/os/FileError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace platform::os;

// Each failing open is turned into a Polish reason by fileErrorReason. A file that opened gives an
// empty string. systemErrorReason takes a raw errno value, and for a number it does not know it
// puts that number into the text.
TEST(FileError, SystemReasonsOfFailedFilesInPolish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ordinary file named plik stands where a directory is needed, so opening plik/raport.pdf
    // fails with the not-a-directory reason.
    QFile blocker(dir.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("brak/raport.pdf")), "nie ma takiego pliku ani katalogu"},
        {dir.filePath(QStringLiteral("plik/raport.pdf")), "część ścieżki nie jest katalogiem"},
        {dir.path(), "wskazana ścieżka jest katalogiem"},
    };
    // The third case opens the temporary directory itself for writing, which fails with the
    // is-a-directory reason.
    for (const auto &c : cases) {
        QFile file(c.path);
        // The path is printed on failure, so a case that opens when it should not can be
        // identified.
        ASSERT_FALSE(file.open(QIODevice::WriteOnly)) << c.path.toStdString();
        EXPECT_EQ(fileErrorReason(file), QString::fromUtf8(c.reason)) << file.errorString().toStdString();
    }
    QFile fine(dir.filePath(QStringLiteral("dobry")));
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    EXPECT_EQ(fileErrorReason(fine), QString());
    EXPECT_EQ(systemErrorReason(EPERM), QStringLiteral("operacja niedozwolona: brak uprawnień do pliku lub katalogu"));
    EXPECT_EQ(systemErrorReason(ENOSPC), QStringLiteral("brak miejsca na dysku"));
    EXPECT_EQ(systemErrorReason(1234), QStringLiteral("błąd systemu nr 1234"));
}
