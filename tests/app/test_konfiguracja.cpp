// Library paths of KXVVelta.ini, the version test and the operator login
// through the parameter table, against the version library stand-in and a
// test library whose answers each test writes (tests/outside).
#include "app/KonfiguracjaBibliotek.h"
#include "operators/v_templog.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

// Directory of the libraries loaded by these tests, from the ROLVANA_BIN_DIR build definition.
const QString kBin = QStringLiteral(ROLVANA_BIN_DIR);
// Passed only as the VELTAEXE value; no file needs to exist there.
const QString kProgram = QStringLiteral("/opt/rolvana/rolvana");

using testsupport::readFile;
using testsupport::writeFile;

// ---- Paths -----------------------------------------------------------------

TEST(SciezkiBibliotek, RozwinKatalog)
{
    struct Przypadek {
        const char *wartosc;
        const char *oczekiwany;
    };
    // Empty, blank or "*" values give the base directory. A plain or "*"-prefixed name is appended
    // to the base, and backslashes become slashes. For example, "..\\inny" climbs one level from
    // /srv/velta/ to /srv/inny/. A leading slash or backslash is absolute. A drive letter at the
    // start is dropped, but after "*" it stays as an ordinary name. Every result ends with a
    // slash.
    const Przypadek przypadki[] = {
        {"", "/srv/velta/"},
        {"   ", "/srv/velta/"},
        {"*", "/srv/velta/"},
        {"projekt", "/srv/velta/projekt/"},
        {" *projekt\\gmina ", "/srv/velta/projekt/gmina/"},
        {"..\\inny", "/srv/inny/"},
        {"\\dane\\proj", "/dane/proj/"},
        {"/dane/proj/", "/dane/proj/"},
        {"C:\\Velta\\Proj", "/Velta/Proj/"},
        {"*C:\\x", "/srv/velta/C:/x/"},
    };
    for (const Przypadek &p : przypadki)
        EXPECT_EQ(RozwinKatalog("/srv/velta/", p.wartosc), p.oczekiwany) << p.wartosc;
}

TEST(SciezkiBibliotek, RozwinSciezkeBiblioteki)
{
    struct Przypadek {
        const char *wartosc;
        const char *oczekiwany;
    };
    // Empty or "*" gives the project directory plus the default name, and a "*" prefix resolves
    // against the project directory. A plain relative value resolves against the first directory
    // given. Absolute and drive-letter values follow the same rules as for directories. For
    // example, "*..\\libB.so" from /srv/proj/ becomes /srv/libB.so.
    const Przypadek przypadki[] = {
        {"", "/srv/proj/libX.so"},
        {" * ", "/srv/proj/libX.so"},
        {"*lib\\libA.so", "/srv/proj/lib/libA.so"},
        {"lib\\libA.so", "/etc/velta/lib/libA.so"},
        {"\\opt\\libA.so", "/opt/libA.so"},
        {"/usr/lib/libA.so", "/usr/lib/libA.so"},
        {"C:\\Program Files\\Velta\\WERSJEV.DLL", "/Program Files/Velta/WERSJEV.DLL"},
        {"*..\\libB.so", "/srv/libB.so"},
    };
    for (const Przypadek &p : przypadki)
        EXPECT_EQ(RozwinSciezkeBiblioteki("/etc/velta/", "/srv/proj/", "libX.so", p.wartosc),
                  p.oczekiwany)
            << p.wartosc;
}

// ---- Configuration ---------------------------------------------------------

