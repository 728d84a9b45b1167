// The program's operator login end to end: LogujOperatora loads the real
// libKXVeltaUser.so, which logs the operator in through the stand-in user
// manager's window, connects through the operator's link, checks the users
// table and the server, and answers with its result pairs and status word.

#include "app/KonfiguracjaBibliotek.h"
#include "operators/KXVeltaUser.h"
#include "operators/v_templog.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"
#include "tests/operators/Okna.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstring>
#include <dlfcn.h>

namespace {

// Opens the library with RTLD_NOW, so unresolved symbols fail at load time, and with
// RTLD_NODELETE, so the library stays mapped and the returned pointer stays valid although the
// handle is never closed. A library that will not load throws with dlerror's text. A missing
// symbol throws with the symbol's name.
void *Symbol(const char *biblioteka, const char *nazwa)
{
    void *h = dlopen(biblioteka, RTLD_NOW | RTLD_NODELETE);
    if (!h)
        throw std::runtime_error(dlerror());
    void *s = dlsym(h, nazwa);
    if (!s)
        throw std::runtime_error(nazwa);
    return s;
}

// Built once per process as "_" plus the process id, and appended to every login this suite
// creates. For pid 4321 it gives "_4321", so a login is, for example, "rvp_jadwiga_4321".
// TearDownTestSuite matches roles by this suffix.
const QString &Przyrostek()
{
    static const QString p = QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    return p;
}

// Suite setup prepares a directory holding a link to the built user manager library. Each test
// then writes a fresh INI naming the operator library. The helpers create operators both in the
// database and in the user manager before LogujOperatora is run.
class ProcOperatorTest : public testsupport::DatabaseSuite<ProcOperatorTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_kxu_procoperator"); }

