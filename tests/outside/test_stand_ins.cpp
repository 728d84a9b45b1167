// The stand-ins of the outside libraries, loaded as the program loads them,
// against what the program relies on.
#include "app/BibliotekaIntegracjiInterfejs.h"
#include "app/ParaParametru.h"
#include "platform/os/Library.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::os::Library;

namespace {

// The directory of built binaries, given by the build.
const QString kBin = QStringLiteral(ROLVANA_BIN_DIR);

TEST(SystemEGB, ConnectNeedsServerLoginAndPasswordAndExplainsARefusal)
{
    Library lib(kBin + "/libSystemEGB.so");
    ASSERT_TRUE(lib.isLoaded()) << lib.errorString().toStdString();
    auto connect = lib.function<TEDIConnect>("EDIConnect");
    auto connectExt = lib.function<TEDIConnectExt>("EDIConnectExt");
    auto freeText = lib.function<TEDIFree>("EDIFree");
    auto state = lib.function<const char *(*)()>("EGB_Stan");
    ASSERT_TRUE(connect && connectExt && freeText && state);

    struct Case {
        const char *text;
        int32_t expected;
    };
    // A full text connects (1); an empty password, an empty login or an empty text is refused (0).
    for (const Case &c : {Case{"db.local:5432;jan;pa;ss", 1}, Case{"db.local;jan;", 0},
                          Case{"db.local;;x", 0}, Case{"", 0}}) {
        char *message = nullptr;
        EXPECT_EQ(connect(c.text, &message), c.expected) << c.text;
        // A message comes back exactly when the call fails, and it must be released through
        // EDIFree.
        EXPECT_EQ(message != nullptr, c.expected == 0) << c.text;
        if (message) {
            EXPECT_NE(std::string(message).find("System EGB"), std::string::npos);
            freeText(message);
        }
    }

    char *message = nullptr;
    EXPECT_EQ(connectExt("Provider=X;Data Source=s;", "jan", "pw", "/proj/", &message), 1);
    EXPECT_EQ(message, nullptr);
    // EGB_Stan records the last call as its name and arguments joined by ';', with the password
    // left out.
    EXPECT_STREQ(state(), "EDIConnectExt;Provider=X;Data Source=s;;jan;/proj/")
        << "the password stays out";
    EXPECT_EQ(connectExt("", "jan", "pw", "/proj/", &message), 0);
    ASSERT_NE(message, nullptr);
    freeText(message);
}

TEST(SystemEGB, MapShowsEveryParcelItWasGiven)
{
    Library lib(kBin + "/libSystemEGB.so");
    auto report = lib.function<TVL_raport>("VL_raport");
    // VL_data must be exported as well, though only VL_raport is called.
    ASSERT_TRUE(report && lib.resolve("VL_data"));

    std::vector<TDzialkaVL> parcels(1000);
    // Zeroing first leaves the fixed-width fields NUL-terminated after only the text is copied in,
    // including Warstwa, copied without its terminator.
    std::memset(parcels.data(), 0, parcels.size() * sizeof(TDzialkaVL));
    for (size_t i = 0; i < parcels.size(); ++i) {
        std::memcpy(parcels[i].Warstwa, "G5DZE", 5);
        const std::string id = "146501_1.0001." + std::to_string(i + 1);
        std::memcpy(parcels[i].Identyfikator, id.data(), id.size());
    }
    EXPECT_EQ(report("KXDBVIEW", parcels.data(), 1000, 0), 1);

    QWidget *window = nullptr;
    // The report window is found among the top-level widgets by its object name; the last visible
    // match is taken.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "VL_raport" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().endsWith("KXDBVIEW"));
    auto *list = window->findChild<QListWidget *>("Dzialki");
    // One list line per parcel given, as "layer: identifier".
    ASSERT_EQ(list->count(), 1000);
    EXPECT_EQ(list->item(0)->text(), "G5DZE: 146501_1.0001.1");
    EXPECT_EQ(list->item(999)->text(), "G5DZE: 146501_1.0001.1000");
    window->close();
}

TEST(WersjeV, AnythingButAVersionTestWithItsBuffersIsAFailedCall)
{
    Library lib(kBin + "/libWersjeV.so");
    auto proc = lib.function<TProcParametrow>("ProcWersjeV");
    ASSERT_TRUE(proc) << lib.errorString().toStdString();

    // Arrays rather than string literals, since the table's fields are writable char pointers.
    char name[] = "Nazwa_funkcji";
    char other[] = "LogujOperatora";
    char test[] = "TestWersji";
    TParaParametru unknown[] = {{name, other}, {nullptr, nullptr}};
    EXPECT_EQ(proc(unknown), 1);
    TParaParametru noBuffers[] = {{name, test}, {nullptr, nullptr}};
    EXPECT_EQ(proc(noBuffers), 1);
}

TEST(WersjeV, VersionTestReadsTheServerAsTheLoginDoesAndGivesTheProjectDirectory)
{
    if (!testsupport::serverConfigured())
        GTEST_SKIP() << "no database server";
    const platform::db::ConnectionParams admin = testsupport::createDatabase("t_outside_wersjev");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("KXVVelta.ini");
    // The '*' value is expected to resolve to a directory beside the INI file: <dir>/projekt/.
    testsupport::writeFile(ini, "[Konfiguracja_Velta]\r\nKatalog_Projektu=*projekt\r\n");

    Library lib(kBin + "/libWersjeV.so");
    auto proc = lib.function<TProcParametrow>("ProcWersjeV");
    ASSERT_TRUE(proc) << lib.errorString().toStdString();

    // A refusal would show the library's own box; note it and close it.
    QStringList boxes;
    // A message box runs its own event loop, so this 10 ms timer still fires while proc blocks,
    // records the box's text and closes it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->close();
        }
    });
    closer.start();

    // A deque keeps earlier strings in place as more are pushed, so the pointers in the table stay
    // valid.
    std::deque<std::string> texts;
    auto text = [&texts](const QString &value) {
        texts.push_back(value.toStdString());
        return texts.back().data();
    };
    char status[21] = {};
    char project[500] = {};
    char computed[500] = {};
    // The server in bracketed form, e.g. "[localhost]:5432", as the login reads it.
    const QString bracketed = "[" + admin.host + "]:" + QString::number(admin.port);
    TParaParametru table[] = {
        {text("Nazwa_funkcji"), text("TestWersji")},
        {text("Wyniki_Obliczony_Projekt"), computed},
        {text("Wyniki_Katalog_Projektu"), project},
        {text("Status"), status},
        {text("Sciezka_Zbioru_INI"), text(ini)},
        {text("Baza_login"), text(admin.user)},
        {text("Baza_haslo"), text(admin.password)},
        {text("Baza_nazwaBazy"), text("t_outside_wersjev")},
        {text("Baza_serwer"), text(bracketed)},
        {nullptr, nullptr},
    };
    // A passed version test returns 2, shows no box, and writes a status beginning "20".
    EXPECT_EQ(proc(table), 2);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(std::string(status, 2), "20") << status;
    EXPECT_EQ(std::string(project), (dir.path() + "/projekt/").toStdString());
}

} // namespace

