/*
 * Exercises IniFile on real files in a temporary directory. Lookups ignore the case of section and
 * key names, trim names and values, and take the first occurrence of a duplicate section. They
 * ignore lines without '=' and lines starting with ';'. Writes rewrite the file in place and keep
 * its comments, blank lines and line endings. The fixture writes and reads raw bytes, so tests
 * compare exact file content. Other tests cover a missing file, Windows-1250 input, two objects
 * over one file, and failed writes that must keep the old file.
 */
#include "platform/os/IniFile.h"
#include "platform/text/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using platform::os::IniFile;
using platform::os::IniFileError;

namespace {

// Each test gets a fresh QTemporaryDir, so no file is left over from another test.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("KXVVelta.ini")) const
    {
        return dir.filePath(name);
    }

    // An ASSERT inside this void helper only ends the helper, not the test. The QFile is closed
    // when it goes out of scope, so the bytes are on disk before IniFile reads them.
    void writeBytes(const QByteArray &bytes, const QString &name = QStringLiteral("KXVVelta.ini"))
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives an empty array when the file is missing, so a missing file and an empty file compare
    // the same.
    QByteArray readBytes(const QString &name = QStringLiteral("KXVVelta.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// Each line probes one rule: a comment, a key before any section, spaces around a name and value,
// a key containing a space, a quoted value, a lone quote, an empty value, '=' inside a value, a
// line without '=', and a second section differing only in case and spaces.
const char *const kConfig =
    "; comment = not a key\n"
    "top=outside any section\n"
    "[Konfiguracja_Velta]\n"
    "  Katalog_Projektu = C:\\Projekt  \n"
    "Korvex marvik=  /opt/map.so\n"
    "Quoted=\"  padded  \"\n"
    "Lone=\"\n"
    "Empty=\n"
    "Expr=a=b\n"
    "no equals sign here\n"
    "; Hidden=1\n"
    "[ DLL ]\n"
    "KORVEX=first\n"
    "[dll]\n"
    "KORVEX=second\n"
    "Extra=x\n";

// Rows whose expected value is "<default>" assert that the key is not found.
struct LookupCase {
    const char *section;
    const char *key;
    const char *expected;
};

} // namespace

TEST_F(IniFileTest, LooksUpValuesByWindowsRules)
{
    writeBytes(kConfig);
    const IniFile ini(path());
    // Enclosing quotes are removed but the spaces inside them are kept, while a single quote stays
    // as it is. A value is split at its first '=' only, so Expr reads "a=b". Keys of the second
    // [dll] section are never seen.
    const LookupCase cases[] = {
        {"konfiguracja_velta", "KATALOG_PROJEKTU", "C:\\Projekt"},
        {"Konfiguracja_Velta", "korvex MARVIK", "/opt/map.so"},
        {"Konfiguracja_Velta", "Quoted", "  padded  "},
        {"Konfiguracja_Velta", "Lone", "\""},
        {"Konfiguracja_Velta", "Empty", ""},
        {"Konfiguracja_Velta", "Expr", "a=b"},
        {"Konfiguracja_Velta", "; Hidden", "<default>"},
        {"Konfiguracja_Velta", "Hidden", "<default>"},
        {"Konfiguracja_Velta", "no equals sign here", "<default>"},
        {"Konfiguracja_Velta", "KORVEX", "<default>"},
        {"Konfiguracja_Velta", "top", "<default>"},
        {"Dll", "korvex", "first"},
        {"DLL", "Extra", "<default>"},
        {"Brak", "KORVEX", "<default>"},
    };
    // The failure message names the section and key of the failing row.
    for (const LookupCase &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << "[" << c.section << "] " << c.key;
}

// readInteger trims spaces and rejects trailing characters ("12abc") or an empty value, returning
// the default. readBool treats 0 as false and any other integer as true. A non-numeric value gives
// the default, as the two "bad" calls with opposite defaults show.
TEST_F(IniFileTest, ReadsNumbersAndSwitchesOrGivesTheDefault)
{
    writeBytes("[S]\nn= 12 \nneg=-3\nbad=12abc\nempty=\nzero=0\none=1\ntwo=2\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "n", 99), 12);
    EXPECT_EQ(ini.readInteger("S", "neg", 99), -3);
    EXPECT_EQ(ini.readInteger("S", "bad", 99), 99);
    EXPECT_EQ(ini.readInteger("S", "empty", 99), 99);
    EXPECT_EQ(ini.readInteger("S", "missing", 99), 99);
    EXPECT_FALSE(ini.readBool("S", "zero", true));
    EXPECT_TRUE(ini.readBool("S", "one", false));
    EXPECT_TRUE(ini.readBool("S", "two", false));
    EXPECT_TRUE(ini.readBool("S", "bad", true));
    EXPECT_FALSE(ini.readBool("S", "bad", false));
}

// Listings keep file order and the first spelling of each section name. readSectionValues gives
// key=value with the quotes already removed. valueExists is true even for an empty value.
TEST_F(IniFileTest, ListsSectionsKeysAndValuesInFileOrder)
{
    writeBytes(kConfig);
    const IniFile ini(path());
    EXPECT_EQ(ini.readSections(), QStringList({"Konfiguracja_Velta", "DLL"}));
    EXPECT_EQ(ini.readSection("KONFIGURACJA_VELTA"),
              QStringList({"Katalog_Projektu", "Korvex marvik", "Quoted", "Lone", "Empty", "Expr"}));
    EXPECT_EQ(ini.readSectionValues("dll"), QStringList({"KORVEX=first"}));
    EXPECT_EQ(ini.readSectionValues("Konfiguracja_Velta").value(2), "Quoted=  padded  ");
    EXPECT_TRUE(ini.readSection("Brak").isEmpty());
    EXPECT_TRUE(ini.sectionExists("dll"));
    EXPECT_FALSE(ini.sectionExists("Brak"));
    EXPECT_TRUE(ini.valueExists("konfiguracja_velta", "EMPTY"));
    EXPECT_FALSE(ini.valueExists("Konfiguracja_Velta", "Hidden"));
}

// Reading must not create the file as a side effect.
TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedByReading)
{
    const IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

// An existing key keeps its original spelling but loses the spaces around '='. A new key goes
// after the section's last entry, before its trailing blank lines. A new section is appended after
// one blank line. New lines use the file's CRLF, and true is written as 1.
TEST_F(IniFileTest, RewriteKeepsLayoutAndPlacesNewEntries)
{
    writeBytes("; Rolvana\r\n"
               "[Konfiguracja_Velta]\r\n"
               "Katalog = stary\r\n"
               "; uwaga\r\n"
               "Rok_oplaty=2023\r\n"
               "\r\n"
               "\r\n"
               "[DLL]\r\n"
               "KORVEX=k\r\n");
    IniFile ini(path());
    ini.writeString("konfiguracja_velta", "KATALOG", "/home/urzad");
    ini.writeString("Konfiguracja_Velta", "Miasto", "Łódź");
    ini.writeInteger("dll", "Licznik", 7);
    ini.writeBool("Import_SWDE", "kop", true);
    EXPECT_EQ(readBytes(), QStringLiteral("; Rolvana\r\n"
                                          "[Konfiguracja_Velta]\r\n"
                                          "Katalog=/home/urzad\r\n"
                                          "; uwaga\r\n"
                                          "Rok_oplaty=2023\r\n"
                                          "Miasto=Łódź\r\n"
                                          "\r\n"
                                          "\r\n"
                                          "[DLL]\r\n"
                                          "KORVEX=k\r\n"
                                          "Licznik=7\r\n"
                                          "\r\n"
                                          "[Import_SWDE]\r\n"
                                          "kop=1\r\n")
                               .toUtf8());
}

// With no existing file, lines end in LF and sections are separated by one blank line. A key with
// spaces and Polish letters is read back without regard to case.
TEST_F(IniFileTest, NewFileIsWrittenWithLineFeeds)
{
    IniFile ini(path());
    ini.writeString("S", "Klucz z odstępem", "v");
    ini.writeString("T", "k", "w");
    EXPECT_EQ(readBytes(), QStringLiteral("[S]\nKlucz z odstępem=v\n\n[T]\nk=w\n").toUtf8());
    EXPECT_EQ(ini.readString("s", "KLUCZ Z ODSTĘPEM"), "v");
}

// deleteKey removes only that key's line. eraseSection also removes comment lines inside the
// section. Names that do not exist change nothing.
TEST_F(IniFileTest, DeletesKeysAndErasesWholeSections)
{
    writeBytes("[A]\na=1\n; o A\nb=2\n[B]\nc=3\n; o B\n[C]\nd=4\n");
    IniFile ini(path());
    ini.deleteKey("a", "A");
    ini.deleteKey("A", "missing");
    ini.eraseSection("b");
    ini.eraseSection("missing");
    EXPECT_EQ(readBytes(), QByteArray("[A]\n; o A\nb=2\n[C]\nd=4\n"));
}

// A Windows-1250 file is read correctly, and any write saves the whole file as UTF-8 while keeping
// its CRLF line ends.
TEST_F(IniFileTest, OldWindows1250FileOpensAndIsRewrittenAsUtf8)
{
    writeBytes(platform::text::toCp1250(QStringLiteral("[Urząd]\r\nNazwa=Gmina Łęczyca\r\n")));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("URZĄD", "Nazwa"), "Gmina Łęczyca");
    ini.writeString("Urząd", "Miasto", "Żółkiew");
    EXPECT_EQ(readBytes(),
              QStringLiteral("[Urząd]\r\nNazwa=Gmina Łęczyca\r\nMiasto=Żółkiew\r\n").toUtf8());
}

// Each read sees the file's current content, so one object's write is visible through another.
TEST_F(IniFileTest, ObjectsOverOneFileSeeEachOthersWrites)
{
    IniFile first(path());
    IniFile second(path());
    first.writeString("S", "k", "1");
    EXPECT_EQ(second.readString("S", "k"), "1");
    second.writeString("S", "k", "2");
    EXPECT_EQ(first.readString("S", "k"), "2");
}

TEST_F(IniFileTest, FailedWriteInReadOnlyDirectoryKeepsTheOldFile)
{
    // Root can write into a directory without write permission, so the write would not fail there.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories";
    writeBytes("[S]\nk=old\n");
    // Without write permission on the directory the save must fail. The test expects an
    // IniFileError whose message starts with the path.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    IniFile ini(path());
    try {
        ini.writeString("S", "k", "new");
        ADD_FAILURE() << "no error";
    } catch (const IniFileError &e) {
        EXPECT_TRUE(e.message().startsWith("Nie można zapisać pliku " + path())) << e.what();
    }
    // Permissions are restored before the file is read back and before the temporary directory is
    // removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(), QByteArray("[S]\nk=old\n"));
}

// A file-size limit makes the write itself fail, for any user.
TEST_F(IniFileTest, FailedWriteKeepsTheOldFile)
{
    const QByteArray old = "[S]\nk=old\n";
    writeBytes(old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A limit of the old size plus 4 bytes lets the writing begin but stops the 200-character
    // value. SIGXFSZ is ignored so the write returns an error instead of killing the process.
    small.rlim_cur = rlim_t(old.size() + 4);
    setrlimit(RLIMIT_FSIZE, &small);

    IniFile ini(path());
    bool raised = false;
    try {
        ini.writeString("S", "k", QString(200, QLatin1Char('x')));
    } catch (const IniFileError &e) {
        raised = e.message().startsWith("Nie można zapisać pliku " + path());
    }
    // The limit and the signal handler are restored before the checks, so later writes are
    // unaffected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(readBytes(), old);
    // Only the original file remains, so nothing written on the way to the failed save is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"KXVVelta.ini"}));
}
