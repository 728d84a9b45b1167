// The land-register system library binding, and the start-up's outside calls
// as a clerk meets them: operator login through the operator library (a test
// library, tests/outside), the version test (stand-in), the land-register
// system library (stand-in) and the connection from the operator's link.
#include "app/BibliotekaIntegracji.h"
#include "app/Globals.h"
#include "app/KonfiguracjaBibliotek.h"
#include "app/Logger.h"
#include "app/SplashForm.h"
#include "app/Startup.h"
#include "app/dmRolvana.h"
#include "app/fmLogin.h"
#include "app/fmMenuG.h"
#include "app/fmStartWindow.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/os/Library.h"
#include "platform/ui/Messages.h"
#include "tests/app/Clerk.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace ui = platform::ui;
using platform::db::ConnectionParams;

namespace {

// Every library these tests load is named by an absolute path under this directory, which comes
// from the ROLVANA_BIN_DIR build definition.
const QString kBin = QStringLiteral(ROLVANA_BIN_DIR);
// The tests name this library under the "Korvex marvik" key, and StanEgb reads its recorded state
// through the same path.
const QString kEgb = kBin + "/libSystemEGB.so";

using testsupport::readFile;
using testsupport::writeFile;

// Returns the current values of the binding's fifteen global entry-point pointers. One loop can
// then check that a load filled every one and that freeing or refusing a library reset every one
// to null.
std::vector<void *> Wejscia()
{
    // The pointers are read when Wejscia is called, so the vector shows the binding's state at
    // that moment.
    return {reinterpret_cast<void *>(EDIConnect),      reinterpret_cast<void *>(EDIConnectExt),
            reinterpret_cast<void *>(EDIFree),         reinterpret_cast<void *>(EDIDisconnect),
            reinterpret_cast<void *>(EDIChangeStatus), reinterpret_cast<void *>(EDIGetLastError),
            reinterpret_cast<void *>(EDICloseChange),  reinterpret_cast<void *>(EDIDoChange),
            reinterpret_cast<void *>(CloseChange),     reinterpret_cast<void *>(VL_change_host),
            reinterpret_cast<void *>(VL_pow_geodezyjna), reinterpret_cast<void *>(VL_raport),
            reinterpret_cast<void *>(VL_zmien_katalog), reinterpret_cast<void *>(VL_data),
            reinterpret_cast<void *>(VL_test)};
}

// What the stand-in last saw of a connect (without the password).
QString StanEgb()
{
    platform::os::Library lib(kEgb);
    auto stan = lib.function<const char *(*)()>("EGB_Stan");
    // An empty QString comes back when the library exports no EGB_Stan.
    return stan ? QString::fromLatin1(stan()) : QString();
}

// ---- The binding -----------------------------------------------------------

class Integracja : public ::testing::Test {
protected:
    // Pointing KatalogRoboczy at the temporary directory makes the binding read the KXVVelta.ini
    // that Konfiguracja writes there.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        KatalogRoboczy = work.path();
        // A load only reads configuration while nothing is bound, so any library left from another
        // test is freed first.
        ZwolnijBibliotekeIntegracji();
    }
    void TearDown() override { ZwolnijBibliotekeIntegracji(); }
    // Replaces the whole configuration file with the given text.
    void Konfiguracja(const QString &tresc) { writeFile(work.filePath("KXVVelta.ini"), tresc); }

    QTemporaryDir work;
};

