// The developer link chooser and developer mode of the login: the link file
// of the program, its scrambled passwords, the default link and the connect
// with the chosen link.
#include "app/Database.h"
#include "app/Globals.h"
#include "app/SelectDBDlg.h"
#include "app/dmRolvana.h"
#include "app/fmLogin.h"
#include "platform/db/Connection.h"
#include "platform/os/IniFile.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui = platform::ui;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Runs the action on the next modal window of the class while the code under
// test waits in it.
template <class Okno> void GdyOtwarte(std::function<void(Okno *)> akcja)
{
    // The timer has no parent and lives on the heap so it outlives this function; it fires every
    // 10 ms from the event loop that runs inside the modal window, while the caller is blocked
    // there.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, akcja] {
        // activeModalWidget is null or of another class until the expected window is up, and
        // qobject_cast yields null for both, so polling goes on until the right window appears.
        if (auto *okno = qobject_cast<Okno *>(QApplication::activeModalWidget())) {
            // Stopping before akcja runs keeps a window that akcja opens, or a slow akcja, from
            // firing the handler a second time; deleteLater frees the timer once control is back
            // in the event loop.
            timer->stop();
            timer->deleteLater();
            akcja(okno);
        }
    });
    timer->start();
}

class WyborBazy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KatalogRoboczy must point at the temporary directory before PlikLinkow is called, since
        // the link file path is expected inside it.
        ASSERT_TRUE(work.isValid());
        KatalogRoboczy = work.path();
        plik = TSelectDBDlg::PlikLinkow();
    }
    // Writes the lines as keys 1, 2, 3 … of [SQLConn]; for example {"a", "b"} gives "1=a" and
    // "2=b".
    void Linki(const QStringList &linie)
    {
        QString tresc = "[SQLConn]\n";
        for (int i = 0; i < linie.size(); ++i)
            tresc += QString("%1=%2\n").arg(i + 1).arg(linie[i]);
        writeFile(plik, tresc);
    }
    QString Wartosc(const QString &klucz) const
    {
        // Reads one raw value back from the file, so tests can see how the chooser rewrote it.
        return platform::os::IniFile(plik).readString("SQLConn", klucz);
    }

    QTemporaryDir work;
    QString plik;
};

TEST_F(WyborBazy, TheLinkFileIsTheProgramsNameWithIniInTheWorkingDirectory)
{
    // The file name comes from this test program's own name with ".ini", placed in the working
    // directory set in SetUp.
    EXPECT_EQ(plik, work.filePath("app_test_selectdb.ini"));
}

TEST_F(WyborBazy, Scrambling)
{
    // false scrambles and true unscrambles; each case below is unscrambled with a fresh responder
    // so the box count belongs to that case alone.
    EXPECT_EQ(TDatabase::ScramblePassword("abc", false), "9E9D9C");
    struct Przypadek {
        const char *tekst;
        const char *jawne;
        bool blad;
    };
    // Lowercase hex is accepted; in "9EZZ9D" the bad pair "ZZ" is dropped with one box that names
    // it, and the pair after it still decodes, giving "ab"; an empty text gives an empty password
    // and no box.
    const Przypadek przypadki[] = {
        {"9E9D9C", "abc", false},
        {"9e9d9c", "abc", false},
        {"9EZZ9D", "ab", true},
        {"9E9", "a\xc3\xb6", false}, // a last single digit is read alone: 255 - 9 is "ö"
        {"", "", false},
    };
    for (const Przypadek &p : przypadki) {
        ui::ScriptedResponder boxes;
        EXPECT_EQ(TDatabase::ScramblePassword(p.tekst, true), QString::fromUtf8(p.jawne)) << p.tekst;
        ASSERT_EQ(boxes.shown().size(), p.blad ? 1u : 0u) << p.tekst;
        if (p.blad) {
            EXPECT_TRUE(boxes.shown()[0].text.startsWith("Błąd dekodowania hasła!\r\n'ZZ'"));
        }
    }
    const QString polskie = "Zażółć;,#";
    // The round trip covers Polish letters and the separator characters ; , and #, which must
    // survive scrambling.
    EXPECT_EQ(TDatabase::ScramblePassword(TDatabase::ScramblePassword(polskie, false), true), polskie);
}