    static void SetUpTestSuite()
    {
        // The directory lives for the whole suite and holds only the link; KXUSERMGR_PATH is set
        // to it before the base suite's setup runs.
        katalog_ = new QTemporaryDir;
        QFile::link(ROLVANA_BIN_DIR "/libKxUserMgr.so", katalog_->filePath("libKxUserMgr.so"));
        // Where the operator library finds the user manager.
        qputenv("KXUSERMGR_PATH", katalog_->path().toLocal8Bit());
        DatabaseSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // Roles belong to the server rather than to one database, so they are dropped here
        // explicitly. The pattern picks roles that start with rvp_ and end with this process's
        // suffix. This runs only when the database was available.
        if (haveDatabase())
            testsupport::execAsAdmin(databaseName(),
                                     QStringLiteral("do $$ declare r text; begin for r in select rolname from pg_roles "
                                                    "where rolname like 'rvp\\_%%%1' loop execute format('drop role %I', r); "
                                                    "end loop; end $$")
                                         .arg(Przyrostek()));
        DatabaseSuite::TearDownTestSuite();
        // Deleting the QTemporaryDir removes the directory together with the link inside it.
        delete katalog_;
    }

protected:
    // Tests skipped for lack of a database stop here. Otherwise each test starts with an empty
    // message buffer and a freshly written KXVVelta.ini in the current directory, with CRLF line
    // ends, naming the built operator library under KXVELTAUSERDLL. Loguj and the tests pass this
    // file's path to LogujOperatora.
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        CzyscKomunikaty();
        QFile ini("KXVVelta.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Konfiguracja_Velta]\r\nOperator=1\r\nKatalog_Projektu=*\r\nKXVELTAUSERDLL=" ROLVANA_BIN_DIR
                  "/libKXVeltaUser.so\r\n[DLL]\r\nKORVEX=1\r\nKALNOR=1\r\n");
    }

    // Builds the single link text used everywhere: it is stored in the user manager and later
    // compared with the "Link" result, so both sides must come from here. For server "db" and base
    // "x" it gives "Provider=QPSQL;Persist Security Info=True;Data Source=db;Initial Catalog=x;".
    static QString Lacze(const QString &baza)
    {
        return "Provider=QPSQL;Persist Security Info=True;Data Source=" + server() + ";Initial Catalog=" + baza + ";";
    }

    // An operator in the database (through the library's own export) and in
    // the user manager, with the given links of this system.
    QString Operator(const char *nazwa, const QString &haslo, bool aktywny = true, QStringList bazy = {})
    {
        const QString login = QStringLiteral("rvp_") + QLatin1String(nazwa) + Przyrostek();
        // Resolved once per process from the operator library's exports, so the database record is
        // written by the library's own code rather than by SQL in the test.
        static auto connect = reinterpret_cast<decltype(&KXUConnect)>(Symbol(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "KXUConnect"));
        static auto zapisz = reinterpret_cast<decltype(&KXUCreateOrUpdateUser)>(
            Symbol(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "KXUCreateOrUpdateUser"));
        static auto disconnect = reinterpret_cast<decltype(&KXUDisconnect)>(Symbol(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "KXUDisconnect"));
        // One link record, sized with KXU_ROZMIAR_LINKREC, pointing at this test's database; the
        // connection is made as the server administrator.
        TLinkRec l{};
        l.Rozmiar = KXU_ROZMIAR_LINKREC;
        std::strcpy(l.Lacze, Lacze(databaseName()).toLatin1().constData());
        char *err = nullptr;
        KXUHandle h = connect(admin().user.toLatin1(), admin().password.toLatin1(), &l, 1, &err);
        EXPECT_NE(h, nullptr);
        TUserRec r{};
        std::strcpy(r.Login, login.toLatin1().constData());
        // Password and names are converted to Windows-1250 before being copied into the record.
        // The surname's Polish letters are expected back unchanged in the first test's
        // User_Nazwisko.
        std::strcpy(r.Password, platform::text::toCp1250(haslo).constData());
        std::strcpy(r.Imie, platform::text::toCp1250("Jadwiga").constData());
        std::strcpy(r.Nazwisko, platform::text::toCp1250("Żółkiewska").constData());
        // LoginRefused relies on this flag for its inactive operator.
        r.IsActive = aktywny ? 1 : 0;
        {
            // The administration window, confirmed.
            OdpowiedziOkien ok([](QDialog &okno) { okno.findChild<QPushButton *>("OKBtn")->click(); });
            // The save opens an administration window. The responder clicks that window's OKBtn,
            // and the braces end the responder right after the save, so later windows are answered
            // by others.
            EXPECT_EQ(zapisz(h, nullptr, &r), 0);
        }
        disconnect(h, &err);
        // Grants the database's _m_przeglad and _m_zmiana roles to the new login after the library
        // has created it.
        sql("grant " + databaseName() + "_m_przeglad, " + databaseName() + "_m_zmiana to " + login);

        // Taken from the linked copy in the suite directory, the same file KXUSERMGR_PATH leads
        // the operator library to.
        static auto menedzer = reinterpret_cast<TKXUMCreateOrUpdateUser>(
            Symbol(katalog_->filePath("libKxUserMgr.so").toLocal8Bit().constData(), "KXUMCreateOrUpdateUser"));
        // With no list given, the operator gets a single link to this test's database.
        if (bazy.isEmpty())
            bazy << databaseName();
        // Each database is stored by its own call with one link named "Baza 1", "Baza 2", and so
        // on. Only index 1 is flagged default. For {"inna_baza", db} this gives "Baza 1" to
        // inna_baza, not default, and "Baza 2" to db, default. With one database no link is
        // default.
        for (int k = 0; k < bazy.size(); ++k) {
            TLinkRec lacze{};
            lacze.Rozmiar = KXU_ROZMIAR_LINKREC;
            std::strcpy(lacze.Nazwa, ("Baza " + QString::number(k + 1)).toLatin1().constData());
            std::strcpy(lacze.Lacze, Lacze(bazy[k]).toLatin1().constData());
            lacze.TypAplikacji = KXU_APL_VELTA;
            lacze.Domyslne = k == 1;
            int32_t n = 0;
            char *msg = nullptr;
            EXPECT_EQ(menedzer(&r, 0, &n, &lacze, 1, &msg), 0);
        }
        return login;
    }

    // The user manager's login window, answered.
    static OdpowiedziOkien Okno(const QString &login, const QString &haslo, int *okienLaczy = nullptr)
    {
        // Returns a responder that recognises the login window by its ED_Login field, fills in the
        // login and password, and accepts it. A window named FR_SelDB is accepted unchanged and
        // counted when a counter is given. Because the lambda captures the counter's pointer by
        // value, the counter must outlive the responder.
        return OdpowiedziOkien([=](QDialog &okno) {
            if (auto *l = okno.findChild<QLineEdit *>("ED_Login")) {
                l->setText(login);
                okno.findChild<QLineEdit *>("ED_Haslo")->setText(haslo);
                okno.accept();
            } else if (okno.objectName() == "FR_SelDB") {
                if (okienLaczy)
                    ++*okienLaczy;
                okno.accept();
            }
        });
    }

    // For tests that need only the returned status: the count written by LogujOperatora is
    // discarded.
    static int Loguj()
    {
        int liczba = 0;
        return LogujOperatora(QDir::current().filePath("KXVVelta.ini"), "rolvana", "VELTAEXE", liczba);
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; the Operator helper and
    // MissingLinkIsExplained read the linked library's path from it.
    static inline QTemporaryDir *katalog_ = nullptr;
};