// Each case must return false, show no box and leave no handle. The cases are: no file, a [DLL]
// section without the key, the value "brak", an empty value, a missing file, and a file that is
// not a library.
TEST_F(Integracja, NoUsableLibraryConfiguredGivesFalseSilently)
{
    writeFile(work.filePath("nie-biblioteka.so"), "tekst");
    const QString przypadki[] = {
        "",  // no configuration file
        "[DLL]\nKORVEX=1\n",
        "[DLL]\nKorvex marvik=brak\n",
        "[DLL]\nKorvex marvik=\n",
        "[DLL]\nKorvex marvik=" + work.filePath("brak.so") + "\n",
        "[DLL]\nKorvex marvik=" + work.filePath("nie-biblioteka.so") + "\n",
    };
    for (const QString &tresc : przypadki) {
        // Removing the file first makes the empty case mean no file at all, not the previous
        // case's file.
        QFile::remove(work.filePath("KXVVelta.ini"));
        if (!tresc.isEmpty())
            Konfiguracja(tresc);
        // A fresh responder per case keeps shown() to this case's boxes only.
        ui::ScriptedResponder boxes;
        EXPECT_FALSE(LadujBibliotekeIntegracji(true)) << tresc.toStdString();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(UchwytIntegracji, nullptr);
    }
}

// A library that loads but lacks VL_data gets exactly one INFO box and is then unloaded.
TEST_F(Integracja, LibraryWithoutVlDataIsReportedFreedAndCleared)
{
    Konfiguracja("[DLL]\nKorvex marvik=" + kBin + "/libtest_bez_wejsc.so\n");
    ui::ScriptedResponder boxes;
    EXPECT_FALSE(LadujBibliotekeIntegracji(true));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Zła wersja biblioteki DLL, brak funkcji VL_data");
    EXPECT_EQ(boxes.shown()[0].caption, "INFO");
    EXPECT_EQ(UchwytIntegracji, nullptr) << "a refused library is freed";
    for (void *wejscie : Wejscia())
        EXPECT_EQ(wejscie, nullptr) << "none of its entry points stays callable";
    // With the entry points cleared, showing parcels returns false instead of calling through a
    // null pointer.
    EXPECT_FALSE(PokazDzialkiVL({"146501_1.0001.1"}, 0));
}

TEST_F(Integracja, StandInBindsConnectsAndIsClearedWhenFreed)
{
    Konfiguracja("[DLL]\nKorvex marvik=" + kEgb + "\n");
    ui::ScriptedResponder boxes;
    ASSERT_TRUE(LadujBibliotekeIntegracji(true));
    for (void *wejscie : Wejscia())
        EXPECT_NE(wejscie, nullptr);
    char *komunikat = nullptr;
    // A connect through the bound pointer returns nonzero and leaves the message pointer null.
    EXPECT_NE(EDIConnect("srv;jan;pw", &komunikat), 0);
    EXPECT_EQ(komunikat, nullptr);

    // Loaded once: the configuration is not read again.
    Konfiguracja("[DLL]\nKorvex marvik=brak\n");
    // With a library bound, both argument values return true at once, without the rewritten
    // configuration and without a box.
    EXPECT_TRUE(LadujBibliotekeIntegracji(false));
    EXPECT_TRUE(LadujBibliotekeIntegracji(true));
    EXPECT_TRUE(boxes.shown().empty());

    ZwolnijBibliotekeIntegracji();
    EXPECT_EQ(UchwytIntegracji, nullptr);
    for (void *wejscie : Wejscia())
        EXPECT_EQ(wejscie, nullptr);
    EXPECT_FALSE(PokazDzialkiVL({"146501_1.0001.1"}, 0)) << "the map is not called once freed";
    // After freeing, the next load reads the configuration again.
    EXPECT_FALSE(LadujBibliotekeIntegracji(true)) << "now the configuration says brak";
}

