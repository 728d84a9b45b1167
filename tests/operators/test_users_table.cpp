// The users table on the real server: created when missing, rows sealed and
// read back, unsealed rows recognised, and its protection: an operator reads
// only their own row and writes none.

#include "operators/Biblioteka.h"
#include "operators/DM.h"
#include "operators/Polaczenia.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <cstring>

namespace {

// Each test starts with an empty M_Uzytkownicy table and an administrator connection. Operator
// connections are opened through the same library functions, so the server's row protection
// applies to them.
class UsersTable : public testsupport::DatabaseSuite<UsersTable> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_users_table"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // The library is initialised only once, while DM is still unset; later tests reuse it.
        if (!DM) {
            ASSERT_TRUE(ZainicjujBiblioteke()) << BuforKomunikatow.toStdString();
        }
        TrybCichy = true; // messages into the buffer
        CzyscKomunikaty();
        sql("delete from M_Uzytkownicy");
        // Opened through the library's connection factory as the server administrator; Wartosc
        // reads through this connection.
        admin_ = Otworz(admin().user, admin().password);
    }

    // A failed open is reported through EXPECT, yet the connection object is still returned, so
    // the calling test goes on.
    std::unique_ptr<platform::db::Connection> Otworz(const QString &login, const QString &haslo)
    {
        auto c = NowyObiektPolaczenia();
        QString blad;
        EXPECT_TRUE(OtworzObiekt(*c, server(), login, haslo, databaseName(), &blad)) << blad.toStdString();
        return c;
    }

    // Every row gets the password "sekret" and the database mask 0x40000. The first name "Imię" is
    // stored through UstawPole and read back with TekstPola.
    static TWierszUzytkownika Wiersz(const char *login, int64_t uid, int64_t apl, uint8_t admin)
    {
        TWierszUzytkownika w;
        std::strcpy(w.login, login);
        std::strcpy(w.password, "sekret");
        UstawPole(w.imie, QStringLiteral("Imię"));
        std::strcpy(w.nazwisko, login);
        w.uid = uid;
        w.uprawnienia_apl = apl;
        w.uprawnienia_db = 0x40000;
        w.isadmin = admin;
        w.isactive = 1;
        return w;
    }

    // Returns the first column of the first row, or a null QVariant when the query returns no
    // rows.
    QVariant Wartosc(const QString &select)
    {
        platform::db::Query q(admin_.get());
        q.setSql(select);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    std::unique_ptr<platform::db::Connection> admin_;
    platform::ui::ScriptedResponder boxes_;
};

TEST_F(UsersTable, CreatedWhenMissingWithItsProtection)
{
    // The table is dropped through the suite's own SQL, so creation starts from nothing.
    sql("drop table M_Uzytkownicy");
    EXPECT_EQ(CzyJestTabelaUzytkownikow(admin_.get()), 0);
    ASSERT_EQ(UtworzTabeleUzytkownikow(admin_.get()), 1) << BuforKomunikatow.toStdString();
    EXPECT_EQ(CzyJestTabelaUzytkownikow(admin_.get()), 1);
    EXPECT_TRUE(Wartosc("select relrowsecurity from pg_class where relname = 'm_uzytkownicy'").toBool());
    // Row security is on, two policies exist, and PUBLIC has no select right.
    EXPECT_EQ(Wartosc("select count(*) from pg_policies where tablename = 'm_uzytkownicy'").toInt(), 2);
    EXPECT_FALSE(Wartosc("select has_table_privilege('public', 'm_uzytkownicy', 'select')").toBool());
    // A second creation fails as a whole and leaves the table as it was.
    EXPECT_EQ(UtworzTabeleUzytkownikow(admin_.get()), 0);
    EXPECT_EQ(CzyJestTabelaUzytkownikow(admin_.get()), 1);
}