namespace {

// The land-register viewer refuses, with a Polish message and exit code 1,
// a missing key, malformed connection input and a server it cannot reach.
TEST(Orvant, RefusesBadInputWithAMessage)
{
    struct Case {
        QStringList args;
        QByteArray input;
        const char *message;
    };
    // No key, a non-numeric key, a server alone, empty input, and a server at port 1 that refuses
    // the connection.
    const std::vector<Case> cases = {
        {{}, "s;u;p;d\n", "Podaj kod działki"},
        {{QStringLiteral("12x")}, "s;u;p;d\n", "Podaj kod działki"},
        {{QStringLiteral("12")}, "tylko-serwer\n", "Niepoprawne dane połączenia"},
        {{QStringLiteral("12")}, "", "Niepoprawne dane połączenia"},
        {{QStringLiteral("12")}, "127.0.0.1:1;jan;ta;jne;baza\n", "Nie można połączyć"},
    };
    for (const Case &c : cases) {
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the viewer run with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        viewer.setProcessEnvironment(env);
        viewer.start(kBin + QStringLiteral("/Orvant"), c.args);
        ASSERT_TRUE(viewer.waitForStarted());
        viewer.write(c.input);
        viewer.closeWriteChannel();
        ASSERT_TRUE(viewer.waitForFinished(30000));
        EXPECT_EQ(viewer.exitCode(), 1) << c.message;
        // Standard error is decoded in the local encoding and the expected text from UTF-8, so the
        // Polish letters compare equal.
        EXPECT_TRUE(QString::fromLocal8Bit(viewer.readAllStandardError()).contains(QString::fromUtf8(c.message)))
            << c.message;
    }
}

} // namespace
