// Operators as server roles on the real server: created with roles, their
// passwords changed and checked, merged, deleted or deactivated; passwords
// never in what is shown or traced. Roles are server-wide: every login made
// here carries the run's own suffix and is dropped afterwards.

#include "operators/Biblioteka.h"
#include "operators/DM.h"
#include "operators/Loginy.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/Polaczenia.h"
#include "operators/RoleBD.h"
#include "operators/Scram.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// A suffix unique to this run, so that parallel runs on one server never
// meet.
const QString &Przyrostek()
{
    // The suffix is built once, on the first call, from the process id and the epoch milliseconds
    // modulo 100000, and every later call returns that same text. For example, pid 4711 at a
    // millisecond count ending in 12345 gives "_4711_12345".
    static const QString p = QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid()).arg(
        QDateTime::currentMSecsSinceEpoch() % 100000);
    return p;
}

// Every test login is "rvt_", then the name, then the run's suffix, so Login("nowy") gives
// "rvt_nowy_4711_12345". The teardown pattern below matches on exactly this prefix and suffix.
QString Login(const char *nazwa) { return QStringLiteral("rvt_") + QLatin1String(nazwa) + Przyrostek(); }

class Logins : public testsupport::DatabaseSuite<Logins> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_kxu_logins"); }

    static void TearDownTestSuite()
    {
        // The LIKE pattern escapes the underscore, so it matches only names that start with a
        // literal "rvt_" and end with this run's suffix. Roles of other runs on the same server
        // are left in place. The loop runs only when the database was reached.
        if (haveDatabase())
            testsupport::execAsAdmin(databaseName(), QStringLiteral("do $$ declare r text; begin "
                                                       "for r in select rolname from pg_roles where rolname like 'rvt\\_%%%1' "
                                                       "loop execute format('drop role %I', r); end loop; end $$")
                                            .arg(Przyrostek()));
        // The base teardown runs last, so the roles are dropped while the suite's administrator
        // access still exists.
        DatabaseSuite::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // The base setup can skip the test when no database is available, and then nothing below
        // may run.
        if (IsSkipped())
            return;
        // The library is initialised once per process, while DM is still unset; a failure prints
        // the buffered messages.
        if (!DM) {
            ASSERT_TRUE(ZainicjujBiblioteke()) << BuforKomunikatow.toStdString();
        }
        // Messages are turned back on and cleared, so each test sees only the messages it caused
        // itself.
        TrybCichy = false;
        CzyscKomunikaty();
        admin_ = Otworz(admin().user, admin().password);
        ASSERT_TRUE(admin_);
    }

    std::unique_ptr<platform::db::Connection> Otworz(const QString &login, const QString &haslo)
    {
        auto c = NowyObiektPolaczenia();
        // Opening either succeeds and hands over the connection or yields null, so
        // ASSERT_TRUE(Otworz(...)) tests whether a login and password pair opens a session.
        return OtworzObiekt(*c, server(), login, haslo, databaseName()) ? std::move(c) : nullptr;
    }

    QVariant Wartosc(const QString &select)
    {
        platform::db::Query q(admin_.get());
        q.setSql(select);
        q.open();
        // Returns the first field of the first row, or a null QVariant when the select returns no
        // rows.
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    static TWierszUzytkownika Wiersz(const QString &login, const QString &haslo)
    {
        // The row carries non-ASCII first and last names and is active; the password field is left
        // empty when haslo is empty.
        TWierszUzytkownika w;
        UstawPole(w.login, login);
        UstawPole(w.password, haslo);
        UstawPole(w.imie, QStringLiteral("Łucja"));
        UstawPole(w.nazwisko, QStringLiteral("Żak"));
        w.isactive = 1;
        w.zrodlo = 1;
        return w;
    }

    // An operator saved with browsing and register changes.
    QString Operator(const char *nazwa, const QString &haslo = QStringLiteral("Haslo-1"))
    {
        const QString login = Login(nazwa);
        // EXPECT rather than ASSERT, so a failed save still returns the login and the test goes
        // on. The message buffer explains the failure.
        EXPECT_EQ(ZapiszOperatora(admin_.get(), Wiersz(login, haslo), true, 0x2 | 0x10), 1)
            << BuforKomunikatow.toStdString();
        return login;
    }

    std::unique_ptr<platform::db::Connection> admin_;
    // Every message box is answered with mrYes and recorded; tests check shown() to prove nothing
    // was displayed.
    platform::ui::ScriptedResponder boxes_{{}, platform::ui::mrYes};
};