TEST_F(WyborBazy, DefaultLinkSelection)
{
    struct Przypadek {
        QStringList gwiazdki;
        int wybrany;
    };
    // gwiazdki gives the star prefix of each link and wybrany the row expected after loading: with
    // no star row 0, with several stars the first starred one, so {"", "*", "", "*"} selects row
    // 1.
    const Przypadek przypadki[] = {
        {{"", "", ""}, 0},
        {{"*", "", ""}, 0},
        {{"", "*", "", "*"}, 1},
        {{"*", "", "*"}, 2},
    };
    for (const Przypadek &p : przypadki) {
        QStringList linie;
        for (int i = 0; i < p.gwiazdki.size(); ++i)
            linie << QString("%1Baza %2,srv%2,jan,#9E9D9C,db%2").arg(p.gwiazdki[i]).arg(i + 1);
        Linki(linie);
        ui::ScriptedResponder boxes;
        TSelectDBDlg dlg;
        EXPECT_TRUE(boxes.shown().empty());
        ASSERT_EQ(dlg.ListBox1->count(), p.gwiazdki.size());
        // Items are numbered with two digits and a dot from the key; every case has at least three
        // links, so row 1 always exists.
        EXPECT_EQ(dlg.ListBox1->item(1)->text(), "02.Baza 2") << "the star is no part of it";
        EXPECT_EQ(dlg.ListBox1->currentRow(), p.wybrany) << p.gwiazdki.join('|').toStdString();
        ASSERT_TRUE(dlg.LinkChosen);
        // The server srvN ties SelectedLink to the selected row: row 2 has server srv3.
        EXPECT_EQ(dlg.SelectedLink->Server, QString("srv%1").arg(p.wybrany + 1));
        EXPECT_TRUE(dlg.btnOK->isEnabled());
    }
}

TEST_F(WyborBazy, SemicolonsSeparateAndAPlainPasswordIsScrambledOnFirstLoad)
{
    // Fields separated by semicolons, a space before the login that is not kept, and a plain
    // password without # are all accepted on load.
    Linki({"*Serwer testowy;db.local:5433; jan;tajne;rolvana"});
    {
        TSelectDBDlg dlg;
        ASSERT_EQ(dlg.ListBox1->count(), 1);
        TDatabase *link = dlg.SelectedLink;
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Description, "Serwer testowy");
        EXPECT_EQ(link->Server, "db.local:5433");
        EXPECT_EQ(link->Login, "jan");
        EXPECT_EQ(link->Database, "rolvana");
        EXPECT_TRUE(link->IsDefault);
        EXPECT_EQ(link->GetPassword(), "tajne");
        EXPECT_EQ(dlg.windowTitle(), "Wybór bazy danych - [Plik: " + plik + "]");
        EXPECT_EQ(dlg.Label1->text(),
                  "Szczegóły połączenia:\nSerwer: db.local:5433\nLogin: jan\nHasło: ********\n"
                  "Baza : rolvana");
    }
    // Read after the dialog is destroyed: the link has been rewritten with commas, its password
    // turned into # form, and the plain text appears nowhere in the file.
    const QString zapisane = Wartosc("1");
    EXPECT_EQ(zapisane, "*Serwer testowy,db.local:5433,jan,#8B9E95919A,rolvana");
    EXPECT_FALSE(readFile(plik).contains("tajne"));

    // A second load decodes the stored form to the same password and leaves the value untouched.
    TSelectDBDlg ponownie;
    ASSERT_NE(ponownie.SelectedLink, nullptr);
    EXPECT_EQ(ponownie.SelectedLink->GetPassword(), "tajne");
    EXPECT_EQ(Wartosc("1"), zapisane) << "a scrambled password is left as it is";
}

