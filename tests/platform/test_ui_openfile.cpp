// Opening files with the desktop's program: the desktop's tools (xdg-open,
// xdg-mime) and its program entries are faked in a directory of their own,
// which is all the path holds.
#include "platform/ui/Messages.h"
#include "platform/ui/OpenFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

// Fixture: a temporary directory with bin, data/applications and defaults; PATH is set to bin
// alone and XDG_DATA_HOME to data, so the code under test finds only the faked tools and program
// entries.
class OpenFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *sub : {"bin", "data/applications", "defaults"})
            QDir(dir.path()).mkpath(sub);
        // xdg-mime answers from defaults/<type with "_" for "/">; shell
        // built-ins only, as the path holds nothing else.
        writeScript("bin/xdg-mime", "#!/bin/sh\nf=\"" + dir.filePath("defaults").toUtf8()
                                        + "/${3%%/*}_${3#*/}\"\n[ -f \"$f\" ] && read -r e < \"$f\" && echo \"$e\"\nexit 0\n");
        // The real values are kept before being overridden so TearDown can put them back.
        saved = {{"PATH", qgetenv("PATH")}, {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")}};
        // With bin holding nothing but the fakes, no real xdg-open or other tool can be found.
        qputenv("PATH", dir.filePath("bin").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        writeFile("pismo.rtf", "{\\rtf1 uzasadnienie}");
        writeFile("dane.csv", "a;b\n1;2\n");
    }
    void TearDown() override
    {
        for (const auto &[name, value] : saved)
            qputenv(name, value);
    }

    // The file is closed when f goes out of scope, before any script is run; an ASSERT failing
    // here returns from this helper only.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void writeScript(const QString &name, const QByteArray &content)
    {
        writeFile(name, content);
        // Owner-only read, write and execute, enough for the shell to run it.
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An xdg-open that notes what it was given.
    void installOpener()
    {
        // Appends its first argument and a line break to the file opened, one line per call.
        writeScript("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + dir.filePath("opened").toUtf8() + "\"\n");
    }
    // The default's file name follows the xdg-mime script's rule: "application/rtf" is kept in
    // defaults/application_rtf; with entryExists false the default names an entry that is not in
    // data/applications.
    void setDefault(const QString &type, const QString &entry, bool entryExists = true)
    {
        writeFile("defaults/" + QString(type).replace('/', '_'), entry.toUtf8() + "\n");
        if (entryExists)
            writeFile("data/applications/" + entry, "[Desktop Entry]\nExec=viewer %f\n");
    }
    // The detached xdg-open writes its note in its own time.
    QString opened()
    {
        QFile f(dir.filePath("opened"));
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for up to 20 s and takes the note only once it ends in a line break,
        // so a half-written line is not read; on timeout it gives an empty string.
        while (clock.elapsed() < 20000) {
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                f.close();
                if (text.endsWith('\n'))
                    return QString::fromUtf8(text).trimmed();
            }
            QThread::msleep(20);
        }
        return QString();
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char *, QByteArray>> saved;
};

} // namespace

// Each case starts from no xdg-open and no defaults, prepares its own, and expects openFile to
// fail with one warning box of the given text.
TEST_F(OpenFileTest, AFailedOpenIsToldInPolish)
{
    const QString rtf = dir.filePath("pismo.rtf");
    const QString cannot = "Nie można otworzyć pliku:\n" + rtf;
    struct Case {
        const char *name;
        std::function<void()> prepare;
        QString path, expected;
    } cases[] = {
        {"missing file", [] {}, dir.filePath("brak.rtf"), "Nie znaleziono pliku:\n" + dir.filePath("brak.rtf")},
        {"no xdg-open", [&] { setDefault("application/rtf", "viewer.desktop"); }, rtf,
         cannot + "\nNa tym komputerze nie ma programu xdg-open, przez który otwiera się pliki programami "
                  "pulpitu (pakiet xdg-utils). Zgłoś to administratorowi."},
        {"no program for the type", [&] { installOpener(); }, rtf,
         cannot + "\nBrak programu do otwierania plików tego typu (application/rtf)."},
        {"the named program is gone",
         [&] {
             installOpener();
             setDefault("application/rtf", "gone.desktop", false);
         },
         rtf, cannot + "\nBrak programu do otwierania plików tego typu (application/rtf)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath("bin/xdg-open"));
        QDir(dir.filePath("defaults")).removeRecursively();
        QDir(dir.path()).mkpath("defaults");
        c.prepare();
        // shown() lists each box the call put up, with its text and icon.
        ui::ScriptedResponder boxes;
        EXPECT_FALSE(ui::openFile(c.path));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.expected) << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(boxes.shown()[0].icon, ui::Icon::Warning);
    }
    // Checked after all cases: none of them got as far as running the opener.
    EXPECT_FALSE(QFile::exists(dir.filePath("opened"))) << "nothing was handed to xdg-open";
}

TEST_F(OpenFileTest, AFileOfATypeWithAProgramGoesToXdgOpen)
{
    installOpener();
    setDefault("application/rtf", "viewer.desktop");
    ui::ScriptedResponder boxes;
    EXPECT_TRUE(ui::openFile(dir.filePath("pismo.rtf")));
    EXPECT_EQ(opened(), dir.filePath("pismo.rtf"));
    EXPECT_TRUE(boxes.shown().empty());
}

// Only text/plain has a default, so the CSV file opens through the default of its parent type.
TEST_F(OpenFileTest, ADerivedTypeOpensWithTheProgramOfItsParent)
{
    installOpener();
    setDefault("text/plain", "editor.desktop");
    ui::ScriptedResponder boxes;
    EXPECT_TRUE(ui::openFile(dir.filePath("dane.csv")));
    EXPECT_EQ(opened(), dir.filePath("dane.csv"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OpenFileTest, AnAddressNeedsABrowser)
{
    installOpener();
    const QUrl page("https://example.org/produkty");
    ui::ScriptedResponder boxes;
    // xdg-open is there, but there is no x-scheme-handler/https default, so the address is
    // refused.
    EXPECT_FALSE(ui::openUrl(page));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Nie można otworzyć adresu:\nhttps://example.org/produkty\nBrak programu do przeglądania stron WWW.");

    setDefault("x-scheme-handler/https", "browser.desktop");
    // clear() empties the recorded boxes before the second try.
    boxes.clear();
    EXPECT_TRUE(ui::openUrl(page));
    // The opener is given the address as text, as QUrl::toString writes it.
    EXPECT_EQ(opened(), page.toString());
    EXPECT_TRUE(boxes.shown().empty());
}