TEST(Scram, VerifierMatchesTheServersOwnForm)
{
    // Test vector of RFC 7677 (the user "user", password "pencil").
    const QString w = WeryfikatorScram(QStringLiteral("pencil"), QByteArray::fromBase64("W22ZaJ0SNY7soEsUEjb6gQ=="), 4096);
    // The expected text is the server's stored form: the iteration count and base64 salt, then two
    // base64 keys.
    EXPECT_EQ(w, QStringLiteral("SCRAM-SHA-256$4096:W22ZaJ0SNY7soEsUEjb6gQ==$"
                                "WG5d8oPm3OtcPnkdi4Uo7BkeZkBFzpcXkuLmtbsT4qY=:"
                                "wfPLwcE6nTWhTAmQ7tl2KeoiWGPlZqQxSrmfPwDl2dU="));
    // SASLprep: a non-ASCII space is a space, a soft hyphen nothing.
    EXPECT_EQ(PrzygotowaneHaslo(QString::fromUtf8("a\u00A0b\u00ADc")), QByteArray("a bc"));
    // Letters outside ASCII that need no mapping pass through unchanged as UTF-8.
    EXPECT_EQ(PrzygotowaneHaslo(QStringLiteral("Zażółć")), QStringLiteral("Zażółć").toUtf8());
}