class Konfiguracja : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // The current directory is set so the relative name "KXVVelta.ini" resolves to ini.
        QDir::setCurrent(work.path());
        ini = work.filePath("KXVVelta.ini");
        CzyscKomunikaty();
        qputenv("RV_TEST_PARAMETRY", work.filePath("odpowiedz").toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("RV_TEST_PARAMETRY");
        // The buffer is cleared here too, so these tests' messages do not stay behind for later
        // tests.
        CzyscKomunikaty();
    }

    // Writes the answer the test library returns: a status line, then name=value pairs.
    void Odpowiedz(const QString &tekst) { writeFile(work.filePath("odpowiedz"), tekst); }
    // The test library writes the table it was handed into odpowiedz.wejscie, one name=value per
    // line.
    QStringList Wejscie() const
    {
        return readFile(work.filePath("odpowiedz.wejscie")).split('\n');
    }

    // The operator library is the test library unless a test names another.
    void KonfiguracjaOperatora(const QString &operatorTekst = "1",
                               const QString &biblioteka = kBin + "/libtest_parametry.so",
                               const QString &dll = "KORVEX=1\nKALNOR=1\n")
    {
        // By default the configuration has operator switch "1", the test library, and both [DLL]
        // keys.
        writeFile(ini, "[Konfiguracja_Velta]\nOperator=" + operatorTekst +
                           "\nKatalog_Projektu=*\nKXVELTAUSERDLL=" + biblioteka + "\n[DLL]\n" +
                           dll);
    }

    QTemporaryDir work;
    QString ini;
};

TEST_F(Konfiguracja, ErrorsNameTheFileAndTheMissingPart)
{
    struct Przypadek {
        const char *tresc; // nullptr: no file
        const char *wersja;
        const char *operatora;
    };
    const QString w = " w zbiorze INI: " + ini;
    const QString sekcja = "Brak sekcji: [Konfiguracja_Velta]" + w;
    // Each case gives a file and a short code per reader. Empty means success with an empty
    // message, and "S" means the missing section. A "Błąd" prefix is followed by the full path;
    // any other code is a key message followed by the section and the file. The operator reader
    // requires Katalog_Projektu but not WERSJEVDLL.
    const Przypadek przypadki[] = {
        {nullptr, "Błąd otwarcia zbioru INI: ", "Błąd otwarcia zbioru INI: "},
        {"[Inna]\nA=1\n", "S", "S"},
        {"[Konfiguracja_Velta]\n\n[DLL]\nKORVEX=1\n", "S", "S"},
        {"[Konfiguracja_Velta]\nKatalog_Projektu=*\n", "Brak klucza: WERSJEVDLL", ""},
        {"[Konfiguracja_Velta]\nWERSJEVDLL=\n", "Brak klucza: Katalog_Projektu",
         "Brak klucza: Katalog_Projektu"},
    };
    for (const Przypadek &p : przypadki) {
        QFile::remove(ini);
        if (p.tresc)
            writeFile(ini, p.tresc);
        auto oczekiwany = [&](const char *poczatek) -> QString {
            const QString s = poczatek;
            if (s.isEmpty())
                return QString();
            if (s == "S")
                return sekcja;
            if (s.startsWith("Błąd"))
                return s + ini;
            return s + " w sekcji [Konfiguracja_Velta]" + w;
        };
        QString pelna, biblioteka, komunikat, kalnor, korvex, op;
        // Each reader returns 1 on success and 0 on failure.
        EXPECT_EQ(CzytajKonfiguracjeTestuWersji("KXVVelta.ini", pelna, biblioteka, komunikat),
                  QString(p.wersja).isEmpty() ? 1 : 0);
        EXPECT_EQ(komunikat, oczekiwany(p.wersja)) << (p.tresc ? p.tresc : "no file");
        // The full path is filled in even when reading fails.
        EXPECT_EQ(pelna, ini);
        EXPECT_EQ(CzytajKonfiguracjeOperatora("KXVVelta.ini", pelna, biblioteka, kalnor, korvex,
                                              op, komunikat),
                  QString(p.operatora).isEmpty() ? 1 : 0);
        EXPECT_EQ(komunikat, oczekiwany(p.operatora)) << (p.tresc ? p.tresc : "no file");
    }
}