TEST_F(UsersTable, RowIsSealedAndReadBackFromTheSeal)
{
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 1)), 1);
    // The plain columns hold only the key, login, names and id.
    EXPECT_EQ(Wartosc("select kod from M_Uzytkownicy").toInt(), 1);
    // The concatenated plain columns come back as "0000", so none of them holds the sealed values.
    EXPECT_EQ(Wartosc("select password || uprawnienia_apl || uprawnienia_db || isadmin || isactive "
                      "from M_Uzytkownicy").toString(), "0000");

    TCzescUzytkownika stan;
    TWierszUzytkownika wiersz;
    // The lookup ignores case, and both the row and its seal are reported as read.
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "JAN", stan, &wiersz), 1);
    EXPECT_EQ(stan.statusWiersza, scCzytany);
    EXPECT_EQ(stan.statusPieczeci, scCzytany);
    EXPECT_STREQ(stan.password, "sekret");
    EXPECT_EQ(stan.uid, 16385);
    EXPECT_EQ(stan.uprawnienia_apl, 5);
    EXPECT_EQ(stan.uprawnienia_db, 0x40000);
    EXPECT_EQ(stan.isadmin, 1);
    EXPECT_EQ(TekstPola(wiersz.imie), QStringLiteral("Imię"));

    TCzescUzytkownika brak;
    // A missing login returns 0 and marks the row as not read.
    EXPECT_EQ(CzytajUzytkownika(admin_.get(), "ewa", brak), 0);
    EXPECT_EQ(brak.statusWiersza, scNieCzytany);
}

TEST_F(UsersTable, EditedRowIsRecognisedAsUnsealed)
{
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 0)), 1);
    const struct {
        const char *edit;
        int wynik;
    } cases[] = {
        {"update M_Uzytkownicy set dane = ''", 95},
        {"update M_Uzytkownicy set login = 'jana'", 97},
        {"update M_Uzytkownicy set dane = overlay(dane placing (case when substr(dane, 9, 1) = 'A' "
         "then 'B' else 'A' end) from 9 for 1)", 97},
    };
    // Each case starts from a freshly sealed row. An empty seal must give 95, while a renamed
    // login (the seal's key) and one flipped character must give 97.
    for (const auto &c : cases) {
        sql("delete from M_Uzytkownicy");
        ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 0)), 1);
        sql(c.edit);
        CzyscKomunikaty();
        TCzescUzytkownika stan;
        // The login is read back from the table because one case renames the row.
        const QString login = Wartosc("select login from M_Uzytkownicy").toString();
        ASSERT_EQ(CzytajUzytkownika(admin_.get(), login, stan), 1) << c.edit;
        EXPECT_EQ(stan.statusPieczeci, scBladPieczeci) << c.edit;
        EXPECT_EQ(stan.uid, 16385);
        // When the seal fails, the id still comes from the plain column, but the sealed values
        // stay at 0.
        EXPECT_EQ(stan.uprawnienia_apl, 0) << "values of an unsealed row are not taken";
        EXPECT_TRUE(BuforKomunikatow.contains(
            QStringLiteral("Błąd procedury odczytu danych użytkownika: wynik:%1").arg(c.wynik)))
            << c.edit << BuforKomunikatow.toStdString();
    }

    // Plain password, masks and flags do not matter.
    sql("delete from M_Uzytkownicy");
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 0)), 1);
    // Values written to the plain columns are ignored; the sealed 5 and 0 are what the read
    // returns.
    sql("update M_Uzytkownicy set password = 'x', uprawnienia_apl = 99, isadmin = 1");
    TCzescUzytkownika stan;
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "jan", stan), 1);
    EXPECT_EQ(stan.statusPieczeci, scCzytany);
    EXPECT_EQ(stan.uprawnienia_apl, 5);
    EXPECT_EQ(stan.isadmin, 0);
}