TEST_F(WyborBazy, MissingFileIsCreatedWithATestLinkWithoutCredentialsForTheOwnerOnly)
{
    ui::ScriptedResponder boxes;
    {
        TSelectDBDlg dlg;
        // Exactly one warning is shown; it names the file and the default link written into it,
        // with an empty login.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Ostrzeżenie");
        EXPECT_EQ(boxes.shown()[0].text,
                  "Nie znaleziono pliku " + plik +
                      ".\r\nPlik zostanie utworzony z domyślnym połączeniem:\r\nOpis połączenia: "
                      "Połączenie testowe\r\nSerwer: localhost\r\nLogin: \r\nHasło: ********\r\n"
                      "Baza : Rolvana_SP");
        ASSERT_EQ(dlg.ListBox1->count(), 1);
        // On this first load the created link is listed without the number prefix, unlike the
        // reload below, which shows "01.".
        EXPECT_EQ(dlg.ListBox1->item(0)->text(), "Połączenie testowe");
        EXPECT_TRUE(dlg.btnOK->isEnabled());
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(plik).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits; 0600 means read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "no one but its owner reads the link file";
    // An empty password is stored as a lone "#", and the login field stays empty.
    EXPECT_EQ(Wartosc("1"), "Połączenie testowe,localhost,,#,Rolvana_SP");

    boxes.clear();
    TSelectDBDlg ponownie;
    EXPECT_TRUE(boxes.shown().empty()) << "the created link is a valid one";
    ASSERT_NE(ponownie.SelectedLink, nullptr);
    EXPECT_EQ(ponownie.ListBox1->item(0)->text(), "01.Połączenie testowe");
    EXPECT_EQ(ponownie.SelectedLink->Login, "");
    EXPECT_EQ(ponownie.SelectedLink->GetPassword(), "");
}

TEST_F(WyborBazy, LoadingStopsAtTheFirstBadLink)
{
    struct Przypadek {
        QString tresc;
        int zaladowane;
        QString caption;
        QString komunikat;
    };
    // Loading stops at the first bad key: a gap after key 2 keeps two links, a value with three
    // fields keeps one, an empty value keeps one, and an empty description keeps none; each case
    // shows exactly one box.
    const Przypadek przypadki[] = {
        {"[SQLConn]\n1=a,s,l,p,d\n2=b,s,l,p,d\n4=c,s,l,p,d\n", 2, "Ostrzeżenie",
         "Niepoprawny klucz '4' w sekcji [SQLConn] w pliku " + plik},
        {"[SQLConn]\n1=a,s,l,p,d\n2=b,s,l\n3=c,s,l,p,d\n", 1, "Błąd",
         "Błąd definicji połączenia w pliku ini!\r\nBłędna wartość klucza:\r\n2=b,s,l\r\nPoprawny "
         "format: [*]opis_polaczenia,serwer,login,haslo,baza\r\n               [*] - gwiazdka "
         "oznacza, że dane połączenie jest domyślne"},
        {"[SQLConn]\n1=a,s,l,p,d\n2=\n", 1, "Błąd",
         "Nie można załadowąć klucza 2 z pliku " + plik + ". Klucz jest pusty."},
        {"[SQLConn]\n1=,s,l,p,d\n", 0, "Błąd",
         "Błąd definicji połączenia w pliku ini. Opis połączenia nie może być pusty!"},
    };
    for (const Przypadek &p : przypadki) {
        writeFile(plik, p.tresc);
        ui::ScriptedResponder boxes;
        TSelectDBDlg dlg;
        EXPECT_EQ(dlg.ListBox1->count(), p.zaladowane) << p.tresc.toStdString();
        ASSERT_EQ(boxes.shown().size(), 1u) << p.tresc.toStdString();
        EXPECT_EQ(boxes.shown()[0].caption, p.caption);
        EXPECT_EQ(boxes.shown()[0].text, p.komunikat);
        // OK is enabled exactly when at least one link was loaded.
        EXPECT_EQ(dlg.btnOK->isEnabled(), p.zaladowane > 0);
    }
}

TEST_F(WyborBazy, OkNeedsAChosenLinkAndCancelForgetsTheChoice)
{
    // "1=a,s,l" has too few fields, so no link is loaded; boxes.clear() drops the load error, so
    // only the box from accepting is counted.
    writeFile(plik, "[SQLConn]\n1=a,s,l\n");
    ui::ScriptedResponder boxes;
    TSelectDBDlg dlg;
    dlg.open();
    boxes.clear();
    // Accepting with nothing chosen shows one box and keeps the dialog open instead of closing it.
    dlg.done(QDialog::Accepted);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Wybierz bazę danych!");
    EXPECT_TRUE(dlg.isVisible()) << "the chooser stays open";
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());

    Linki({"a,s,l,p,d", "b,s2,l,p,d"});
    TSelectDBDlg wybor;
    // With two valid links and no star, row 0 is chosen on construction; reject then clears
    // LinkChosen.
    ASSERT_TRUE(wybor.LinkChosen);
    wybor.reject();
    EXPECT_FALSE(wybor.LinkChosen);

    TSelectDBDlg dwuklik;
    dwuklik.open();
    dwuklik.ListBox1->setCurrentRow(1);
    // The dialog accepts on itemDoubleClicked and takes the link of the row under it, here row 1
    // with server s2.
    emit dwuklik.ListBox1->itemDoubleClicked(dwuklik.ListBox1->item(1));
    EXPECT_EQ(dwuklik.result(), QDialog::Accepted);
    EXPECT_EQ(dwuklik.SelectedLink->Server, "s2");
}