TEST_F(Konfiguracja, DefaultsAndThePathsOfBothLibraries)
{
    // The empty WERSJEVDLL and the missing KXVELTAUSERDLL fall back to default library names
    // inside the project directory proj. The missing KORVEX reads as an empty string.
    writeFile(ini, "[Konfiguracja_Velta]\nKatalog_Projektu=proj\nWERSJEVDLL=\nOperator=True\n"
                   "[DLL]\nKALNOR=tak\n");
    QString pelna, biblioteka, komunikat, kalnor, korvex, op;
    ASSERT_EQ(CzytajKonfiguracjeTestuWersji(ini, pelna, biblioteka, komunikat), 1);
    EXPECT_EQ(biblioteka, work.filePath("proj/libWersjeV.so"));
    ASSERT_EQ(CzytajKonfiguracjeOperatora(ini, pelna, biblioteka, kalnor, korvex, op, komunikat), 1);
    EXPECT_EQ(biblioteka, work.filePath("proj/libKXVeltaUser.so"))
        << "without KXVELTAUSERDLL the library is looked for in the project directory";
    EXPECT_EQ(kalnor, "tak");
    EXPECT_EQ(korvex, "");
    EXPECT_EQ(op, "True");
}

// ---- The version test, without a database ----------------------------------

TEST_F(Konfiguracja, VersionTestFailuresAreShownAndStopTheProgram)
{
    struct Przypadek {
        QString wartosc;
        QString komunikat;
    };
    const QString brak = work.filePath("brak/libWersjeV.so");
    // There are three failures: a missing file, a library without ProcWersjeV, and a call
    // returning status 1, which follows "\r" in the message. Each shows one box captioned with the
    // application name, and TestWersji returns 0.
    const Przypadek przypadki[] = {
        {brak, "Błąd ładowania biblioteki WersjeV.DLL: " + brak},
        {kBin + "/libtest_bez_wejsc.so", "Brak procedury ProcWersjeV w bibliotece WersjeV.DLL"},
        {kBin + "/libtest_parametry.so", "Blad wywołania funkcji WersjeV.DLL : \r1"},
    };
    Odpowiedz("1\n");
    for (const Przypadek &p : przypadki) {
        writeFile(ini, "[Konfiguracja_Velta]\nKatalog_Projektu=*\nWERSJEVDLL=" + p.wartosc + "\n");
        ui::ScriptedResponder boxes;
        EXPECT_EQ(TestWersji(ini, kProgram, "VELTAEXE", "jan", "pw", "rolvana", "srv"), 0);
        ASSERT_EQ(boxes.shown().size(), 1u) << p.wartosc.toStdString();
        EXPECT_EQ(boxes.shown()[0].text, p.komunikat);
        EXPECT_EQ(boxes.shown()[0].caption, QApplication::applicationDisplayName());
    }

    // Without the file, the message gives the computed path, the path as passed, and the computed
    // path again, separated by "\r".
    QFile::remove(ini);
    ui::ScriptedResponder boxes;
    EXPECT_EQ(TestWersji("KXVVelta.ini", kProgram, "VELTAEXE", "jan", "pw", "rolvana", "srv"), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Błąd otwarcia zbioru INI: " + ini +
                  "\rSciezka do zbioru INI przekazana do funkcji: KXVVelta.ini"
                  "\rSciezka do zbioru INI obliczona w   funkcji: " + ini);
}

TEST_F(Konfiguracja, VersionTestHandsTheLibraryItsTable)
{
    writeFile(ini, "[Konfiguracja_Velta]\nKatalog_Projektu=*\nWERSJEVDLL=" + kBin +
                       "/libtest_parametry.so\n");
    Odpowiedz("2\n");
    ui::ScriptedResponder boxes;
    // The login, password, database and server reach the table unchanged, in their letter case and
    // with the semicolon.
    EXPECT_EQ(TestWersji(ini, kProgram, "VELTAEXE", "Jan", "pa;ss", "Rolvana", "srv:5433"), 0)
        << "an empty Status is no accepted version";
    EXPECT_TRUE(boxes.shown().empty());
    // The last four lines are what the test library reports about the table it was given. Here the
    // field length is 499, against 1029 for the operator login.
    EXPECT_EQ(Wejscie(),
              QStringList({"Nazwa_funkcji=TestWersji", "Wyniki_Obliczony_Projekt=",
                           "Wyniki_Katalog_Projektu=", "Status=", "Sciezka_Zbioru_INI=" + ini,
                           "Baza_login=Jan", "Baza_haslo=pa;ss", "Baza_nazwaBazy=Rolvana",
                           "Baza_serwer=srv:5433", "Baza_test=1", "VELTAEXE=" + kProgram,
                           "WERSJEVDLL=" + kBin + "/libtest_parametry.so",
                           "Wyniki_Sciezki=Wszystkie", "Tablica_Dlugosc_Pola=499",
                           "Tablica_Wynikow=30", "Komunikaty=0", "pozycje=47"}));
    // After the call, every Nazwa in BlokParametrow is null again.
    for (const TParaParametru &p : BlokParametrow)
        EXPECT_EQ(p.Nazwa, nullptr) << "no pointer outlives the call's texts";
}