TEST_F(ProcOperatorTest, OperatorLoggedInWithTheTwentyOneResultPairs)
{
    const QString login = Operator("jadwiga", "Dobre-1");
    // The window is given the login in upper case, while Baza_Login must come back exactly as
    // created.
    auto okno = Okno(login.toUpper(), "Dobre-1");
    int liczba = 0;
    ASSERT_EQ(LogujOperatora(QDir::current().filePath("KXVVelta.ini"), "rolvana", "VELTAEXE", liczba), 1)
        << BuforKomunikatow.toStdString();
    ASSERT_EQ(liczba, 22) << "21 pairs and the configuration path";
    const QStringList nazwy = {"Baza_Login", "Baza_haslo", "User_Imie", "User_Nazwisko", "Baza_nazwaBazy",
                               "Baza_Serwer", "Link", "Status_UserMarvik", "Status_Kodowanie", "Uprawnienia_db",
                               "Uprawnienia_apl", "IsAdmin", "IsActive", "UID", "Link_VARSA", "LinkNazwa_VARSA",
                               "SciezkaKonfig_VARSA", "Link_KALNOR", "LinkNazwa_KALNOR", "SciezkaKonfig_KALNOR",
                               "Komunikat", "Sciezka_Zbioru_INI"};
    // TablicaWynikow must hold the pairs in exactly this order, not merely contain them.
    for (int k = 0; k < nazwy.size(); ++k)
        EXPECT_EQ(TablicaWynikow[size_t(k)].Nazwa, nazwy[k]);
    QString wartosc;
    // A missing parameter yields "?", so a failed lookup cannot pass by showing the value left in
    // wartosc by the previous call.
    const auto W = [&](const char *n) { return Pobierz_parametr(n, wartosc) ? wartosc : QString("?"); };
    EXPECT_EQ(W("Baza_Login"), login);
    EXPECT_EQ(W("Baza_haslo"), "Dobre-1");
    EXPECT_EQ(W("User_Nazwisko"), "Żółkiewska");
    EXPECT_EQ(W("Baza_nazwaBazy"), databaseName());
    EXPECT_EQ(W("Baza_Serwer"), server());
    EXPECT_EQ(W("Link"), Lacze(databaseName()));
    EXPECT_EQ(W("Status_UserMarvik"), "1");
    EXPECT_EQ(W("Status_Kodowanie"), "1");
    // The three bits OR to 0x2000012, which is 33554450 in decimal, the text expected.
    EXPECT_EQ(W("Uprawnienia_db"), QString::number(0x2 | 0x10 | 0x2000000));
    EXPECT_EQ(W("IsAdmin"), "0");
    EXPECT_EQ(W("IsActive"), "1");
    // The id is assigned outside the test, so only its sign is checked.
    EXPECT_GT(W("UID").toLongLong(), 0);
}

// Without a link of this system the refusal says why.
TEST_F(ProcOperatorTest, MissingLinkIsExplained)
{
    // In the user manager only, with a link of the map module alone.
    const QString login = QStringLiteral("rvp_bez_lacza") + Przyrostek();
    // This operator exists only in the user manager and has no row or role in the database.
    static auto menedzer = reinterpret_cast<TKXUMCreateOrUpdateUser>(
        Symbol(katalog_->filePath("libKxUserMgr.so").toLocal8Bit().constData(), "KXUMCreateOrUpdateUser"));
    TUserRec r{};
    std::strcpy(r.Login, login.toLatin1().constData());
    std::strcpy(r.Password, "Dobre-9");
    r.IsActive = 1;
    TLinkRec mapa{};
    mapa.Rozmiar = KXU_ROZMIAR_LINKREC;
    std::strcpy(mapa.Nazwa, "Mapa");
    // The only link is of type KXU_APL_VARSA, with no link text, so the operator has no link of
    // the type LogujOperatora asks for.
    mapa.TypAplikacji = KXU_APL_VARSA;
    int32_t n = 0;
    char *msg = nullptr;
    ASSERT_EQ(menedzer(&r, 0, &n, &mapa, 1, &msg), 0);
    // Cleared after the setup calls so the checks below see only this login's messages.
    CzyscKomunikaty();
    auto okno = Okno(login, "Dobre-9");
    EXPECT_EQ(Loguj(), 0);
    // The refusal must carry both its status word in hex and the reason in words.
    EXPECT_TRUE(BuforKomunikatow.contains("00000100")) << BuforKomunikatow.toStdString();
    EXPECT_TRUE(BuforKomunikatow.contains("nie ma połączenia typu 4")) << BuforKomunikatow.toStdString();
}

