// The main window: actions enabled by the rights set, the status bar, the fee
// year refresh, and the about box.
#include "app/AboutBox.h"
#include "app/Globals.h"
#include "app/IRokOplaty.h"
#include "app/dmRolvana.h"
#include "app/fmDokumentacja.h"
#include "app/fmMenuG.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>

namespace ui = platform::ui;

namespace {

// A sorted set of enabled action names, so comparison ignores the order of Akcje.
std::set<QString> enabledActions(const TfmMenuG &menu)
{
    std::set<QString> names;
    for (QAction *a : menu.Akcje())
        if (a->isEnabled())
            names.insert(a->objectName());
    return names;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        QDir::setCurrent(work.path());
        // KatalogRoboczy points at work, so the ini file and the documentation path are both
        // looked for there.
        KatalogRoboczy = work.path();
        writeFeeYear("2027");
        // Forms of later subsystems register themselves; here three do.
        for (const char *name : {"Action24", "Action30", "ActionZmiana"})
            ZarejestrujAkcjeMenu(name, [this, name] { opened << name; });
        // Rights start at zero, so each test grants only the bits it sets.
        Uprawnienia = 0;
    }

    void writeFeeYear(const QByteArray &year)
    {
        QFile f(work.filePath("KXVVelta.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Rewrites the ini file the menu reads the fee year from, replacing any earlier content.
        f.write("[Konfiguracja_Velta]\r\nRok_oplaty=" + year + "\r\n");
    }

    QTemporaryDir work;
    QStringList opened;
};

// Enabled whatever the rights are.
const std::set<QString> kAlways = {"ActionKoniec", "ActionWyloguj", "ActionAbout",
                                   "ActionDokumentacja"};

// base is taken by value, so kAlways stays unchanged.
std::set<QString> with(std::set<QString> base, std::initializer_list<const char *> more)
{
    for (const char *m : more)
        base.insert(m);
    return base;
}

TEST_F(MenuTest, RightsEnableTheirCategoriesOnly)
{
    const std::set<QString> dictionaries = {
        "ActionStrefyCzynszu", "ActionPrzedmiotDzialalnosci", "ActionSposobyPozyskania",
        "ActionMetodyUstaleniaWartosci", "ActionListaBieglych",
        "ActionRodzajeObciazenPrawemRzeczowym", "Action1", "Action2", "Action4", "Action3",
        "Action5", "Action7", "Action8", "Action9", "Action10", "Action11", "Action12",
        "Action13", "Action14", "Action15", "Action16", "Action23", "Action22", "Action21",
        "Action20", "Action17"};
    std::set<QString> all = with(kAlways, {"Action24", "actionExport", "ActionZmiana", "Action30"});
    all.insert(dictionaries.begin(), dictionaries.end());
    std::set<QString> dictOnly = kAlways;
    dictOnly.insert(dictionaries.begin(), dictionaries.end());

    struct Case {
        int rights;
        std::set<QString> enabled;
    } cases[] = {
        {0, kAlways},
        {0x10, with(kAlways, {"Action30"})},
        {0x40, with(kAlways, {"ActionZmiana"})},
        {0x80, with(kAlways, {"Action24", "actionExport"})},
        {0x08, dictOnly},
        {0xFF, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rights);
        Uprawnienia = c.rights;
        // A new menu per case, because activation only ever enables actions.
        TfmMenuG menu;
        menu.FormActivate();
        EXPECT_EQ(enabledActions(menu), c.enabled);
    }
}

TEST_F(MenuTest, InertAndMissingFormsStayDisabledAndSwdeNeedsTheObjectsRight)
{
    Uprawnienia = 0xFF;
    TfmMenuG menu;
    menu.FormActivate();
    // These stay disabled even with every right bit set.
    for (const char *name : {"Action27", "Action28", "Action29", "Action6", "aktStart",
                             "ImportSWDE", "DataConfigAction", "Action43"})
        EXPECT_FALSE(menu.Akcja(name)->isEnabled()) << name;
    // The RIO register action is shown or hidden by the RejestrRIOWlaczony flag.
    EXPECT_TRUE(menu.Akcja("actionRejestrRIO")->isVisible() == RejestrRIOWlaczony);

    Uprawnienia = 0x10;
    TfmMenuG browsing;
    browsing.FormActivate();
    // Triggering an enabled registered action runs its handler once.
    browsing.Akcja("Action30")->trigger();
    EXPECT_EQ(opened, QStringList{"Action30"});
}

TEST_F(MenuTest, SwdeImportIsOpenOnlyWithTheObjectsRight)
{
    // Registering a handler makes ImportSWDE a present form, so only the rights decide whether it
    // is enabled.
    ZarejestrujAkcjeMenu("ImportSWDE", [this] { opened << "ImportSWDE"; });
    for (const int rights : {0, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
        SCOPED_TRACE(rights);
        Uprawnienia = rights;
        TfmMenuG menu;
        menu.FormActivate();
        EXPECT_EQ(menu.Akcja("ImportSWDE")->isEnabled(), (rights & 0x80) != 0);
    }
    // An empty handler removes the registration again.
    ZarejestrujAkcjeMenu("ImportSWDE", {});
}

// The guide shows in a window of the program, also where the desktop has no
// program for HTML (here: no program at all on the path).
TEST_F(MenuTest, DocumentationShowsTheGuideOrSaysItIsMissing)
{
    const QString guide = work.filePath("Dokumentacja/Dokumentacja_Korvex_6_Velta.html");
    EXPECT_EQ(PlikDokumentacji(), guide);
    const QByteArray path = qgetenv("PATH");
    // Points PATH at the empty work directory so no outside program can be found; the saved value
    // is put back further down.
    qputenv("PATH", work.path().toUtf8());

    ui::ScriptedResponder boxes;
    TfmMenuG menu;
    QAction *action = menu.Akcja("ActionDokumentacja");
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // With no file, one box names the missing path and no documentation window is created.
    EXPECT_EQ(boxes.shown()[0].text, "Nie znaleziono pliku dokumentacji:\n" + guide);
    EXPECT_TRUE(menu.findChildren<TfmDokumentacja *>().isEmpty());

    ASSERT_TRUE(QDir(work.path()).mkdir("Dokumentacja"));
    ASSERT_TRUE(QFile::copy(ROLVANA_DOKUMENTACJA, guide));
    boxes.clear();
    action->trigger();
    // Two triggers, no box and a single window: the second trigger reuses the open window.
    action->trigger();
    qputenv("PATH", path);
    EXPECT_TRUE(boxes.shown().empty());
    const auto windows = menu.findChildren<TfmDokumentacja *>();
    ASSERT_EQ(windows.size(), 1) << "a second click brings the open window forward";
    TfmDokumentacja *window = windows[0];
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Tresc->source(), QUrl::fromLocalFile(guide));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Korvex 6 Velta 2013 – podręcznik użytkownika"));
    EXPECT_TRUE(window->Tresc->toPlainText().contains(QString::fromUtf8("rejestr nieruchomości zasobu publicznego")));
}

TEST_F(MenuTest, TheGuideDescribesEveryItemOfTheMenuBar)
{
    QFile file(ROLVANA_DOKUMENTACJA);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build puts the guide where scripts/run starts the program";
    const QString guide = QString::fromUtf8(file.readAll());
    TfmMenuG menu;
    for (QAction *item : menu.menuBar()->actions()) {
        // The '&' accelerator marks are dropped before each caption is searched for in the guide.
        const QString caption = item->text().remove('&');
        EXPECT_TRUE(guide.contains(caption)) << caption.toStdString();
    }
}

// "Wydruki" names the excluded-groups report as the report calls itself.
TEST_F(MenuTest, PrintoutsNameTheExcludedGroupsReportAsItsTitleDoes)
{
    TfmMenuG menu;
    QMenu *wydruki = nullptr;
    for (QAction *item : menu.menuBar()->actions())
        if (item->text() == QStringLiteral("&Wydruki"))
            wydruki = item->menu();
    ASSERT_NE(wydruki, nullptr);
    EXPECT_TRUE(wydruki->actions().contains(menu.Akcja("RapDzialkiWylaczoneGrupyRej")));
    EXPECT_EQ(menu.Akcja("RapDzialkiWylaczoneGrupyRej")->text().remove('&'),
              QStringLiteral("Działki z wyłączonych grup rejestrowych"));
}

// Where no window manager maximizes it the window keeps its least size: every
// item of the bar, "Pomoc" last, is still on the bar, none behind its arrow.
TEST_F(MenuTest, TheWholeMenuBarFitsTheLeastWindow)
{
    TfmMenuG menu;
    menu.setWindowState(Qt::WindowNoState);
    menu.resize(menu.minimumSize());
    menu.show();
    // Lets the bar lay itself out at the least size before the item geometry is read.
    QCoreApplication::processEvents();
    QMenuBar *bar = menu.menuBar();
    for (QAction *item : bar->actions()) {
        const QRect at = bar->actionGeometry(item);
        // An item moved behind the overflow arrow would get empty geometry or lie past the bar's
        // right edge.
        EXPECT_FALSE(at.isEmpty()) << item->text().toStdString();
        EXPECT_LE(at.right(), bar->width()) << item->text().toStdString();
    }
    menu.close();
}

TEST_F(MenuTest, ActivationNeverDisables)
{
    Uprawnienia = 0x80;
    TfmMenuG menu;
    menu.FormActivate();
    Uprawnienia = 0;
    // Withdrawing rights and activating again leaves Action24 enabled.
    menu.FormActivate();
    EXPECT_TRUE(menu.Akcja("Action24")->isEnabled());
}

TEST_F(MenuTest, StatusBarAndFeeYearRefresh)
{
    WersjaGlowna = "13";
    WersjaPodrzedna = "4";
    WersjaWydania = "2";
    BazaSerwer = "serwer:5432";
    NazwaBazy = "ROLVANA";
    NazwaUzytkownika = "kowalski";
    TfmMenuG menu;
    // The fee-year panel is filled at construction; the other panels are checked only after show.
    EXPECT_EQ(menu.PanelText(0), "Rok opłat: 2027");
    menu.show();
    // The three version parts are joined with dots inside parentheses.
    EXPECT_EQ(menu.PanelText(1), "Korvex 6 Velta 2013 (13.4.2)");
    EXPECT_EQ(menu.PanelText(2), "Serwer : serwer:5432");
    EXPECT_EQ(menu.PanelText(3), "Baza danych : ROLVANA");
    EXPECT_EQ(menu.PanelText(4), "");
    EXPECT_EQ(menu.windowTitle(), "MENU GŁÓWNE użytkownik: kowalski");

    writeFeeYear("2028");
    // Rereads the ini file and updates the already open menu's panel.
    OdswiezRokOplatyWszedzie();
    EXPECT_EQ(menu.PanelText(0), "Rok opłat: 2028");

    // Only SetStatusMsg fills the fifth panel, which is empty until then.
    menu.SetStatusMsg("Aktualizacja...");
    EXPECT_EQ(menu.PanelText(4), "Aktualizacja...");
    menu.close();
}

TEST_F(MenuTest, UnreadableFeeYearWarnsAndLeavesThePanelWithoutAYear)
{
    // A year that is not a number shows one box and leaves the panel with its prefix only.
    writeFeeYear("dwa tysiące");
    ui::ScriptedResponder boxes;
    TfmMenuG menu;
    EXPECT_EQ(menu.PanelText(0), "Rok opłat: ");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Rok opłaty");
}

TEST_F(MenuTest, ExportAndConfiguratorMessages)
{
    ui::ScriptedResponder boxes;
    Uprawnienia = 0x80;
    TfmMenuG menu;
    menu.FormActivate();
    menu.Akcja("actionExport")->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Opcja dodatkowa niedostępna.");
    EXPECT_EQ(boxes.shown()[0].caption, "Eksport");

    Uprawnienia = 0x40;
    // The boxes keep adding up, so the configurator's refusal for 0x40, which has no admin right,
    // is the second one.
    EXPECT_EQ(ShowDataConfigDlg(), ui::mrCancel);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text,
              "Brak uprawnień administracyjnych do uruchomienia tego dialogu!");
}

TEST(AboutBox, ShowsEditionAndDatabaseVersion)
{
    // Needs a real server, since the box reads the database version from a table.
    if (!testsupport::serverConfigured())
        GTEST_SKIP() << "no database server";
    const auto params = testsupport::createDatabase("t_app_about");
    const testsupport::SharedModules modules(params.database, &params);
    WersjaGlowna = "13";
    WersjaPodrzedna = "4";
    WersjaWydania = "2";

    testsupport::execAsAdmin(params.database,
                             "delete from DBOPropertiesTbl where c_name = 'DBS_V_Database';");
    {
        // Each box reads the version when it is built, so the first is scoped to be destroyed
        // before the row is inserted.
        TAboutBox box;
        // ".0" follows the three version parts on the edition label.
        EXPECT_EQ(box.Version->text(), "Wydanie:      13.4.2.0");
        EXPECT_EQ(box.lblWersjaBazy->text(), "Wersja bazy danych: Brak rekordów!");
        EXPECT_EQ(box.ProductName->text(), "Nazwa produktu: Korvex 6 Velta 2013");
    }
    testsupport::execAsAdmin(params.database,
                             "insert into DBOPropertiesTbl (c_name, c_value) "
                             "values ('DBS_V_Database', '6.13.1');");
    TAboutBox box;
    EXPECT_EQ(box.lblWersjaBazy->text(), "Wersja bazy danych: 6.13.1");
}

} // namespace