// ---- The operator login ----------------------------------------------------

TEST_F(Konfiguracja, OperatorLoggedInResultsAreCopiedAndReadByExactName)
{
    KonfiguracjaOperatora();
    // Status 0 with six pairs; "Baza_Login" and "baza_login" are separate names.
    Odpowiedz("0\nBaza_Login=Urzędnik\nbaza_login=inny\nBaza_haslo=pw;x\nLink=Provider=P;\n"
              "Komunikat=Witaj\nIsActive=1\n");
    int liczba = -5;
    // The count starts at -5 to show that LogujOperatora overwrites it.
    ASSERT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), 1);

    EXPECT_EQ(Wejscie(),
              QStringList({"Nazwa_funkcji=LogujOperatora", "Status=",
                           "Sciezka_Zbioru_INI=" + ini, "VELTAEXE=" + kProgram,
                           "KXVELTAUSERDLL=" + kBin + "/libtest_parametry.so",
                           "Tablica_Dlugosc_Pola=1029", "Tablica_Wynikow=30", "pozycje=38"}));
    EXPECT_EQ(liczba, 7) << "six pairs and the added path of the configuration file";
    EXPECT_EQ(TablicaWynikow[6].Nazwa, "Sciezka_Zbioru_INI");
    EXPECT_EQ(TablicaWynikow[6].Wartosc, ini);
    EXPECT_EQ(BuforKomunikatow, "Witaj") << "the library's message goes in unchanged";

    QString wartosc = "bez zmian";
    // Pobierz_parametr matches names by exact case.
    EXPECT_TRUE(Pobierz_parametr("Baza_Login", wartosc));
    EXPECT_EQ(wartosc, "Urzędnik");
    EXPECT_TRUE(Pobierz_parametr("baza_login", wartosc));
    EXPECT_EQ(wartosc, "inny");
    wartosc = "bez zmian";
    // A missing name returns false, leaves the value as it was, and appends a report to the
    // buffer.
    EXPECT_FALSE(Pobierz_parametr("LINK", wartosc));
    EXPECT_EQ(wartosc, "bez zmian");
    EXPECT_TRUE(BuforKomunikatow.endsWith(" Moduł\r\nf. Pobierz_parametr: \r\nBrak parametru: LINK\r\n"))
        << BuforKomunikatow.toStdString();
}

TEST_F(Konfiguracja, OperatorStatusWordDecides)
{
    struct Przypadek {
        const char *status;
        int wynik;
        const char *koniec; // of the buffer when refused
    };
    // A refused status gives a count of 0 and copies nothing. The buffer then holds exactly one
    // time-stamped report ending in the status as eight upper-case hex digits, so -1 shows as
    // FFFFFFFF. The accepted status yields two pairs: Baza_Login and the added configuration path.
    const Przypadek przypadki[] = {
        {"0x00000400", 0, "00000400"},
        {"-1", 0, "FFFFFFFF"},
        {"0x00000080", 0, "00000080"},
        {"0x03020000", 1, nullptr},
    };
    KonfiguracjaOperatora();
    for (const Przypadek &p : przypadki) {
        // The buffer is cleared per case so the pattern must match the whole buffer.
        CzyscKomunikaty();
        Odpowiedz(QString(p.status) + "\nBaza_Login=jan\n");
        int liczba = -5;
        EXPECT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), p.wynik) << p.status;
        if (p.wynik == 0) {
            EXPECT_EQ(liczba, 0);
            EXPECT_TRUE(TablicaWynikow[0].Nazwa.isEmpty()) << "refused results are not copied";
            const QRegularExpression raport(
                "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] Moduł\r\n"
                "funkcja_loguj_operatora: \r\n"
                "Operator nie został zalogowany do systemu Korvex Velta.\r\n" +
                QString(p.koniec) + "\r\n$");
            EXPECT_TRUE(raport.match(BuforKomunikatow).hasMatch()) << BuforKomunikatow.toStdString();
        } else {
            EXPECT_EQ(liczba, 2);
        }
    }
}

