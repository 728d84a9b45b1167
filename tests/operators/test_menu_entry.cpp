// The main menu's entry "Operatorzy": enabled for the objects right where the
// configured operator library offers its users manager, and opening that
// window on the program's database through the real library; an operator
// made there logs in with Operator=1 through the same library.

#include "app/Globals.h"
#include "app/KonfiguracjaBibliotek.h"
#include "app/fmMenuG.h"
#include "operators/v_templog.h"
#include "platform/ui/Messages.h"
#include "tests/operators/Okna.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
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
    }

    // The user manager the library finds: an empty one of the suite's own.
    // Once loaded it keeps its data beside itself for the process's life.
    static void SetUpTestSuite()
    {
        menedzer_ = new QTemporaryDir;
        QFile::link(ROLVANA_BIN_DIR "/libKxUserMgr.so", menedzer_->filePath("libKxUserMgr.so"));
        qputenv("KXUSERMGR_PATH", menedzer_->path().toLocal8Bit());
        DatabaseSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        DatabaseSuite::TearDownTestSuite();
        delete menedzer_;
        menedzer_ = nullptr;
    }

    void Konfiguracja(const QByteArray &biblioteka, const QByteArray &dalej = {})
    {
        QFile ini(work_.filePath("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Konfiguracja_Velta]\r\nRok_oplaty=2027\r\nKatalog_Projektu=*\r\nKXVELTAUSERDLL=" + biblioteka + "\r\n" +
                  dalej);
    }

    // The program logged in to the test database as its administrator, with
    // every right, and its menu shown.
    void Zaloguj(TfmMenuG &menu)
    {
        Uprawnienia = 0xFF;
        BazaSerwer = server();
        NazwaBazy = databaseName();
        BazaLogin = admin().user;
        BazaHaslo = admin().password;
        menu.FormActivate();
        boxes_.clear();
    }

    QTemporaryDir work_;
    static inline QTemporaryDir *menedzer_ = nullptr;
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
    TfmMenuG menu;
    Zaloguj(menu);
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

// A database user no operator names, made an operator in "Specjalne ▸
// Operatorzy" ("Tworz/Polacz"), is given a password shown once; with it the
// new operator logs in with Operator=1 through the library: the link the
// window wrote is chosen and connects to the program's database.
TEST_F(MenuEntry, OperatorMadeThroughTheMenuLogsInWithOperatorOne)
{
    const QString rola = QStringLiteral("rvm_nowy_%1").arg(QCoreApplication::applicationPid());
    testsupport::createOperator(databaseName(), rola, QStringLiteral("Stare-haslo-1"), {"m_przeglad"});
    Konfiguracja(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "Operator=1\r\n");
    TfmMenuG menu;
    Zaloguj(menu);
    int krok = 0;
    {
        OdpowiedziOkien okna([&](QDialog &okno) {
            auto *lista = okno.findChild<QListWidget *>("CLB_DBUsers");
            ASSERT_NE(lista, nullptr);
            if (++krok == 1) {
                const auto p = lista->findItems(rola, Qt::MatchExactly);
                ASSERT_EQ(p.size(), 1);
                lista->setCurrentItem(p[0]);
                p[0]->setSelected(true);
                okno.findChild<QPushButton *>("BT_TworzPolacz")->click();
            } else {
                okno.findChild<QPushButton *>("CancelBtn")->click();
            }
        });
        menu.Akcja("ActionOperatorzy")->trigger();
    }
    ASSERT_EQ(krok, 2);
    QString haslo;
    for (const auto &b : boxes_.shown()) {
        const auto m = QRegularExpression(QStringLiteral("otrzymał hasło:\r\r(\\S+)\r")).match(b.text);
        if (m.hasMatch())
            haslo = m.captured(1);
    }
    ASSERT_FALSE(haslo.isEmpty()) << [&] {
        std::string t;
        for (const auto &b : boxes_.shown())
            t += b.text.toStdString() + " | ";
        return t;
    }();

    // The program's start with Operator=1: the user manager's window answered.
    OdpowiedziOkien logowanie([&](QDialog &okno) {
        if (auto *l = okno.findChild<QLineEdit *>("ED_Login")) {
            l->setText(rola);
            okno.findChild<QLineEdit *>("ED_Haslo")->setText(haslo);
        }
        okno.accept();
    });
    int liczba = 0;
    ASSERT_EQ(LogujOperatora(work_.filePath("KXVVelta.ini"), "rolvana", "VELTAEXE", liczba), 1)
        << BuforKomunikatow.toStdString();
    QString wartosc;
    ASSERT_TRUE(Pobierz_parametr("Baza_Login", wartosc));
    EXPECT_EQ(wartosc, rola);
    ASSERT_TRUE(Pobierz_parametr("Baza_nazwaBazy", wartosc));
    EXPECT_EQ(wartosc, databaseName());
    ASSERT_TRUE(Pobierz_parametr("Baza_haslo", wartosc));
    EXPECT_EQ(wartosc, haslo);
    testsupport::execAsAdmin(databaseName(), QStringLiteral("drop role if exists %1").arg(rola));
}

} // namespace
