// Rights enforced by the server, per database: operators of each right,
// connected with their own passwords as psql would be, try the statements a
// clerk could type; the server allows exactly what the right gives. Each
// statement runs in a transaction that is rolled back, so the cases do not
// disturb each other.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>

using platform::db::Connection;
using platform::db::DbError;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// The SQLSTATE of a refused statement, empty when the server ran it; the
// statement's work is rolled back either way.
QString outcome(Connection &c, const QString &sql)
{
    c.beginTrans();
    QString state;
    try {
        exec(c, sql);
    } catch (const DbError &e) {
        state = e.sqlState().isEmpty() ? QStringLiteral("?") : e.sqlState();
    }
    c.rollbackTrans();
    return state;
}

const QString kDbB = QStringLiteral("t_sql_rights_b");

class Rights : public testsupport::DatabaseSuite<Rights> {
public:
    static QString databaseName() { return "t_sql_rights_a"; }
    static bool demoData() { return true; }
    static void prepareDatabase() { testsupport::createDatabase(kDbB); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        const std::pair<const char *, QStringList> operators[] = {
            {"rv_pr_przeglad", {"m_przeglad"}},
            {"rv_pr_zmiana", {"m_przeglad", "m_zmiana"}},
            {"rv_pr_slowniki", {"m_przeglad", "m_slowniki"}},
            {"rv_pr_adm", {"m_przeglad", "m_adm"}},
            {"rv_pr_kierownik", {"m_przeglad", "m_zmiana", "m_adm"}},
        };
        for (const auto &[login, rights] : operators) {
            auto c = std::make_unique<Connection>();
            c->setParams(testsupport::createOperator(databaseName(), login,
                                                     QStringLiteral("Haslo-%1").arg(login), rights));
            c->open();
            conn[login] = std::move(c);
        }
        // An operator of the other database, and a change of each clerk.
        testsupport::createOperator(kDbB, "rv_pr_obcy", "Haslo-obcy", {"m_przeglad"});
        ownChange = intOf(*conn["rv_pr_zmiana"], "insert into M_ZMIANA (opis) values ('własna') returning kod");
        otherChange =
            intOf(*conn["rv_pr_kierownik"], "insert into M_ZMIANA (opis) values ('cudza') returning kod");
    }

    Connection &as(const char *login) { return *conn.at(login); }

    std::map<std::string, std::unique_ptr<Connection>> conn;
    int ownChange = 0;
    int otherChange = 0;
};

TEST_F(Rights, eachRightAllowsExactlyItsStatements)
{
    const char *const who[] = {"rv_pr_przeglad", "rv_pr_zmiana", "rv_pr_slowniki", "rv_pr_adm", "rv_pr_kierownik"};
    struct Case {
        QString sql;
        const char *allowed; // per operator above: 1 allowed, 0 refused
    };
    const Case cases[] = {
        // the register
        {"update M_DZIALKA set pow = pow where kod = (select min(kod) from M_DZIALKA)", "01001"},
        {"insert into M_ZMIANA (opis) values ('nowa')", "01001"},
        {"delete from M_PODMIOT where kod = -1", "01001"},
        {"delete from M_GRUPA where kod = -1", "01001"},
        {"update gmina.dzialka set pow = pow", "01001"},
        // dictionaries
        {"update M_SLOWNIK set opis = opis where kod = (select min(kod) from M_SLOWNIK)", "00100"},
        {"insert into M_miasto (nazwa) values ('Nowe Miasto')", "00100"},
        {"delete from M_SLOWNIK_RGR where kod = -1", "00100"},
        // options and the users table
        {"update M_PARAMETRY set wartosc = wartosc", "00011"},
        // history: nobody writes it directly
        {"delete from S_DZIALKA", "00000"},
        {"update S_PODMIOT set usun = 0", "00000"},
        {"insert into S_DZIALKA select * from S_DZIALKA limit 1", "00000"},
        // work tables: everyone
        {"insert into T_WYBOR (obiekt, co, kop) values (1, 1, 1)", "11111"},
        {"delete from T_WYBOR", "11111"},
        // sequences: drawn, never set
        {"select nextval('seq_osoba')", "11111"},
        {"select setval('seq_osoba', 1)", "00000"},
        {"select setval('seq_nowy_kod', 2)", "00000"},
        {"select M_nowy_kod(2)", "11111"},
        // register changes: one's own, another's only as administrator
        {QString("select M_porzuc_zmiane(%1)").arg(ownChange), "01001"},
        {QString("select M_porzuc_zmiane(%1)").arg(otherChange), "00001"},
        // registration sub-group switches: the administrator's configuration
        {"select M_grupy_przelacz(array[-1], array[cast(1 as smallint)])", "00011"},
        // operator administration: this database's administrators only
        {"select kxu_czlonkostwo('m_zmiana', 'rv_pr_przeglad', true)", "00011"},
        {"select kxu_ustaw_administratora('rv_pr_slowniki', true)", "00011"},
        {"select kxu_zmien_nazwe_loginu('rv_pr_przeglad', 'rv_pr_przemianowany')", "00011"},
        {QString("select kxu_czlonkostwo('m_adm', %1, true)").arg(platform::db::quote(admin().user)), "00000"},
        {"select kxu_czlonkostwo('m_adm', 'rv_pr_obcy', true)", "00000"},
        {"select kxu_czlonkostwo('dostep', 'rv_pr_obcy', true)", "00000"},
        {"select kxu_czlonkostwo('pg_write_all_data', 'rv_pr_przeglad', true)", "00000"},
        {"select kxu_usun_login('rv_pr_obcy')", "00000"},
        {"select db_create_operator('rv_pr_nowy', 'x', array['m_adm'])", "00000"},
        {"select db_setup_access()", "00000"},
        // no server-wide powers from any right
        {"create role rv_pr_rola", "00000"},
        {"alter role rv_pr_przeglad createrole", "00000"},
        {"create table public.t_nowa (a integer)", "00000"},
    };
    for (const Case &c : cases) {
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(QString("%1: %2").arg(who[k], c.sql).toStdString());
            const QString state = outcome(as(who[k]), c.sql);
            if (c.allowed[k] == '1')
                EXPECT_EQ(state, QString());
            else
                EXPECT_NE(state, QString());
        }
    }
}