TEST_F(Integracja, ParcelRecordsForTheMap)
{
    QStringList ids;
    // 1001 identifiers go in, but the record vector keeps only the first 1000.
    for (int i = 1; i <= 1001; ++i)
        ids << QString("146501_1.0001.%1").arg(i);
    // The second identifier is 60 characters long, more than its 48-byte field holds.
    ids[1] = QString(60, QChar('9'));
    const std::vector<TDzialkaVL> rekordy = RekordyDzialekVL(ids);
    ASSERT_EQ(rekordy.size(), 1000u);
    const TDzialkaVL &r = rekordy[0];
    // The layer name G5DZE is padded with zero bytes to all 16 bytes of the field.
    EXPECT_EQ(std::memcmp(r.Warstwa, "G5DZE\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    char oczekiwany[48] = "146501_1.0001.1";
    EXPECT_EQ(std::memcmp(r.Identyfikator, oczekiwany, 48), 0) << "zero bytes to the field's end";
    // 47 characters plus the terminating zero fill the 48-byte field.
    EXPECT_EQ(std::strlen(rekordy[1].Identyfikator), 47u) << "a long identifier keeps its end";

    Konfiguracja("[DLL]\nKorvex marvik=" + kEgb + "\n");
    ASSERT_TRUE(LadujBibliotekeIntegracji(true));
    // Only three identifiers are passed. The library must open a visible top-level widget named
    // VL_raport whose Dzialki list shows each record as "layer: identifier".
    EXPECT_TRUE(PokazDzialkiVL(ids.mid(0, 3), 0));
    QWidget *mapa = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "VL_raport" && w->isVisible())
            mapa = w;
    ASSERT_NE(mapa, nullptr);
    auto *lista = mapa->findChild<QListWidget *>("Dzialki");
    ASSERT_EQ(lista->count(), 3);
    EXPECT_EQ(lista->item(2)->text(), "G5DZE: 146501_1.0001.3");
    // Closing the window keeps it from showing up among the top-level widgets of later tests.
    mapa->close();
}

// ---- The link of the operator library --------------------------------------

TEST(LinkOperatora, DataSourceAndCatalogGoToTheParametersTheCredentialsApart)
{
    // The host and port are split out of Data Source. The catalog and the trimmed user come out in
    // lower case. The password passes unchanged, with its semicolon, equals sign and both quote
    // kinds.
    const ConnectionParams p = ParametryZLinku(
        "Provider=SQLOLEDB;Persist Security Info=True;Data Source=db.gmina.pl:5433;"
        "Initial Catalog=ROLVANA;",
        " Urzednik ", "pa;ss=w'o\"rd");
    EXPECT_EQ(p.host, "db.gmina.pl");
    EXPECT_EQ(p.port, 5433);
    EXPECT_EQ(p.database, "rolvana");
    EXPECT_EQ(p.user, "urzednik");
    EXPECT_EQ(p.password, "pa;ss=w'o\"rd");

    // Keys match regardless of case and surrounding spaces. A double-quoted value may hold a
    // semicolon, and a doubled single quote inside single quotes gives one quote.
    const ConnectionParams q = ParametryZLinku(
        " data source = \"srv;x\" ; INITIAL CATALOG='gm''ina';User ID=ktos;", "jan", "pw");
    EXPECT_EQ(q.host, "srv;x");
    EXPECT_EQ(q.database, "gm'ina");
    EXPECT_EQ(q.user, "jan") << "the login always comes from the login pair";

    // An empty link, or one lacking either Data Source or Initial Catalog, throws
    // std::runtime_error.
    for (const char *zly : {"", "Provider=SQLOLEDB;Data Source=srv;", "Initial Catalog=db;"})
        EXPECT_THROW(ParametryZLinku(zly, "jan", "pw"), std::runtime_error) << zly;
}

// ---- The start-up ----------------------------------------------------------

using testsupport::Clerk;

class Uruchomienie : public ::testing::Test {
protected:
    // The current directory becomes the temporary directory, so relative file names such as
    // KXVVelta.ini resolve there.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        QDir::setCurrent(work.path());
        BazaSerwer.clear();
        BazaLogin.clear();
        BazaHaslo.clear();
        NazwaBazy = "ROLVANA";
        CzyscKomunikaty();
        // A zero pause keeps the start window from delaying the test.
        TfmStartWindow::PauzaMs = 0;
        TLogger::CreateEventsLogger();
        // RV_TEST_PARAMETRY tells the test library which answer file to read.
        qputenv("RV_TEST_PARAMETRY", work.filePath("odpowiedz").toUtf8());
    }
    // Teardown undoes the logger, both variables and any bound library, so the next test starts
    // unbound.
    void TearDown() override
    {
        TLogger::FreeEventsLogger();
        qunsetenv("RV_TEST_PARAMETRY");
        qunsetenv("SYSTEMEGB_ODMOWA");
        ZwolnijBibliotekeIntegracji();
    }

    // Writes a full configuration: the operator switch, the project directory "*", the version
    // library, the given operator library, both KORVEX and KALNOR keys, and the land-register
    // library.
    void Konfiguracja(const QString &operatorTekst, const QString &bibliotekaOperatora)
    {
        writeFile(work.filePath("KXVVelta.ini"),
                  "[Konfiguracja_Velta]\nOperator=" + operatorTekst +
                      "\nKatalog_Projektu=*\nWERSJEVDLL=" + kBin +
                      "/libWersjeV.so\nKXVELTAUSERDLL=" + bibliotekaOperatora +
                      "\n[DLL]\nKORVEX=1\nKALNOR=1\nKorvex marvik=" + kEgb + "\n");
    }
    // Returns the contents of the first *.Events.log in the directory, or an empty string when
    // none exists.
    QString Zdarzenia() const
    {
        const QStringList logi = QDir(work.path()).entryList({"*.Events.log"});
        return logi.isEmpty() ? QString() : readFile(work.filePath(logi.first()));
    }

    QTemporaryDir work;
};