TEST_F(Logins, OperatorCreatedWithRolesInItsThreePlaces)
{
    // A password with both quote marks and Polish letters checks that it reaches the server
    // intact.
    const QString login = Operator("nowy", QStringLiteral("Gęś-1 'x\""));
    TStanOperatora stan;
    // Reading by the upper-cased login still finds all four parts, so the lookup does not depend
    // on case.
    CzytajOperatora(admin_.get(), login.toUpper(), stan);
    EXPECT_EQ(stan.Uzytkownik.statusWiersza, scCzytany);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);
    EXPECT_EQ(stan.LoginSerwera.status, scCzytany);
    EXPECT_EQ(stan.UzytkownikBD.status, scCzytany);
    EXPECT_EQ(stan.LoginSerwera.dbUid, stan.Uzytkownik.uid);
    // The operator's uid is the oid of its server role.
    EXPECT_EQ(stan.Uzytkownik.uid, Wartosc("select oid::bigint from pg_roles where rolname = '" + login + "'").toLongLong());
    EXPECT_EQ(stan.LoginSerwera.hasloOk, 1) << "the row's password opens the login";
    EXPECT_EQ(stan.Uzytkownik.isadmin, 0);
    // The stored mask is the requested 0x2|0x10 plus 0x2000000, which the save adds itself.
    EXPECT_EQ(stan.Uzytkownik.uprawnienia_db, 0x2 | 0x10 | 0x2000000);

    // The rights the program reads from the roles, as the operator.
    auto op = Otworz(login, QStringLiteral("Gęś-1 'x\""));
    ASSERT_TRUE(op);
    platform::db::Query q(op.get());
    q.setSql("select return_value from M_uprawnienia()");
    q.open();
    // M_uprawnienia reports rights in its own bits, not the role mask: roles saved as 0x2|0x10
    // read back here as 0x10|0x40.
    EXPECT_EQ(q.field(0).toInt(), 0x10 | 0x40);

    // Roles changed: one added, one taken; roles that cannot be granted here
    // are left alone, and so are the server's data roles (db_datareader),
    // which would reach every database of the server.
    TWierszUzytkownika w = Wiersz(login, QString());
    w.isadmin = 1;
    // Requested 0x1|0x2|0x40000|0x20000. The result is 0x1|0x2|0x2000000: 0x10 is taken away, the
    // last two bits are not granted, and 0x2000000 stays.
    ASSERT_EQ(ZapiszOperatora(admin_.get(), w, true, 0x1 | 0x2 | 0x40000 | 0x20000), 1) << BuforKomunikatow.toStdString();
    int64_t maska = 0;
    ASSERT_EQ(MaskaRolBD(admin_.get(), stan.Uzytkownik.uid, maska), 1);
    EXPECT_EQ(maska, 0x1 | 0x2 | 0x2000000);
    EXPECT_EQ(CzyLoginJestAdminem(admin_.get(), login), 1);
    TStanOperatora po;
    CzytajOperatora(admin_.get(), login, po);
    EXPECT_EQ(po.LoginSerwera.hasloOk, 1) << "a save without a password keeps it";
    EXPECT_EQ(po.Uzytkownik.uprawnienia_db, maska);
    EXPECT_EQ(po.Uzytkownik.isadmin, 1);

    TListaRol lista;
    ASSERT_EQ(WypelnijRoleBD(admin_.get(), po.Uzytkownik.uid, lista), 1);
    ASSERT_FALSE(lista.empty());
    EXPECT_EQ(lista.front().nazwa, "M_adm");
    EXPECT_TRUE(lista.front().zaznaczona);
    // For uid -1 the mask is 0, so no role is counted for a uid with no role behind it.
    EXPECT_EQ(MaskaRolBD(admin_.get(), -1, maska), 1);
    EXPECT_EQ(maska, 0) << "no user holds nothing, not even public";
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(Logins, PasswordChangedAndCheckedWithoutEverShowingIt)
{
    const QString login = Operator("haslo");
    TStanOperatora stan;
    UstawPole(stan.Uzytkownik.login, login);
    UstawPole(stan.Uzytkownik.password, QStringLiteral("Haslo-1"));
    // SprawdzHaslo returns 1 when the row's password opens the login.
    EXPECT_EQ(SprawdzHaslo(admin_.get(), stan), 1);

    // By an administrator.
    ASSERT_EQ(ZmienHaslo(admin_.get(), login, QString(), QStringLiteral("Nowe-2")), 1);
    EXPECT_EQ(SprawdzHaslo(admin_.get(), stan), 0);
    // A failed check also sets hasloBlad in the state.
    EXPECT_EQ(stan.LoginSerwera.hasloBlad, 1);
    UstawPole(stan.Uzytkownik.password, QStringLiteral("Nowe-2"));
    EXPECT_EQ(SprawdzHaslo(admin_.get(), stan), 1);

    // By the operator: the old password must be right; the new one already
    // in force needs no change.
    auto op = Otworz(login, QStringLiteral("Nowe-2"));
    ASSERT_TRUE(op);
    // A wrong old password refuses the change; a wrong old password whose new value is already in
    // force still returns 1; the right old password changes it.
    EXPECT_EQ(ZmienHaslo(op.get(), login, QStringLiteral("zle"), QStringLiteral("Trzecie-3")), 0);
    EXPECT_EQ(ZmienHaslo(op.get(), login, QStringLiteral("zle"), QStringLiteral("Nowe-2")), 1);
    EXPECT_EQ(ZmienHaslo(op.get(), login, QStringLiteral("Nowe-2"), QStringLiteral("Trzecie-3")), 1);
    EXPECT_TRUE(Otworz(login, QStringLiteral("Trzecie-3")));
    // Not another operator's.
    const QString inny = Operator("inny");
    // The operator's own connection cannot change another operator's password.
    EXPECT_EQ(ZmienHaslo(op.get(), inny, QStringLiteral("Trzecie-3"), QStringLiteral("Obce-4")), 0);

    // The server takes no password, only a verifier; what it refuses is
    // reported without the values.
    EXPECT_THROW(testsupport::execAsAdmin(databaseName(), "select kxu_zmien_haslo('" + login + "', 'Jawne-5')"), std::runtime_error);
    QTemporaryDir katalog;
    PlikSledzenia = katalog.filePath("debinfo.txt");
    // The trace file is created empty before tracing is turned on.
    QFile(PlikSledzenia).open(QIODevice::WriteOnly);
    WlaczSledzenie();
    // Both calls below are expected to fail. Afterwards the trace, the message buffer and the last
    // message are searched together for the secrets.
    TrybCichy = true;
    CzyscKomunikaty();
    EXPECT_EQ(UtworzLoginSerwera(admin_.get(), login, QStringLiteral("Tajne-6")), 0) << "the login exists";
    EXPECT_EQ(ZmienHaslo(admin_.get(), Login("nikt"), QString(), QStringLiteral("Tajne-7")), 0);
    TrybCichy = false;
    QFile slad(PlikSledzenia);
    ASSERT_TRUE(slad.open(QIODevice::ReadOnly));
    const QString tekst = QString::fromUtf8(slad.readAll()) + BuforKomunikatow + OstatniKomunikat;
    // Tracing is applied again with no file before the temporary directory goes away at the end of
    // the scope.
    PlikSledzenia.clear();
    WlaczSledzenie();
    // The call is traced with its parameter names only, never the values bound to them.
    EXPECT_TRUE(tekst.contains("kxu_utworz_login(:login, :weryfikator)")) << tekst.toStdString();
    EXPECT_FALSE(tekst.contains("Tajne")) << tekst.toStdString();
    EXPECT_FALSE(tekst.contains("SCRAM")) << tekst.toStdString();
    for (const auto &b : boxes_.shown())
        EXPECT_FALSE(b.text.contains("Tajne") || b.text.contains("SCRAM")) << b.text.toStdString();
}