TEST_F(WyborBazy, EditingTheLinkFileReloadsTheLinks)
{
    Linki({"a,s,l,p,d"});
    TSelectDBDlg dlg;
    // Registered before the click because btnOpenFile opens the editor modally; the handler
    // appends a starred key 2 and presses OK, so the file is saved and the links are loaded again
    // with the new starred one selected.
    GdyOtwarte<QDialog>([](QDialog *edytor) {
        ASSERT_EQ(edytor->objectName(), "LinksDlg");
        auto *memo = edytor->findChild<QPlainTextEdit *>("Memo");
        memo->setPlainText(memo->toPlainText() + "\n2=*Nowa,s2,l2,#9E,d2\n");
        for (QPushButton *b : edytor->findChildren<QPushButton *>())
            if (b->text() == "OK")
                b->click();
    });
    dlg.btnOpenFile->click();
    ASSERT_EQ(dlg.ListBox1->count(), 2);
    EXPECT_EQ(dlg.ListBox1->currentRow(), 1);
    EXPECT_EQ(dlg.SelectedLink->Server, "s2");

    // With the file removed, the same button shows one box naming the missing file instead of
    // opening the editor.
    QFile::remove(plik);
    ui::ScriptedResponder boxes;
    dlg.btnOpenFile->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Plik " + plik + "\r\nnie istnieje!");
}

// ---- Developer mode of the login -------------------------------------------

class TrybDeweloperskiTest : public WyborBazy {
protected:
    void SetUp() override
    {
        WyborBazy::SetUp();
        // The probe is replaced so ZalogujDoBazy runs in developer mode; the server fields are
        // cleared and NazwaBazy gets a value the chosen link must replace.
        CzyDebuggerPodlaczony = [] { return true; };
        BazaSerwer.clear();
        BazaLogin.clear();
        BazaHaslo.clear();
        NazwaBazy = "ROLVANA";
    }
    void TearDown() override
    {
        // Restores the real probe and frees any data module a login created, so the next test
        // starts with dmRolvana null.
        CzyDebuggerPodlaczony = &platform::os::debuggerAttached;
        delete dmRolvana;
        dmRolvana = nullptr;
    }
};

TEST_F(TrybDeweloperskiTest, NoConnectionMeansTheLoginFails)
{
    struct Przypadek {
        const char *opis;
        QStringList linki; // empty: no link file
        bool wybierz;
        int bledow;
        QString wyjasnienie; // the box that says why the program ends
    };
    // Each case fails the login: the file is created with a link lacking a login, the link lacks
    // server and login, the chooser is cancelled, or nothing listens on port 1 of 127.0.0.1.
    const Przypadek przypadki[] = {
        {"new file, test link without a login", {}, true, 0,
         "Połączenie „Połączenie testowe” nie podaje loginu, więc program zostanie zakończony.\n"
         "Uzupełnij je w pliku " + plik},
        {"link without server and login", {"b,,,#9E,db"}, true, 0,
         "Połączenie „b” nie podaje serwera ani loginu"},
        {"chooser cancelled", {"a,127.0.0.1:1,jan,#9E,db"}, false, 0, {}},
        {"server refuses", {"a,127.0.0.1:1,jan,#9E,db"}, true, 1, {}},
    };
    for (const Przypadek &p : przypadki) {
        // The file is removed before every case; only cases with links write a new one, so the
        // first case gets the file the chooser creates.
        QFile::remove(plik);
        if (!p.linki.isEmpty())
            Linki(p.linki);
        ui::ScriptedResponder boxes;
        GdyOtwarte<TSelectDBDlg>([&p](TSelectDBDlg *dlg) {
            // wybierz decides whether the chooser is confirmed or cancelled.
            p.wybierz ? dlg->btnOK->click() : dlg->btnCancel->click();
        });
        EXPECT_FALSE(ZalogujDoBazy(false)) << p.opis;
        EXPECT_TRUE(TrybDeweloperski);
        EXPECT_EQ(dmRolvana, nullptr) << p.opis;
        int bledy = 0;
        int wyjasnien = 0;
        for (const ui::MessageRequest &box : boxes.shown()) {
            // bledy counts only connect-error boxes that start with the link's database name "db".
            bledy += box.text.startsWith("Błąd rejestracji do bazy danych db\n"); // the link's, not the usual one
            if (box.text.contains("program zostanie zakończony")) {
                ++wyjasnien;
                EXPECT_TRUE(box.text.startsWith(p.wyjasnienie)) << box.text.toStdString();
            }
        }
        EXPECT_EQ(bledy, p.bledow) << p.opis;
        // The explanation box must appear once where one is expected and never in the other cases.
        EXPECT_EQ(wyjasnien, p.wyjasnienie.isEmpty() ? 0 : 1) << p.opis;
    }
    EXPECT_TRUE(ZalogujDoBazy(true)) << "the operator library's login skips it all";
}