TEST_F(Uruchomienie, RefusedOperatorLoginShowsTheBufferLogsItAndEnds)
{
    Konfiguracja("1", kBin + "/libtest_parametry.so");
    // The first answer line is the status word; the rest are name=value pairs.
    writeFile(work.filePath("odpowiedz"), "0x00001000\nKomunikat=Brak operatora w tabeli.\n");
    ui::ScriptedResponder boxes;
    Clerk clerk;

    // runStartup returns 0 even when the operator is refused.
    EXPECT_EQ(runStartup(), 0);

    EXPECT_EQ(clerk.loginDialogsSeen, 0);
    EXPECT_TRUE(clerk.menuCaption.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString tekst = boxes.shown()[0].text;
    // The "[" right after the library's message opens the time stamp of the next buffered report.
    // The library's message reaches the buffer without a line break.
    const QString poczatek = "Wykonanie programu przerwane.\r\n\r\nSzczegóły:\r\nBrak operatora w tabeli.[";
    EXPECT_TRUE(tekst.startsWith(poczatek)) << tekst.toStdString();
    // The status word ends the text as eight hexadecimal digits.
    EXPECT_TRUE(tekst.endsWith("Operator nie został zalogowany do systemu Korvex Velta.\r\n00001000\r\n"));
    EXPECT_TRUE(Zdarzenia().contains("Brak operatora w tabeli.")) << Zdarzenia().toStdString();
    EXPECT_TRUE(Zdarzenia().contains("00001000"));
    // The buffer is emptied once its contents have been shown and logged.
    EXPECT_TRUE(BuforKomunikatow.isEmpty());
    EXPECT_EQ(fmStartWindow, nullptr);
    EXPECT_FALSE(QFile::exists(work.filePath("ROLLOGIN.OST")));
}

TEST_F(Uruchomienie, OperatorSwitchWithoutItsLibraryFallsBackToTheLoginDialog)
{
    // The operator library file does not exist.
    Konfiguracja("True", work.filePath("libKXVeltaUser.so"));
    ui::ScriptedResponder boxes;
    Clerk clerk;

    EXPECT_EQ(runStartup(), 0);

    EXPECT_EQ(clerk.loginDialogsSeen, 1) << "the clerk can still log in through the dialog";
    EXPECT_TRUE(boxes.shown().empty());
}

// DatabaseSuite builds on Uruchomienie. It prepares database kDb with demo data and an operator
// whose password holds a semicolon and a quote.
class UruchomienieZSerwerem
    : public testsupport::DatabaseSuite<UruchomienieZSerwerem, Uruchomienie> {
public:
    static QString databaseName() { return kDb; }
    static bool demoData() { return true; }
    static void prepareDatabase()
    {
        testsupport::createOperator(kDb, "operator_wsp", "Ha;sło'1", {"m_przeglad", "m_zmiana"});
    }

protected:
    QString serwer() const { return server(); }

    static inline const QString kDb = QStringLiteral("t_app_integracja");
};

TEST_F(UruchomienieZSerwerem, OperatorLibraryPathConnectsThroughTheLink)
{
    Konfiguracja("1", kBin + "/libtest_parametry.so");
    const QString link = "Provider=SQLOLEDB;Persist Security Info=True;Data Source=" + serwer() +
                         ";Initial Catalog=" + kDb + ";";
    // The answer carries both "baza_serwer=zly" and "Baza_Serwer". Only the exact-case name is
    // taken, so BazaSerwer gets the real server.
    writeFile(work.filePath("odpowiedz"),
              "0\nBaza_Login=OPERATOR_WSP\nBaza_haslo=Ha;sło'1\nbaza_serwer=zly\nBaza_nazwaBazy=" +
                  kDb + "\nBaza_Serwer=" + serwer() + "\nLink=" + link + "\nIsActive=1\n");
    ui::ScriptedResponder boxes;
    Clerk clerk;

    EXPECT_EQ(runStartup(), 0);

    // Any box at all fails the test and prints its text.
    for (const ui::MessageRequest &box : boxes.shown())
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(clerk.loginDialogsSeen, 0);
    // The login comes back upper case but reaches the menu caption in lower case.
    EXPECT_EQ(clerk.menuCaption, "MENU GŁÓWNE użytkownik: operator_wsp");
    EXPECT_TRUE(clerk.connectedAtMenu);
    EXPECT_EQ(BazaSerwer, serwer()) << "names are taken by their exact letter case";
    EXPECT_EQ(WynikPolaczeniaIntegracji, 1);
    EXPECT_NE(UchwytIntegracji, nullptr) << "the connected library stays for the whole run";
    // The recorded state lists EDIConnectExt, the link, the login as the answer gave it, and the
    // project directory with a trailing slash.
    EXPECT_EQ(StanEgb(), "EDIConnectExt;" + link + ";OPERATOR_WSP;" + work.path() + "/")
        << "the link, the login and the project directory of the version test";
    EXPECT_EQ(dmRolvana, nullptr) << "the shutdown frees the data module";
}

TEST_F(UruchomienieZSerwerem, LandRegisterLibraryThatDoesNotConnectIsFreedAndTheMenuOpens)
{
    // Operator "0" turns off the operator library, so the clerk's one attempt goes through the
    // login dialog.
    Konfiguracja("0", "");
    // With SYSTEMEGB_ODMOWA set, the library refuses to connect and returns this text, which
    // becomes the only box.
    qputenv("SYSTEMEGB_ODMOWA", "Serwer EGB jest niedostępny.");
    ui::ScriptedResponder boxes;
    Clerk clerk;
    clerk.attempts = {{serwer(), "operator_wsp", "Ha;sło'1", kDb}};

    EXPECT_EQ(runStartup(), 0);

    EXPECT_EQ(clerk.loginDialogsSeen, 1);
    EXPECT_EQ(clerk.menuCaption, "MENU GŁÓWNE użytkownik: operator_wsp");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Serwer EGB jest niedostępny.");
    // This path calls EDIConnect with the server and login only. The menu still opens even though
    // the library is freed and every entry point is null.
    EXPECT_EQ(StanEgb(), "EDIConnect;" + serwer() + ";operator_wsp");
    EXPECT_EQ(WynikPolaczeniaIntegracji, 0);
    EXPECT_EQ(UchwytIntegracji, nullptr);
    for (void *wejscie : Wejscia())
        EXPECT_EQ(wejscie, nullptr);
}

} // namespace