TEST_F(UsersTable, UpdateWritesOnlyChanges)
{
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 0)), 1);
    TStanOperatora stan;
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "jan", stan.Uzytkownik), 1);
    const QString przed = Wartosc("select dane from M_Uzytkownicy").toString();

    // Identical values return 0 and leave the sealed column unchanged; a changed mask returns 1.
    EXPECT_EQ(AktualizujUzytkownika(admin_.get(), Wiersz("jan", 16385, 5, 0), stan), 0);
    EXPECT_EQ(Wartosc("select dane from M_Uzytkownicy").toString(), przed);

    EXPECT_EQ(AktualizujUzytkownika(admin_.get(), Wiersz("jan", 16385, 7, 0), stan), 1);
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "jan", stan.Uzytkownik), 1);
    EXPECT_EQ(stan.Uzytkownik.uprawnienia_apl, 7);

    // After a seal failure the same values are written again.
    sql("update M_Uzytkownicy set dane = ''");
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "jan", stan.Uzytkownik), 1);
    ASSERT_EQ(stan.Uzytkownik.statusPieczeci, scBladPieczeci);
    // The state remembers the failed seal, so even unchanged values are written again and reseal
    // the row.
    EXPECT_EQ(AktualizujUzytkownika(admin_.get(), Wiersz("jan", 16385, 7, 0), stan), 1);
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "jan", stan.Uzytkownik), 1);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);

    // LoginWgUid finds the row by id and puts its login into stan.LoginWgUid.
    EXPECT_EQ(LoginWgUid(admin_.get(), 16385, stan), 1);
    EXPECT_STREQ(stan.LoginWgUid.login, "jan");
    EXPECT_EQ(UsunWierszUzytkownika(admin_.get(), "jan"), 1);
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy").toInt(), 0);
}

TEST_F(UsersTable, QuotesInNamesReachTheServerAsData)
{
    // The quote and semicolon in the surname must be stored and read back as plain text, and the
    // table must survive.
    TWierszUzytkownika w = Wiersz("o'brien", 20001, 1, 0);
    std::strcpy(w.nazwisko, "O'Brien'); drop table M_Uzytkownicy; --");
    ASSERT_EQ(DodajUzytkownika(admin_.get(), w), 1);
    TCzescUzytkownika stan;
    // Both the lookup by "O'Brien" and the delete by "o'brien" reach the row "o'brien" despite the
    // change of case.
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "O'Brien", stan), 1);
    EXPECT_STREQ(stan.nazwisko, w.nazwisko);
    EXPECT_EQ(UsunWierszUzytkownika(admin_.get(), "o'brien"), 1);
}

TEST_F(UsersTable, OperatorReadsOnlyTheirOwnRowAndWritesNone)
{
    // rv_op_ala gets only m_przeglad, while rv_op_ola gets m_adm, which gives full access to the
    // table.
    testsupport::createOperator(databaseName(), "rv_op_ala", "haslo-ali", {"m_przeglad"});
    testsupport::createOperator(databaseName(), "rv_op_ola", "haslo-oli", {"m_adm"});
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("rv_op_ala", 30001, 1, 0)), 1);
    ASSERT_EQ(DodajUzytkownika(admin_.get(), Wiersz("rv_op_ola", 30002, 3, 1)), 1);

    auto ala = Otworz("rv_op_ala", "haslo-ali");
    TCzescUzytkownika stan;
    EXPECT_EQ(CzytajUzytkownika(ala.get(), "rv_op_ala", stan), 1);
    EXPECT_EQ(stan.statusPieczeci, scCzytany);
    // The other operator's row stays invisible, so the read returns 0 as for a missing login.
    EXPECT_EQ(CzytajUzytkownika(ala.get(), "rv_op_ola", stan), 0);

    // Neither a new row nor a change of her own row gets through.
    EXPECT_EQ(DodajUzytkownika(ala.get(), Wiersz("rv_op_ewa", 30003, 1, 1)), 0);
    TStanOperatora wlasny;
    ASSERT_EQ(CzytajUzytkownika(ala.get(), "rv_op_ala", wlasny.Uzytkownik), 1);
    // The update is refused, and the admin's read below confirms that the row still holds mask 1
    // and no admin flag.
    EXPECT_EQ(AktualizujUzytkownika(ala.get(), Wiersz("rv_op_ala", 30001, 0xFF, 1), wlasny), 0);
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy").toInt(), 2);
    ASSERT_EQ(CzytajUzytkownika(admin_.get(), "rv_op_ala", stan), 1);
    EXPECT_EQ(stan.uprawnienia_apl, 1);
    EXPECT_EQ(stan.isadmin, 0);

    // This database's administrator (m_adm) reads and writes every row.
    auto ola = Otworz("rv_op_ola", "haslo-oli");
    // With m_adm the operator reads another's row and may insert a new one.
    EXPECT_EQ(CzytajUzytkownika(ola.get(), "rv_op_ala", stan), 1);
    EXPECT_EQ(DodajUzytkownika(ola.get(), Wiersz("rv_op_ewa", 30003, 1, 0)), 1);
}

} // namespace