// A slot count beyond the ending pair: only the slots present are written,
// nothing past the ending pair.
TEST_F(ProcOperatorTest, SlotCountBeyondTheEndingPairIsCapped)
{
    const QString login = Operator("kres", "Dobre-10");
    static auto proc = reinterpret_cast<TProcParametrow>(Symbol(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "ProcOperator"));
    // Four spare slots of 64 bytes each; the declared field length of 40 fits inside them.
    char nazwy[4][64] = {}, wartosci[4][64] = {};
    char funkcja[] = "Nazwa_funkcji", logowanie[] = "LogujOperatora", dlugosc[] = "Tablica_Dlugosc_Pola",
         czterdziesci[] = "40", tablica[] = "Tablica_Wynikow", trzydziesci[] = "30";
    // The table claims 30 result slots, but the ending pair comes after the third. The fourth slot
    // lies beyond the end, and ProcOperator must stop at the end rather than trust the count.
    TParaParametru t[] = {{funkcja, logowanie},         {dlugosc, czterdziesci},   {tablica, trzydziesci},
                          {nazwy[0], wartosci[0]},      {nazwy[1], wartosci[1]},   {nazwy[2], wartosci[2]},
                          {nullptr, nullptr},           {nazwy[3], wartosci[3]}};
    auto okno = Okno(login, "Dobre-10");
    // Only the slot contents are checked here; the status word is tested in the next test.
    proc(t);
    EXPECT_STREQ(nazwy[0], "Baza_Login");
    EXPECT_STREQ(nazwy[2], "User_Imie");
    EXPECT_STREQ(nazwy[3], "") << "written past the ending pair";
    EXPECT_STREQ(wartosci[3], "");
}

TEST_F(ProcOperatorTest, StatusWordAndSlotsAsTheCallerGaveThem)
{
    const QString login = Operator("slot", "Dobre-2");
    static auto proc = reinterpret_cast<TProcParametrow>(Symbol(ROLVANA_BIN_DIR "/libKXVeltaUser.so", "ProcOperator"));
    struct Przypadek {
        const char *funkcja;
        int sloty, dlugosc;
        int32_t status;
        QStringList nazwy;
    };
    // The cases cover three things. The function name matches regardless of case. Five 8-byte
    // slots yield only the first five names. An unknown or absent function name returns 0x8000
    // with Komunikat in the first slot.
    const Przypadek przypadki[] = {
        // No link of the map module or Kalnor: their codes 1, the login stands.
        {"LOGUJOPERATORA", 30, 1029, 0x01010000, {}},
        {"LogujOperatora", 5, 8, 0x01010000,
         {"Baza_Login", "Baza_haslo", "User_Imie", "User_Nazwisko", "Baza_nazwaBazy"}},
        {"Nieznana", 30, 1029, 0x8000, {"Komunikat"}},
        {nullptr, 30, 1029, 0x8000, {"Komunikat"}},
    };
    for (const Przypadek &p : przypadki) {
        // Each case gets its own window responder, because every call to ProcOperator logs in
        // again.
        auto okno = Okno(login, "Dobre-2");
        TablicaParametrow t;
        if (p.funkcja)
            t.Dodaj("Nazwa_funkcji", p.funkcja);
        t.Dodaj("Tablica_Dlugosc_Pola", QString::number(p.dlugosc));
        // DodajWyniki places the given number of empty slots of the given field length after the
        // pairs added so far.
        t.DodajWyniki(p.sloty, p.dlugosc);
        // A pair placed after the slots, so the table holds more than the slots before its end.
        t.Dodaj("Pozniej", "pary za slotami są czytane");
        EXPECT_EQ(proc(t.Zakoncz()), p.status) << p.funkcja;
        if (!p.nazwy.isEmpty()) {
            QStringList nazwy;
            // Names are collected up to the first empty one, which is where the library stopped
            // writing.
            for (int k = 0; k < t.LiczbaWynikow() && !t.NazwaWyniku(k).isEmpty(); ++k)
                nazwy << t.NazwaWyniku(k);
            EXPECT_EQ(nazwy, p.nazwy) << p.funkcja;
        }
        if (p.sloty == 5) {
            // With a field length of 8, "rvp_slot_4321" must come back as "rvp_slot".
            EXPECT_EQ(t.WartoscWyniku(0), login.left(8)) << "values cut to the caller's field length";
        }
        if (p.status == 0x8000) {
            EXPECT_FALSE(t.WartoscWyniku(0).isEmpty()) << "the refusal says why";
        }
        // With room for all pairs, Komunikat lands at index 20, the 21st pair, as in the first
        // test.
        if (p.sloty == 30 && p.status == 0x01010000) {
            EXPECT_EQ(t.NazwaWyniku(20), "Komunikat");
        }
    }
}