TEST_F(Logins, MergeMovesReferencesInOneTransaction)
{
    const QString idzie = Operator("idzie"), zostaje = Operator("zostaje");
    TStanOperatora a, b;
    CzytajUzytkownika(admin_.get(), idzie, a.Uzytkownik);
    CzytajUzytkownika(admin_.get(), zostaje, b.Uzytkownik);
    // The uids are kept as text to build the SQL below.
    const QString ia = QString::number(a.Uzytkownik.uid), ib = QString::number(b.Uzytkownik.uid);
    // Tables of the other programs: the first and the eleventh of the list.
    sql("create table ewg_zmiana (uid_wprowadzil bigint, uid_zatwierdzil bigint, uid_anulowal bigint, uid_zmienil bigint);"
        "insert into ewg_zmiana values (" + ia + ", " + ia + ", 7, " + ia + ");"
        "create table ewg_jedn_rej_arch (uid_oper bigint check (uid_oper <> " + ib + "));"
        "insert into ewg_jedn_rej_arch values (" + ia + ")");
    ASSERT_STREQ(PolaOperatora[10].tabela, "ewg_jedn_rej_arch");

    // The merge reports failure with 0, and the updates already made to ewg_zmiana are rolled back
    // with it.
    EXPECT_EQ(ScalOperatorow(admin_.get(), a.Uzytkownik.uid, b.Uzytkownik.uid), 0);
    EXPECT_EQ(Wartosc("select count(*) from ewg_zmiana where uid_wprowadzil = " + ia).toInt(), 1)
        << "the earlier updates are undone";
    // The second of the two boxes names the field and the table that failed.
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_TRUE(boxes_.shown()[1].text.contains("Błąd zmiany pola: \"uid_oper\" w tabeli : \"ewg_jedn_rej_arch\""));

    // The server names an unnamed column check table_column_check.
    sql("alter table ewg_jedn_rej_arch drop constraint ewg_jedn_rej_arch_uid_oper_check");
    // Once the constraint is gone, every column holding ia becomes ib, while the unrelated 7
    // stays.
    ASSERT_EQ(ScalOperatorow(admin_.get(), a.Uzytkownik.uid, b.Uzytkownik.uid), 1);
    EXPECT_EQ(Wartosc("select uid_wprowadzil || ',' || uid_zatwierdzil || ',' || uid_anulowal || ',' || uid_zmienil "
                      "from ewg_zmiana").toString(), ib + "," + ib + ",7," + ib);
    EXPECT_EQ(Wartosc("select uid_oper from ewg_jedn_rej_arch").toString(), ib);

    sql("drop table ewg_zmiana; drop table ewg_jedn_rej_arch");
}

TEST_F(Logins, GroupRolesAreNeverTakenForLogins)
{
    // The group role name already exists, even when written in upper case.
    EXPECT_EQ(SprawdzLogin(admin_.get(), "M_ADM"), 1);
    // The server functions refuse to drop a group role or to change membership for the
    // administrator.
    EXPECT_THROW(testsupport::execAsAdmin(databaseName(), "select kxu_usun_login('m_adm')"), std::runtime_error);
    EXPECT_THROW(testsupport::execAsAdmin(databaseName(), "select kxu_czlonkostwo('" + admin().user + "', 'x', true)"),
                 std::runtime_error);
    EXPECT_EQ(UstawRoleSysadmin(admin_.get(), "SA", true), 1);
    EXPECT_EQ(ZmienRoleBD(admin_.get(), 1, "DBO", 0x1, 0), 1);
    EXPECT_EQ(ZmienNazweUzytkownikaBD(admin_.get(), "a", "b"), -10);
    EXPECT_TRUE(boxes_.shown().empty());
}

} // namespace