// Runs the program under a tracer, as a debugger does (the program stops at
// its start and is let go on), or without one: its exit code.
int UruchomPodSledzeniem(const QByteArray &program, bool sledzony)
{
    // The child asks to be traced when sledzony is set; exit code 90 means tracing was refused and
    // 91 that exec failed.
    const pid_t pid = fork();
    if (pid == 0) {
        if (sledzony && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(90);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(91);
    }
    int status = 0;
    // waitpid returns when the child ends or is killed and, for a traced child, also at each stop;
    // a stop is resumed below and the loop waits again.
    while (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return -1;
        // The stop after exec is the tracer's own; other signals go through.
        const int sygnal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(intptr_t(sygnal)));
    }
    // Reached when fork failed or waitpid returned an error.
    return -1;
}

TEST(TrybDeweloperskiPodDebuggerem, SwitchesOnOnlyUnderATracer)
{
    // The probe program is expected to exit 1 without a tracer and 0 under one; 90 comes from the
    // child itself when the system refuses tracing.
    const QByteArray sonda = QByteArray(ROLVANA_BIN_DIR) + "/app_sonda_debuggera";
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(sonda)));
    EXPECT_EQ(UruchomPodSledzeniem(sonda, false), 1) << "no debugger, no developer mode";
    const int podDebuggerem = UruchomPodSledzeniem(sonda, true);
    if (podDebuggerem == 90)
        GTEST_SKIP() << "this machine does not let a process be traced";
    EXPECT_EQ(podDebuggerem, 0) << "developer mode under a debugger";
    // The probe of the test process itself, which runs untraced, must report false.
    EXPECT_EQ(CzyDebuggerPodlaczony(), false) << "the test itself runs without one";
}

TEST_F(TrybDeweloperskiTest, ChosenLinkConnects)
{
    if (!testsupport::serverConfigured())
        GTEST_SKIP() << "no database server";
    const platform::db::ConnectionParams admin = testsupport::createDatabase("t_app_selectdb");
    // The password holds a comma, a semicolon and a hash, the link file's own separators and
    // marker, so it must survive SaveToIni, loading and the connect.
    testsupport::createOperator("t_app_selectdb", "deweloper", "Tajne,;#1", {"m_przeglad"});
    const QString serwer = testsupport::serverAddress(admin);
    TDatabase link;
    link.CreateLink(serwer, "t_app_selectdb", "Tajne,;#1", "deweloper");
    link.SetDescription("*Testowa");
    // The star in the description makes this the default link, so pressing OK in the chooser picks
    // it.
    link.SaveToIni(plik, "1");

    ui::ScriptedResponder boxes;
    GdyOtwarte<TSelectDBDlg>([](TSelectDBDlg *dlg) { dlg->btnOK->click(); });
    ASSERT_TRUE(ZalogujDoBazy(false));
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_NE(dmRolvana, nullptr);
    EXPECT_TRUE(dmRolvana->ADO->isOpen());
    // After the login the globals hold the link's server, login, password and database in place of
    // the values set in SetUp.
    EXPECT_EQ(BazaSerwer, serwer);
    EXPECT_EQ(BazaLogin, "deweloper");
    EXPECT_EQ(BazaHaslo, "Tajne,;#1");
    EXPECT_EQ(NazwaBazy, "t_app_selectdb");
}

} // namespace