TEST_F(Rights, reportedRightsAreTheServers)
{
    const std::pair<const char *, int> expected[] = {
        {"rv_pr_przeglad", 0x10}, {"rv_pr_zmiana", 0x50}, {"rv_pr_slowniki", 0x18},
        {"rv_pr_adm", 0x90},      {"rv_pr_kierownik", 0xD0},
    };
    for (const auto &[login, rights] : expected)
        EXPECT_EQ(intOf(as(login), "select return_value from M_uprawnienia()"), rights) << login;

    // Owner and superusers: every right, reported under the name dbo.
    Connection owner;
    owner.setParams(admin());
    owner.open();
    EXPECT_EQ(intOf(owner, "select return_value from M_uprawnienia()"), 255);
    EXPECT_EQ(valueOf(owner, "select nazwa from M_uprawnienia()").toString(), "dbo");

    // The reserved names never become operators.
    for (const char *name : {"sa", "SA", "dbo", " Dbo "}) {
        EXPECT_NE(outcome(owner, QString("select db_create_operator(%1, 'x', array[]::text[])")
                                     .arg(platform::db::quote(QString::fromLatin1(name)))),
                  QString())
            << name;
        EXPECT_NE(outcome(as("rv_pr_kierownik"),
                          QString("select kxu_login(%1)").arg(platform::db::quote(QString::fromLatin1(name)))),
                  QString())
            << name;
    }
}

TEST_F(Rights, changeBelongsToWhoOpenedIt)
{
    Connection &clerk = as("rv_pr_zmiana");
    const int forged = intOf(clerk, "insert into M_ZMIANA (opis, kto) values ('podrobiona', 'rv_pr_kierownik') "
                                    "returning kod");
    EXPECT_EQ(valueOf(clerk, QString("select kto from M_ZMIANA where kod = %1").arg(forged)).toString(),
              "rv_pr_zmiana");
    exec(clerk, QString("update M_ZMIANA set kto = 'rv_pr_kierownik' where kod = %1").arg(forged));
    EXPECT_EQ(valueOf(clerk, QString("select kto from M_ZMIANA where kod = %1").arg(forged)).toString(),
              "rv_pr_zmiana");

    // Another's change stays open, with the reason in Polish.
    try {
        exec(clerk, QString("select M_porzuc_zmiane(%1)").arg(otherChange));
        ADD_FAILURE() << "another's change abandoned";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("porzucić ją może tylko on lub administrator")) << e.message().toStdString();
    }
    EXPECT_EQ(intOf(clerk, QString("select stan from M_ZMIANA where kod = %1").arg(otherChange)), 0);

    // A clerk's history is written by the history trigger for them.
    const QString history = "select count(*) from S_DZIALKA where ktox = 'rv_pr_zmiana'";
    const int before = intOf(clerk, history);
    exec(clerk, "update M_DZIALKA set pow = pow + 1 where kod = (select min(kod) from M_DZIALKA where kz is null)");
    EXPECT_EQ(intOf(clerk, history), before + 1);
}