TEST_F(Konfiguracja, InactiveOperatorIsRefusedAfterTheResultsAreCopied)
{
    KonfiguracjaOperatora();
    // The lower-case "isactive=0" still refuses the operator, after the pairs were already copied.
    Odpowiedz("0\nBaza_Login=jan\nisactive=0\n");
    int liczba = 0;
    EXPECT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), 0);
    EXPECT_EQ(TablicaWynikow[0].Wartosc, "jan");
    EXPECT_TRUE(BuforKomunikatow.endsWith(
        "Operator nie jest \"aktywny\".\r\nOperator nie może zostać zalogowany do systemu Korvex "
        "Velta.\r\n"));
}

TEST_F(Konfiguracja, ThirtyResultPairsLeaveNoRoomForTheConfigurationPath)
{
    KonfiguracjaOperatora();
    QString tekst = "0\n";
    for (int i = 1; i <= 30; ++i)
        tekst += QString("P%1=%2\n").arg(i).arg(QString(i == 30 ? 1100 : 3, QChar('x')));
    Odpowiedz(tekst);
    int liczba = 0;
    ASSERT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), 1);
    // With all thirty slots full, the configuration path is not appended.
    EXPECT_EQ(liczba, 30);
    EXPECT_EQ(TablicaWynikow[29].Nazwa, "P30");
    EXPECT_EQ(TablicaWynikow[29].Wartosc.size(), 1029) << "a value fills its slot at most";
}

TEST_F(Konfiguracja, MissingKorvexAndKalnorKeysAreReportedUnlessTheLinkCodesSaySo)
{
    // An empty [DLL] section does not block the login. It only adds one report per missing key,
    // and the two report texts differ in the colon after "KXVVelta.INI".
    KonfiguracjaOperatora("1", kBin + "/libtest_parametry.so", "");
    Odpowiedz("0\nBaza_Login=jan\n");
    int liczba = 0;
    ASSERT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), 1);
    EXPECT_TRUE(BuforKomunikatow.contains("Ustawienia konfiguracyjne w zbiorze KXVVelta.INI:\r\n" +
                                          ini +
                                          "\r\nwyłączyły możliwość korzystania z danych VARSY\r\n"
                                          "dla zalogowanego operatora.\r\nBrak klucza KORVEX w "
                                          "sekcji [DLL]\r\n"));
    EXPECT_TRUE(BuforKomunikatow.contains("Ustawienia konfiguracyjne w zbiorze KXVVelta.INI\r\n" +
                                          ini + "\r\nwyłączyły możliwość korzystania z danych "
                                                "KALNORA\r\ndla zalogowanego operatora.\r\nBrak "
                                                "klucza KALNOR w sekcji [DLL]\r\n"));

    CzyscKomunikaty();
    // With status 0x02000000 the KORVEX report remains and the KALNOR one is gone.
    Odpowiedz("0x02000000\nBaza_Login=jan\n");
    ASSERT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), 1);
    EXPECT_TRUE(BuforKomunikatow.contains("KORVEX"));
    EXPECT_FALSE(BuforKomunikatow.contains("KALNOR")) << "a Kalnor link code silences its report";
}

