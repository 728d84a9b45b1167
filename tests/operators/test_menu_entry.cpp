// The main menu's entry "Operatorzy": enabled for the objects right where the
// configured operator library offers its users manager, and opening that
// window on the program's database through the real library.

#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "platform/ui/Messages.h"
#include "tests/operators/Okna.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class MenuEntry : public testsupport::DatabaseSuite<MenuEntry> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_kxu_menu"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KatalogRoboczy = work_.path();
        // The user manager the library finds: an empty one of its own.
        QFile::link(ROLVANA_BIN_DIR "/libKxUserMgr.so", work_.filePath("libKxUserMgr.so"));
        qputenv("KXUSERMGR_PATH", work_.path().toLocal8Bit());
    }

    void Konfiguracja(const QByteArray &biblioteka)
    {
        QFile ini(work_.filePath("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Konfiguracja_Velta]\r\nRok_oplaty=2027\r\nKatalog_Projektu=*\r\nKXVELTAUSERDLL=" + biblioteka + "\r\n");
    }

    QTemporaryDir work_;
    platform::ui::ScriptedResponder boxes_{{}, platform::ui::mrOk};
};

TEST_F(MenuEntry, EnabledWhereTheLibraryOffersItAndForTheObjectsRightOnly)
{
    struct Przypadek {
        QByteArray biblioteka;
        int prawa;
        bool wlaczona;
    } przypadki[] = {
        {ROLVANA_BIN_DIR "/libKXVeltaUser.so", 0x80, true},
        {ROLVANA_BIN_DIR "/libKXVeltaUser.so", 0x7F, false},
        {ROLVANA_BIN_DIR "/libWersjeV.so", 0x80, false},
        {"/nie/ma/takiej.so", 0xFF, false},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.biblioteka.toStdString() + " " + std::to_string(p.prawa));
        Konfiguracja(p.biblioteka);
        Uprawnienia = p.prawa;
        TfmMenuG menu;
        menu.FormActivate();
        EXPECT_EQ(menu.Akcja("ActionOperatorzy")->isEnabled(), p.wlaczona);
    }
}

TEST_F(MenuEntry, OpensTheUsersManagerOnTheProgramsDatabase)
{
    Konfiguracja(ROLVANA_BIN_DIR "/libKXVeltaUser.so");
    Uprawnienia = 0xFF;
    BazaSerwer = server();
    NazwaBazy = databaseName();
    BazaLogin = admin().user;
    BazaHaslo = admin().password;
    TfmMenuG menu;
    menu.FormActivate();
    boxes_.clear();
    QString tytul;
    OdpowiedziOkien okna([&](QDialog &okno) {
        tytul = okno.windowTitle();
        okno.findChild<QPushButton *>("CancelBtn")->click();
    });
    menu.Akcja("ActionOperatorzy")->trigger();
    EXPECT_EQ(okna.liczba(), 1);
    EXPECT_EQ(tytul, QStringLiteral("Korvex Velta - Aktualizacja danych operatora"));
    EXPECT_TRUE(boxes_.shown().empty()) << "cancelling says nothing";
}

} // namespace