// A renamed or merged operator takes the register's logins along, so that
// its history stays its own and a later login of the old name inherits none.
TEST_F(Rights, renameAndMergeMoveTheRegistersLogins)
{
    Connection &boss = as("rv_pr_kierownik");
    exec(as("rv_pr_zmiana"), "update M_DZIALKA set pow = pow + 1 where kod = (select min(kod) from M_DZIALKA)");
    const QString count = "select (select count(*) from M_ZMIANA where kto = '%1') "
                          "+ (select count(*) from M_DZIALKA where ktox = '%1') "
                          "+ (select count(*) from S_DZIALKA where ktox = '%1')";
    const int before = intOf(boss, count.arg("rv_pr_zmiana"));
    ASSERT_GE(before, 3);
    const int history = intOf(boss, "select count(*) from S_DZIALKA");

    exec(boss, "select kxu_zmien_nazwe_loginu('rv_pr_zmiana', 'rv_pr_zmiana_nowa')");
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana")), 0);
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana_nowa")), before);
    EXPECT_EQ(intOf(boss, "select count(*) from S_DZIALKA"), history) << "no history of the renaming";

    // Merged into another operator: the same, in one transaction with the rest.
    exec(boss, "select kxu_scal_loginy((select oid::bigint from pg_roles where rolname = 'rv_pr_zmiana_nowa'), "
               "(select oid::bigint from pg_roles where rolname = 'rv_pr_slowniki'))");
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana_nowa")), 0);
    EXPECT_GE(intOf(boss, count.arg("rv_pr_slowniki")), before);
    testsupport::execAsAdmin(databaseName(), "alter role rv_pr_zmiana_nowa rename to rv_pr_zmiana");
}

// A right given in one database means nothing in another.
TEST_F(Rights, administratorOfOneDatabaseHasNoRightInAnother)
{
    platform::db::ConnectionParams p = as("rv_pr_kierownik").params();
    p.database = kDbB;
    Connection b;
    b.setParams(p);
    EXPECT_THROW(b.open(), DbError) << "no access to the other database";

    // Even let in by the server's administrator, it holds no right there.
    testsupport::execAsAdmin(kDbB, "grant t_sql_rights_b_dostep to rv_pr_kierownik");
    b.open();
    EXPECT_EQ(intOf(b, "select return_value from M_uprawnienia()"), 0);
    for (const char *sql : {"update M_PARAMETRY set wartosc = wartosc", "insert into M_ZMIANA (opis) values ('x')",
                            "select kxu_czlonkostwo('m_adm', 'rv_pr_obcy', true)",
                            "select kxu_czlonkostwo('m_adm', 'rv_pr_kierownik', true)"})
        EXPECT_NE(outcome(b, sql), QString()) << sql;
    b.close();
    testsupport::execAsAdmin(kDbB, "revoke t_sql_rights_b_dostep from rv_pr_kierownik");
}

// Every table and view is read by the access group; only the work tables are
// written by it, and every SECURITY DEFINER function fixes its search_path.
TEST_F(Rights, familiesOfTheSchema)
{
    Connection &c = as("rv_pr_przeglad");
    EXPECT_EQ(valueOf(c, "select string_agg(n.nspname || '.' || c.relname, ', ') from pg_class c "
                         "join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'v') "
                         "and not has_table_privilege(db_access_role(), c.oid, 'select')")
                  .toString(),
              QString());
    EXPECT_EQ(valueOf(c, "select string_agg(c.relname, ', ' order by c.relname) from pg_class c "
                         "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                         "and c.relname not like 'imp%' "
                         "and has_table_privilege(db_access_role(), c.oid, 'insert')")
                  .toString(),
              "t_dzialka_udzial, t_raty, t_wieczysci, t_wybor");
    // The buffers of an update run are work tables too.
    EXPECT_EQ(valueOf(c, "select count(*) from pg_class c "
                         "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                         "and c.relname like 'imp%' "
                         "and not has_table_privilege(db_access_role(), c.oid, 'insert')")
                  .toInt(),
              0);
    EXPECT_EQ(valueOf(c, "select string_agg(p.oid::regprocedure::text, ', ') from pg_proc p "
                         "where p.pronamespace = 'public'::regnamespace and p.prosecdef "
                         "and not exists (select 1 from unnest(p.proconfig) s where s like 'search_path=%')")
                  .toString(),
              QString());
}

} // namespace
