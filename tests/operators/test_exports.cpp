// The exports of libKXVeltaUser.so as a host uses them: loaded by path,
// connections opened and closed against the real server, windows and boxes
// answered as a user would.

#include "tests/operators/Okna.h"
#include "operators/KXVeltaUser.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <dlfcn.h>

namespace {

// One pointer per export. decltype takes each type from the header declaration, so the calls below
// use the header signatures.
struct Eksporty {
    decltype(&KXUGetVersion) GetVersion;
    decltype(&KXUConnect) Connect;
    decltype(&KXUNewConnect) NewConnect;
    decltype(&KXUDisconnect) Disconnect;
    decltype(&KXUGetLastError) GetLastError;
    decltype(&KXUFree) Free;
    decltype(&KXUGetUser) GetUser;
    decltype(&KXUCreateOrUpdateUser) CreateOrUpdateUser;
    decltype(&KXUDeleteUser) DeleteUser;
};

const Eksporty &Biblioteka()
{
    // Loaded on the first call only, as a function-local static. RTLD_NOW resolves every symbol at
    // load, and RTLD_NODELETE keeps the library mapped. If an exception escapes, the static stays
    // uninitialised and the next call tries again.
    static const Eksporty e = [] {
        void *h = dlopen(ROLVANA_BIN_DIR "/libKXVeltaUser.so", RTLD_NOW | RTLD_NODELETE);
        if (!h)
            throw std::runtime_error(dlerror());
        // Throws with the missing symbol's name, so a test failure names the export.
        auto f = [h](const char *n) {
            void *s = dlsym(h, n);
            if (!s)
                throw std::runtime_error(n);
            return s;
        };
        // The casts must follow the member order of Eksporty, because aggregate initialisation
        // assigns by position.
        return Eksporty{reinterpret_cast<decltype(&KXUGetVersion)>(f("KXUGetVersion")),
                        reinterpret_cast<decltype(&KXUConnect)>(f("KXUConnect")),
                        reinterpret_cast<decltype(&KXUNewConnect)>(f("KXUNewConnect")),
                        reinterpret_cast<decltype(&KXUDisconnect)>(f("KXUDisconnect")),
                        reinterpret_cast<decltype(&KXUGetLastError)>(f("KXUGetLastError")),
                        reinterpret_cast<decltype(&KXUFree)>(f("KXUFree")),
                        reinterpret_cast<decltype(&KXUGetUser)>(f("KXUGetUser")),
                        reinterpret_cast<decltype(&KXUCreateOrUpdateUser)>(f("KXUCreateOrUpdateUser")),
                        reinterpret_cast<decltype(&KXUDeleteUser)>(f("KXUDeleteUser"))};
    }();
    return e;
}

// A text the library returned, freed at once.
QString Przejmij(char *tekst)
{
    // A null text becomes an empty QString, and any other text is decoded from CP1250. Free is
    // called in both cases, null included.
    const QString wynik = tekst ? platform::text::fromCp1250(tekst) : QString();
    Biblioteka().Free(tekst);
    return wynik;
}

class Exports : public testsupport::DatabaseSuite<Exports> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_kxu_exports"); }

protected:
    // The connection string ends in a semicolon only when srednikNaKoncu is set. The record is
    // zero-initialised and strncpy copies at most size-1 bytes, so the string stays terminated and
    // a longer one is cut.
    TLinkRec Lacze(bool srednikNaKoncu = true) const
    {
        TLinkRec l{};
        l.Rozmiar = KXU_ROZMIAR_LINKREC;
        std::strcpy(l.Nazwa, "Rolvana");
        const QString tekst = "Provider=QPSQL;Persist Security Info=True;Data Source=" + server() +
                              ";Initial Catalog=" + databaseName() + (srednikNaKoncu ? ";" : "");
        std::strncpy(l.Lacze, tekst.toLatin1().constData(), sizeof l.Lacze - 1);
        l.TypAplikacji = KXU_APL_VELTA;
        return l;
    }
    QByteArray Login() const { return admin().user.toLatin1(); }
    QByteArray Haslo() const { return admin().password.toLatin1(); }