TEST_F(ProcOperatorTest, LoginRefused)
{
    const QString dobry = Operator("dobry", "Dobre-3");
    const QString nieaktywny = Operator("nieaktywny", "Dobre-4", false);
    const QString pieczec = Operator("pieczec", "Dobre-5");
    const QString inneHaslo = Operator("innehaslo", "Dobre-6");
    // Switches character 20 of the sealed column between 'A' and 'B'. This breaks the seal while
    // every plain column stays intact.
    sql("update M_Uzytkownicy set dane = overlay(dane placing (case when substr(dane, 20, 1) = 'A' then 'B' "
        "else 'A' end) from 20 for 1) where login = '" + pieczec + "'");
    // Changes the server password only, so the password kept in the user manager no longer opens
    // the database role.
    sql("alter role " + inneHaslo + " password 'Zmienione-6'");
    struct Przypadek {
        QString login, haslo;
        QString koniec;
    };
    // The first two cases repeat the same wrong password to check two separate lines of one
    // refusal, each case holding one expected line.
    const Przypadek przypadki[] = {
        {dobry, "zle", "Błedna nazwa użytkownika lub hasło.\r\n"},
        {dobry, "zle", "Operator nie został zalogowany do systemu Korvex Velta.\r\n000000FF\r\n"},
        {nieaktywny, "Dobre-4", "Operator nie może zostać zalogowany do systemu Korvex Velta.\r\n"},
        {pieczec, "Dobre-5", "Operator nie został zalogowany do systemu Korvex Velta.\r\n00002000\r\n"},
        {inneHaslo, "Dobre-6", "Operator nie został zalogowany do systemu Korvex Velta.\r\n00000400\r\n"},
    };
    for (const Przypadek &p : przypadki) {
        // Cleared per case, so a line expected by one case cannot be found in another case's
        // messages.
        CzyscKomunikaty();
        auto okno = Okno(p.login, p.haslo);
        EXPECT_EQ(Loguj(), 0) << p.login.toStdString();
        EXPECT_TRUE(BuforKomunikatow.contains(p.koniec)) << BuforKomunikatow.toStdString();
    }
}

TEST_F(ProcOperatorTest, LinkChosenInTheWindowWhenThereAreSeveral)
{
    // Two links, of which the second, this test's database, is flagged default; inna_baza never
    // has to be reached.
    const QString login = Operator("dwie", "Dobre-7", true, {"inna_baza", databaseName()});
    int okna = 0;
    auto okno = Okno(login, "Dobre-7", &okna);
    int liczba = 0;
    ASSERT_EQ(LogujOperatora(QDir::current().filePath("KXVVelta.ini"), "rolvana", "VELTAEXE", liczba), 1)
        << BuforKomunikatow.toStdString();
    // Exactly one link selection window must appear, and the responder accepts it without changing
    // the choice.
    EXPECT_EQ(okna, 1);
    QString baza;
    ASSERT_TRUE(Pobierz_parametr("Baza_nazwaBazy", baza));
    EXPECT_EQ(baza, databaseName()) << "the default link preselected";
}

} // namespace