TEST_F(Konfiguracja, OperatorSwitchAndLibraryProblems)
{
    struct Przypadek {
        QString operatorTekst;
        QString biblioteka;
        int wynik;
        QString raport;
    };
    const QString brak = work.filePath("libKXVeltaUser.so");
    // Switch "0", and switch "True" with a missing file, return -1 and leave no report. Switch "1"
    // with a missing file, or with a library lacking ProcOperator, returns 0 with a report.
    const Przypadek przypadki[] = {
        {"0", kBin + "/libtest_parametry.so", -1, ""},
        {"True", brak, -1, ""},
        {"1", brak, 0, "Błąd ładowania biblioteki KXVeltaUser.dll: " + brak},
        {"1", kBin + "/libtest_bez_wejsc.so", 0,
         "Brak procedury ProcOperator w bibliotece KXVeltaUser.dll"},
    };
    Odpowiedz("0\nBaza_Login=jan\n");
    for (const Przypadek &p : przypadki) {
        CzyscKomunikaty();
        // Removing the input file first lets the next check show that no library was called.
        QFile::remove(work.filePath("odpowiedz.wejscie"));
        KonfiguracjaOperatora(p.operatorTekst, p.biblioteka);
        int liczba = 0;
        EXPECT_EQ(LogujOperatora(ini, kProgram, "VELTAEXE", liczba), p.wynik)
            << p.operatorTekst.toStdString();
        EXPECT_FALSE(QFile::exists(work.filePath("odpowiedz.wejscie"))) << "no library was called";
        if (p.raport.isEmpty()) {
            EXPECT_TRUE(BuforKomunikatow.isEmpty());
        } else {
            EXPECT_TRUE(BuforKomunikatow.endsWith("funkcja_loguj_operatora: \r\n" + p.raport + "\r\n"))
                << BuforKomunikatow.toStdString();
        }
    }

    CzyscKomunikaty();
    int liczba = 0;
    // A missing configuration file returns 0 and reports both the path as passed and the computed
    // path.
    EXPECT_EQ(LogujOperatora("brak.ini", kProgram, "VELTAEXE", liczba), 0);
    EXPECT_TRUE(BuforKomunikatow.endsWith(
        "funkcja_loguj_operatora: \r\nBłąd otwarcia zbioru INI: " + work.filePath("brak.ini") +
        "\r\nSciezka do zbioru INI przekazana do funkcji: brak.ini\r\nSciezka do zbioru INI "
        "obliczona w   funkcji: " + work.filePath("brak.ini") + "\r\n"));
}

// ---- The version test against the stand-in and the server -----------------

class TestWersjiSerwer : public testsupport::DatabaseSuite<TestWersjiSerwer> {
public:
    // The suite prepares database t_app_konfiguracja with operator wersja_ok.
    static QString databaseName() { return "t_app_konfiguracja"; }
    static void prepareDatabase()
    {
        testsupport::createOperator("t_app_konfiguracja", "wersja_ok", "Dobre;Has'lo", {"m_przeglad"});
    }

protected:
    void SetUp() override
    {
        // When the suite is skipped, SetUp returns before any file is written.
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        ini = work.filePath("KXVVelta.ini");
        // The real version library is configured, with the project directory "*".
        writeFile(ini, "[Konfiguracja_Velta]\nKatalog_Projektu=*\nWERSJEVDLL=" + kBin +
                           "/libWersjeV.so\n");
    }
    QString serwer() const { return server(); }

    QTemporaryDir work;
    QString ini;
};

TEST_F(TestWersjiSerwer, AcceptedWithAGoodLoginAndRefusedWithABadOne)
{
    ui::ScriptedResponder boxes;
    // The upper-case login is accepted against the lower-case operator name.
    EXPECT_EQ(TestWersji(ini, kProgram, "VELTAEXE", "WERSJA_OK", "Dobre;Has'lo",
                         "t_app_konfiguracja", serwer()),
              1);
    EXPECT_TRUE(boxes.shown().empty());
    // On success, "*" resolves to the configuration's directory with a trailing slash.
    EXPECT_EQ(KatalogProjektuWersji, work.path() + "/");

    EXPECT_EQ(TestWersji(ini, kProgram, "VELTAEXE", "wersja_ok", "zle", "t_app_konfiguracja",
                         serwer()),
              0);
    // A wrong password returns 0; any box shown must carry the caption "WersjeV".
    for (const ui::MessageRequest &box : boxes.shown())
        EXPECT_EQ(box.caption, "WersjeV") << "only the library's own message: "
                                          << box.text.toStdString();
}

} // namespace