    // Answers every message box with Ok. The tests expect it to record none unless they say
    // otherwise.
    platform::ui::ScriptedResponder boxes_{{}, platform::ui::mrOk};
};

TEST_F(Exports, ConnectionOpenedAndClosedThroughTheExports)
{
    const Eksporty &k = Biblioteka();
    EXPECT_EQ(k.GetVersion(), 1);
    // The same connect and disconnect are run with and without the trailing semicolon.
    for (const bool srednik : {true, false}) {
        const TLinkRec l = Lacze(srednik);
        // err starts as a non-null value, so the checks that it is null prove the call writes null
        // on success.
        char *err = reinterpret_cast<char *>(1);
        KXUHandle h = k.Connect(Login(), Haslo(), &l, 0, &err);
        ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
        EXPECT_EQ(err, nullptr);
        EXPECT_EQ(k.Disconnect(h, &err), 0);
        EXPECT_EQ(err, nullptr);

        // The same handle again: left alone, and said to be unknown.
        EXPECT_EQ(k.Disconnect(h, &err), 0);
        EXPECT_TRUE(Przejmij(err).contains(QStringLiteral("Nieznane połączenie")));
        char *ostatni = nullptr;
        k.GetLastError(nullptr, &ostatni);
        EXPECT_TRUE(Przejmij(ostatni).contains(QStringLiteral("Nieznane połączenie")));
    }
    char *err = reinterpret_cast<char *>(1);
    // A null handle returns 0 with err null. It also clears the last error, which GetLastError
    // then gives as null.
    EXPECT_EQ(k.Disconnect(nullptr, &err), 0);
    EXPECT_EQ(err, nullptr);
    char *ostatni = reinterpret_cast<char *>(1);
    k.GetLastError(nullptr, &ostatni);
    EXPECT_EQ(ostatni, nullptr);
    // Freeing null must be accepted.
    k.Free(nullptr);
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(Exports, WrongPasswordFailsAtOnceWithoutAdministrator)
{
    const TLinkRec l = Lacze();
    char *err = nullptr;
    // With the flag 0 a wrong password fails at once, with no box and no window. The message names
    // the login.
    EXPECT_EQ(Biblioteka().Connect(Login(), "zle-haslo", &l, 0, &err), nullptr);
    const QString tekst = Przejmij(err);
    EXPECT_TRUE(tekst.contains(QStringLiteral("] nie było możliwe.\r\nPrzyczyną może być błędne hasło")));
    EXPECT_TRUE(tekst.contains("dla loginu: [" + admin().user + QStringLiteral("] lub błędny login."))) << tekst.toStdString();
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(Exports, AdministratorGetsFourAttemptsInAll)
{
    platform::ui::ScriptedResponder tak({}, platform::ui::mrYes);
    OdpowiedziOkien okna([](QDialog &okno) {
        okno.findChild<QLineEdit *>("ED_login")->setText("rolvana_admin");
        okno.findChild<QLineEdit *>("ED_Password")->setText("ciagle-zle");
        okno.accept();
    });
    const TLinkRec l = Lacze();
    char *err = nullptr;
    // With the flag 1 the failure offers the administrator login: each Yes box leads to the login
    // window. One attempt with the given password and three windows make four attempts, hence 3
    // windows and 4 boxes.
    EXPECT_EQ(Biblioteka().Connect(Login(), "zle-haslo", &l, 1, &err), nullptr);
    EXPECT_TRUE(Przejmij(err).contains(QStringLiteral("Przekroczona dopuszczalna liczba prób logowania !")));
    EXPECT_EQ(okna.liczba(), 3);
    ASSERT_EQ(tak.shown().size(), 4u);
    EXPECT_EQ(tak.shown()[0].caption, QStringLiteral("Błąd logowania"));
}

TEST_F(Exports, AdministratorMayLogInAsAnotherUserInTheWindow)
{
    platform::ui::ScriptedResponder tak({}, platform::ui::mrYes);
    const QString haslo = admin().password;
    OdpowiedziOkien okna([haslo](QDialog &okno) {
        okno.findChild<QLineEdit *>("ED_login")->setText("rolvana_admin");
        okno.findChild<QLineEdit *>("ED_Password")->setText(haslo);
        okno.accept();
    });
    const TLinkRec l = Lacze();
    char *err = nullptr;
    // The login "nikt" fails, and the administrator's correct credentials typed into the single
    // window connect.
    KXUHandle h = Biblioteka().Connect("nikt", "zle-haslo", &l, 1, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    EXPECT_EQ(okna.liczba(), 1);
    EXPECT_EQ(Biblioteka().Disconnect(h, &err), 0);
}

TEST_F(Exports, LoginThatMayNotUseTheDatabase)
{
    // A role that can log in to the server but has not been granted this database, so the connect
    // fails with a message naming the login and the database.
    sql("drop role if exists rv_obcy; create role rv_obcy login password 'obce-haslo'");
    const TLinkRec l = Lacze();
    char *err = nullptr;
    EXPECT_EQ(Biblioteka().Connect("rv_obcy", "obce-haslo", &l, 0, &err), nullptr);
    EXPECT_TRUE(Przejmij(err).contains(QStringLiteral("Zalogowany uzytkownik: [rv_obcy]\r\nnie może użyć bazy danych [") + databaseName() + "]"));
}

TEST_F(Exports, NonAdministratorRefusedWhenAdministratorRequired)
{
    testsupport::createOperator(databaseName(), "rv_kxu_zwykly", "haslo-zw", {"m_przeglad"});
    // Answers the one "Brak uprawnień" box with No, which cancels the login.
    platform::ui::ScriptedResponder nie({platform::ui::mrNo});
    const TLinkRec l = Lacze();
    char *err = nullptr;
    EXPECT_EQ(Biblioteka().Connect("rv_kxu_zwykly", "haslo-zw", &l, 1, &err), nullptr);
    EXPECT_TRUE(Przejmij(err).contains("Anulowano logowanie do bazy danych !"));
    ASSERT_EQ(nie.shown().size(), 1u);
    EXPECT_EQ(nie.shown()[0].caption, QStringLiteral("Brak uprawnień"));

    // Without the requirement the operator connects.
    KXUHandle h = Biblioteka().Connect("rv_kxu_zwykly", "haslo-zw", &l, 0, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    Biblioteka().Disconnect(h, &err);
}

// An empty login or password is never completed from the environment or a
// password file (the server's administrator), and the names older versions
// gave every right never log in.
TEST_F(Exports, EmptyOrReservedLoginRefused)
{
    const TLinkRec l = Lacze();
    // An empty login, an empty password, and two reserved names, one of them with a leading space.
    const std::pair<QByteArray, QByteArray> przypadki[] = {
        {"", ""}, {"", Haslo()}, {Login(), ""}, {"SA", "x"}, {" dbo", "x"}};
    for (const auto &[login, haslo] : przypadki) {
        char *err = nullptr;
        KXUHandle h = Biblioteka().Connect(login.constData(), haslo.constData(), &l, 0, &err);
        EXPECT_EQ(h, nullptr) << login.constData();
        // Any handle that is returned anyway is closed. Przejmij frees err on each pass.
        if (h)
            Biblioteka().Disconnect(h, &err);
        Przejmij(err);
    }
}

TEST_F(Exports, UsersTableCreatedWhenMissingForAnAdministratorOnly)
{
    sql("drop table if exists M_Uzytkownicy");
    const TLinkRec l = Lacze();
    char *err = nullptr;
    // Without the users table, the flag 0 refuses with a message naming the missing table and the
    // login.
    EXPECT_EQ(Biblioteka().Connect(Login(), Haslo(), &l, 0, &err), nullptr);
    const QString tekst = Przejmij(err);
    EXPECT_TRUE(tekst.contains("Brak tabeli \"M_Uzytkownicy\" w bazie danych.")) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains("[" + admin().user + QStringLiteral("] nie jest możliwa.")));

    // With the flag 1 one box announces that the table will be created. After that, the flag 0
    // connects as well.
    KXUHandle h = Biblioteka().Connect(Login(), Haslo(), &l, 1, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_TRUE(boxes_.shown()[0].text.contains("Tabela zostanie utworzona."));
    Biblioteka().Disconnect(h, &err);
    h = Biblioteka().Connect(Login(), Haslo(), &l, 0, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    Biblioteka().Disconnect(h, &err);
}

TEST_F(Exports, NewConnectionDialogListsTheDatabases)
{
    TUserRec u{};
    std::strncpy(u.Login, Login().constData(), sizeof u.Login - 1);
    std::strncpy(u.Password, Haslo().constData(), sizeof u.Password - 1);
    const QString serwer = server();
    const QString baza = databaseName();
    QStringList bazy;
    // Types the server, lists its databases, picks the test database and confirms. Every listed
    // name is kept so the test can check the template is not offered.
    OdpowiedziOkien okna([&](QDialog &okno) {
        okno.findChild<QLineEdit *>("ED_Serwer")->setText(serwer);
        okno.findChild<QPushButton *>("BT_PolaczZserw")->click();
        auto *lista = okno.findChild<QComboBox *>("CB_BazaDanych");
        for (int k = 0; k < lista->count(); ++k)
            bazy << lista->itemText(k);
        lista->setCurrentIndex(lista->findText(baza));
        okno.findChild<QPushButton *>("OKBtn")->click();
    });
    TLinkRec l{};
    char *err = nullptr;
    KXUHandle h = Biblioteka().NewConnect(&u, &l, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    EXPECT_EQ(err, nullptr);
    EXPECT_TRUE(bazy.contains(baza));
    EXPECT_FALSE(bazy.contains("rolvana_template"));
    EXPECT_EQ(l.Rozmiar, KXU_ROZMIAR_LINKREC);
    // The link record is filled in: the size constant, the application type the test expects, and
    // a connection string that ends in a semicolon.
    EXPECT_EQ(l.TypAplikacji, KXU_APL_MARVIK);
    EXPECT_STREQ(l.Lacze, ("Provider=QPSQL;Persist Security Info=True;Data Source=" + serwer +
                           ";Initial Catalog=" + baza + ";").toLatin1().constData());
    EXPECT_EQ(Biblioteka().Disconnect(h, &err), 0);
    EXPECT_EQ(err, nullptr);
}

TEST_F(Exports, NewConnectionDialogClosedWithoutADatabase)
{
    TUserRec u{};
    // Confirming with no server or database chosen fails with the message checked below.
    OdpowiedziOkien okna([](QDialog &okno) { okno.findChild<QPushButton *>("OKBtn")->click(); });
    TLinkRec l{};
    char *err = nullptr;
    EXPECT_EQ(Biblioteka().NewConnect(&u, &l, &err), nullptr);
    EXPECT_EQ(Przejmij(err), QStringLiteral("Baza danych nie została wskazana!"));
}

TEST_F(Exports, OperatorCreatedReadBackCheckedAndDeleted)
{
    const Eksporty &k = Biblioteka();
    const TLinkRec l = Lacze();
    char *err = nullptr;
    KXUHandle h = k.Connect(Login(), Haslo(), &l, 1, &err);
    ASSERT_NE(h, nullptr) << Przejmij(err).toStdString();
    // The login carries the process id and is dropped at the end of the test if it still exists.
    const QByteArray login = QStringLiteral("rv_kxu_get_%1").arg(QCoreApplication::applicationPid()).toLatin1();
    TUserRec r{};
    std::strcpy(r.Login, login.constData());
    std::strcpy(r.Password, "Pierwsze-1");
    // The first name is stored in CP1250, which is the encoding GetUser returns it in.
    std::strcpy(r.Imie, platform::text::toCp1250("Józef").constData());
    std::strcpy(r.Nazwisko, "Nowak");
    r.IsActive = 1;
    {
        // Cancelling returns 1, and GetLastError on the handle gives "(I)".
        OdpowiedziOkien anuluj([](QDialog &okno) { okno.findChild<QPushButton *>("CancelBtn")->click(); });
        EXPECT_EQ(k.CreateOrUpdateUser(h, nullptr, &r), 1);
        char *ostatni = nullptr;
        k.GetLastError(h, &ostatni);
        EXPECT_EQ(Przejmij(ostatni), QStringLiteral("Operacja przerwana przez operatora (I)."));
    }
    OdpowiedziOkien ok([](QDialog &okno) { okno.findChild<QPushButton *>("OKBtn")->click(); });
    ASSERT_EQ(k.CreateOrUpdateUser(h, nullptr, &r), 0);
    // The grant is given outside the library before the operator is read back.
    sql("grant " + databaseName() + "_m_zmiana to " + QString::fromLatin1(login));

    TUserRec odczyt{};
    // Preset to 7 so that reading back 1 proves GetUser wrote the field.
    odczyt.IsActive = 7;
    // The upper-case login is found. GetLastError then gives null, which means every check passed.
    ASSERT_EQ(k.GetUser(h, login.toUpper().constData(), &odczyt), 0);
    char *ostatni = reinterpret_cast<char *>(1);
    k.GetLastError(h, &ostatni);
    EXPECT_EQ(ostatni, nullptr) << "every check passed";
    EXPECT_STREQ(odczyt.Login, login.constData());
    // The password comes back as it was given.
    EXPECT_STREQ(odczyt.Password, "Pierwsze-1");
    EXPECT_EQ(platform::text::fromCp1250(odczyt.Imie), QStringLiteral("Józef"));
    EXPECT_EQ(odczyt.IsActive, 1);
    EXPECT_EQ(odczyt.IsAdmin, 0);

    // Each check in turn: the record is then left alone.
    const struct {
        const char *zmiana;
        const char *blad;
    } przypadki[] = {
        {"alter role %1 password 'Inne-2'", "SQL Server - Błędne hasło do loginu:  "},
        {"revoke rv_test_kxu_exports_dostep from %1", "SQL Server - Brak użytkownika bazy danych o loginie: "},
        {"alter role %1 rename to %1_x", "SQL Server - Brak loginu: "},
    };
    for (const auto &p : przypadki) {
        sql(QString::fromLatin1(p.zmiana).arg(QString::fromLatin1(login)));
        TUserRec nic{};
        // A failed check still returns 0, leaves the record empty, and puts the reason in the last
        // error.
        EXPECT_EQ(k.GetUser(h, login.constData(), &nic), 0) << p.zmiana;
        EXPECT_EQ(nic.Login[0], '\0');
        k.GetLastError(h, &ostatni);
        EXPECT_EQ(Przejmij(ostatni), QStringLiteral("M. libKXVeltaUser.so:  f. KXUGetUser:\r\n") + p.blad +
                                         QString::fromLatin1(login));
    }
    // Restores the name and the grant. The password stays 'Inne-2'.
    sql(QStringLiteral("alter role %1_x rename to %1; grant rv_test_kxu_exports_dostep to %1").arg(QString::fromLatin1(login)));
    // An unknown login returns -1, and a null record is accepted.
    EXPECT_EQ(k.GetUser(h, "rv_kxu_nikt", nullptr), -1);
    // A pointer that is not a handle returns 1.
    EXPECT_EQ(k.GetUser(reinterpret_cast<KXUHandle>(&r), login.constData(), nullptr), 1) << "an unknown handle";

    // No register change names the operator: it goes with its login.
    EXPECT_EQ(k.DeleteUser(h, login.constData()), 0);
    EXPECT_EQ(k.GetUser(h, login.constData(), nullptr), -1);
    k.Disconnect(h, &err);
    // Drops the role only if it still exists, so the test leaves no login on the server.
    sql("do $$ begin if exists (select 1 from pg_roles where rolname = '" + QString::fromLatin1(login) +
        "') then execute 'drop role " + QString::fromLatin1(login) + "'; end if; end $$");
}

} // namespace
