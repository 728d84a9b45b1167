// The whole start-up as a clerk goes through it: splash, login dialog, main
// window, shutdown; driven through the real dialogs on the offscreen platform.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/SplashForm.h"
#include "app/Startup.h"
#include "app/dmRolvana.h"
#include "app/fmED_SLOWNIK_KCH.h"
#include "app/fmLogin.h"
#include "app/fmMenuG.h"
#include "app/fmStartWindow.h"
#include "platform/ui/Messages.h"
#include "tests/app/Clerk.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using platform::db::ConnectionParams;
namespace ui = platform::ui;

namespace {

// Name of the database this suite runs on.
const QString kDb = QStringLiteral("t_app_startup");

using testsupport::Clerk;
using testsupport::LoginAttempt;

// One "[caption] text" line per recorded box, printed when a box check fails.
std::string describe(const ui::ScriptedResponder &boxes)
{
    std::string out;
    for (const ui::MessageRequest &b : boxes.shown())
        out += "[" + b.caption.toStdString() + "] " + b.text.toStdString() + "\n";
    return out;
}

// A database suite with demo data whose clerk operator is created once for the whole suite.
class StartupTest : public testsupport::DatabaseSuite<StartupTest> {
public:
    static QString databaseName() { return kDb; }
    static bool demoData() { return true; }
    static void prepareDatabase()
    {
        // Kept in a static so every test logs in with the same password, which mixes semicolon,
        // equals sign, quotes, backslash and a blank.
        clerkParams = new ConnectionParams(testsupport::createOperator(
            kDb, "urzednik", "pa;ss=w'o\"rd \\x", {"m_przeglad", "m_wydruk"}));
        TfmStartWindow::PauzaMs = 0;
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skipped test returns before changing the working directory or writing any file.
        if (IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        // Start-up reads and writes its ini, ROLLOGIN.OST and the events log in the current
        // directory, so each test works in a fresh temporary one.
        QDir::setCurrent(work.path());
        // Login globals are cleared so nothing from a previous test reaches the dialog.
        BazaSerwer.clear();
        BazaLogin.clear();
        BazaHaslo.clear();
        NazwaBazy = "ROLVANA";
        writeConfiguration(true);
        // Created after the configuration is written; TearDown frees it again.
        TLogger::CreateEventsLogger();
    }

    // The configuration the start-up reads: the version library built with the
    // program, and (unless left out) no shared operator base.
    void writeConfiguration(bool withOperatorKey)
    {
        QFile f(work.filePath("KXVVelta.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray ini = "[Konfiguracja_Velta]\r\n";
        if (withOperatorKey)
            ini += "Operator=0\r\n";
        ini += "Katalog_Projektu=" ROLVANA_BIN_DIR "\r\n";
        ini += "WERSJEVDLL=" ROLVANA_BIN_DIR "/libWersjeV.so\r\n";
        f.write(ini);
    }
    void TearDown() override { TLogger::FreeEventsLogger(); }

    QByteArray fileContent(const QString &name) const
    {
        QFile f(work.filePath(name));
        // A missing file reads as empty, so a content check fails instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString eventsLog() const
    {
        const QStringList logs = QDir(work.path()).entryList({"*.Events.log"});
        // The first file matching *.Events.log, or empty when there is none.
        return logs.isEmpty() ? QString() : QString::fromUtf8(fileContent(logs.first()));
    }

    static ConnectionParams *clerkParams;
    QTemporaryDir work;
};

ConnectionParams *StartupTest::clerkParams = nullptr;

TEST_F(StartupTest, WrongPasswordKeepsTheDialogThenTheMainWindowOpens)
{
    ui::ScriptedResponder boxes;
    Clerk clerk;
    // The second attempt types the login in capitals: it still succeeds, the caption shows it in
    // lower case, and the log keeps it as typed.
    clerk.attempts = {{server(), "urzednik", "zle-haslo", kDb},
                      {server(), "URZEDNIK", clerkParams->password, kDb}};

    EXPECT_EQ(runStartup(), 0);

    ASSERT_EQ(boxes.shown().size(), 1u) << describe(boxes);
    const ui::MessageRequest &box = boxes.shown().front();
    EXPECT_EQ(box.caption, "Błąd");
    EXPECT_TRUE(box.text.startsWith("Błąd rejestracji do bazy danych " + kDb + "\n")) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("\nNiepoprawny identyfikator lub hasło.")))
        << "the reason in Polish: " << box.text.toStdString();
    EXPECT_EQ(clerk.loginDialogsSeen, 1) << "the dialog stays open for another attempt";

    ASSERT_EQ(clerk.menuPanels.size(), 5);
    EXPECT_EQ(clerk.menuPanels[1], "Korvex 6 Velta 2013 (13.4.2)");
    EXPECT_EQ(clerk.menuPanels[2], "Serwer : " + server());
    EXPECT_EQ(clerk.menuPanels[3], "Baza danych : " + kDb);
    EXPECT_EQ(clerk.menuCaption, "MENU GŁÓWNE użytkownik: urzednik");
    EXPECT_EQ(Uprawnienia, 0x30);
    EXPECT_TRUE(NazwyWlasne) << "the demo options are read";

    // Server, an empty line, then the database: no login is stored in the file.
    EXPECT_EQ(fileContent("ROLLOGIN.OST"), (server() + "\r\n\r\n" + kDb + "\r\n").toUtf8());
    EXPECT_TRUE(eventsLog().contains("Połączono do bazy: " + kDb + " na serwerze: " + server() +
                                     " przez użytkownika: URZEDNIK"))
        << eventsLog().toStdString();
    EXPECT_EQ(dmRolvana, nullptr) << "the shutdown frees the data module";
}

TEST_F(StartupTest, KoniecEndsTheProgramWithTheWindowsLeftOpen)
{
    ui::ScriptedResponder boxes;
    Clerk clerk;
    clerk.attempts = {{server(), "urzednik", clerkParams->password, kDb}};
    QPointer<QWidget> dictionary;
    bool dictionaryShown = false;
    // Runs once the main menu is up: opens the holding-kinds dictionary, records whether it is
    // visible, then ends the program through Koniec.
    clerk.atMenu = [&] {
        OtworzSlownikWladania(true);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfmED_SLOWNIK_KCH *>(w))
                dictionary = w;
        dictionaryShown = dictionary && dictionary->isVisible();
        fmMenuG->Akcja("ActionKoniec")->trigger();
    };

    EXPECT_EQ(runStartup(), 0);

    EXPECT_TRUE(boxes.shown().empty()) << describe(boxes);
    ASSERT_TRUE(dictionaryShown);
    EXPECT_FALSE(clerk.loopOutlivedMenu) << "the open dictionary kept the program running";
    EXPECT_TRUE(dictionary.isNull()) << "the dictionary goes before its connection";
    EXPECT_EQ(fileContent("ROLLOGIN.OST"), (server() + "\r\n\r\n" + kDb + "\r\n").toUtf8());
    EXPECT_EQ(dmRolvana, nullptr);
    EXPECT_EQ(fmMenuG, nullptr);
}

TEST_F(StartupTest, CancelledDialogEndsTheProgramAndKeepsTheLastLoginFile)
{
    // A file from an earlier session prefills the database field with "INNA" and must survive a
    // cancelled dialog byte for byte.
    const QByteArray previous = "inny-serwer\r\n\r\nINNA\r\n";
    {
        QFile f(work.filePath("ROLLOGIN.OST"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(previous);
    }
    ui::ScriptedResponder boxes;
    Clerk clerk;
    LoginAttempt cancel;
    cancel.cancel = true;
    clerk.attempts = {cancel};

    EXPECT_EQ(runStartup(), 0);

    EXPECT_EQ(clerk.databaseFieldOnOpen, QStringList{"INNA"});
    EXPECT_TRUE(clerk.menuPanels.isEmpty());
    EXPECT_TRUE(boxes.shown().empty()) << describe(boxes);
    EXPECT_EQ(fileContent("ROLLOGIN.OST"), previous);
    EXPECT_TRUE(BazaSerwer.isEmpty());
    EXPECT_EQ(dmRolvana, nullptr);
}

TEST_F(StartupTest, BlankLoginOrPasswordIsRefusedBeforeConnecting)
{
    ui::ScriptedResponder boxes;
    Clerk clerk;
    LoginAttempt cancel;
    cancel.cancel = true;
    // A login of blanks only and a password of one blank are each refused with their own box; the
    // final cancel ends the program.
    clerk.attempts = {{server(), "  ", "x", kDb}, {server(), "urzednik", " ", kDb}, cancel};

    EXPECT_EQ(runStartup(), 0);

    ASSERT_EQ(boxes.shown().size(), 2u) << describe(boxes);
    EXPECT_EQ(boxes.shown()[0].text, "Nazwa użytkownika nie może być pusta!");
    EXPECT_EQ(boxes.shown()[0].caption, "Rejestracja");
    EXPECT_EQ(boxes.shown()[1].text, "Hasło nie może być puste!");
    EXPECT_EQ(dmRolvana, nullptr);
}

// An operator of another office's database reaches the server with the
// right password but may not enter this database: told so, not that the
// database is missing; a database that is missing is told as such. Each box
// names the database typed.
TEST_F(StartupTest, AnOperatorOfAnotherDatabaseIsToldItHasNoAccessToThisOne)
{
    const QString inna = kDb + "_inna";
    // A second database with its own operator, who gets a role only there.
    testsupport::createDatabase(inna);
    const ConnectionParams obcy = testsupport::createOperator(inna, "urzednik_obcy", "Haslo-O1", {"m_zmiana"});
    ui::ScriptedResponder boxes;
    Clerk clerk;
    LoginAttempt cancel;
    cancel.cancel = true;
    // The login differs in case from the created operator, yet the box names it in lower case.
    clerk.attempts = {{server(), "Urzednik_Obcy", obcy.password, kDb},
                      {server(), "urzednik", clerkParams->password, "t_app_nie_ma"}, cancel};

    EXPECT_EQ(runStartup(), 0);

    ASSERT_EQ(boxes.shown().size(), 2u) << describe(boxes);
    EXPECT_EQ(boxes.shown()[0].text, "Błąd rejestracji do bazy danych " + kDb + "\nOperator urzednik_obcy nie ma "
                                     "dostępu do bazy danych " + kDb + ". Dostęp nadaje administrator.");
    EXPECT_EQ(boxes.shown()[1].text, "Błąd rejestracji do bazy danych t_app_nie_ma\n"
                                     "Na serwerze nie ma bazy danych o podanej nazwie.");
    EXPECT_EQ(clerk.loginDialogsSeen, 1) << "the dialog stays open for another attempt";
    EXPECT_TRUE(clerk.menuPanels.isEmpty());
    EXPECT_EQ(dmRolvana, nullptr);
}

TEST_F(StartupTest, WithoutTheOperatorKeyTheInformationComesFirst)
{
    // Rewrites the configuration without the Operator key; the dialog still opens once.
    writeConfiguration(false);
    ui::ScriptedResponder boxes;
    Clerk clerk;
    LoginAttempt cancel;
    cancel.cancel = true;
    clerk.attempts = {cancel};

    EXPECT_EQ(runStartup(), 0);

    ASSERT_EQ(boxes.shown().size(), 1u) << describe(boxes);
    EXPECT_EQ(boxes.shown()[0].caption, "Informacja");
    EXPECT_EQ(boxes.shown()[0].text,
              "Brak klucza Operator = 1 w pliku KXVVelta.ini w sekcji [Konfiguracja_Velta].\n"
              "Program nie będzie korzystał ze wspólnej bazy operatorów.");
    EXPECT_EQ(clerk.loginDialogsSeen, 1);
}

} // namespace
