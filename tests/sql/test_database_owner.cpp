// Who owns a database: a role of its own (<database>_wlasciciel) with no
// right on the server, never the administrator who made it; a database made
// while the administrator owned everything is handed over by an upgrade;
// and the one function of the administrator the owner may run reaches only
// this database's operators, whatever the owner's code asks of it.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::valueOf;

namespace {

const QString kOld = QStringLiteral("t_sql_db_owner_old");
const QString kOther = QStringLiteral("t_sql_db_owner_b");

// The objects of the database's own schemas (not the administrator's serwer)
// that its owner role does not own, and the database itself when it does not.
std::string notTheOwners(Connection &c)
{
    return valueOf(c, R"(
        with w as (select coalesce((select oid from pg_roles where rolname = current_database() || '_wlasciciel'),
                                   0) as w),
        s as (select oid from pg_namespace where nspname not in ('pg_catalog', 'information_schema', 'serwer')
                 and nspname !~ '^pg_(toast|temp|toast_temp)')
        select string_agg(o, ', ' order by o) from (
          select 'database' as o from pg_database, w where datname = current_database() and datdba <> w.w
          union all select 'schema ' || nspname from pg_namespace n, w
           where n.oid in (select oid from s) and nspowner not in (w.w, 'pg_database_owner'::regrole)
          union all select 'relation ' || c.oid::regclass from pg_class c, w
           where relnamespace in (select oid from s) and relowner <> w.w
          union all select 'function ' || p.oid::regprocedure from pg_proc p, w
           where pronamespace in (select oid from s) and proowner <> w.w
          union all select 'type ' || t.oid::regtype from pg_type t, w
           where typnamespace in (select oid from s) and typowner <> w.w
          union all select 'collation ' || collname from pg_collation c, w
           where collnamespace in (select oid from s) and collowner <> w.w) x)")
        .toString()
        .toStdString();
}

// What the owner role is beyond owning the database: its server-wide
// attributes, and the roles it belongs to other than this database's groups.
std::string ownersPowers(Connection &c)
{
    return valueOf(c, R"(
        select concat_ws(' ', case when rolsuper then 'superuser' end, case when rolcreaterole then 'createrole' end,
                         case when rolcreatedb then 'createdb' end, case when rolcanlogin then 'login' end,
                         case when rolreplication then 'replication' end, case when rolbypassrls then 'bypassrls' end,
                         (select string_agg(g.rolname, ' ') from pg_auth_members m join pg_roles g on g.oid = m.roleid
                           where m.member = r.oid
                             and g.rolname !~ ('^' || current_database() || '_(dostep|m_adm|m_przeglad|m_slowniki|m_wydruk|m_zmiana)$')))
          from pg_roles r where rolname = current_database() || '_wlasciciel')")
        .toString()
        .toStdString();
}

// Who may run the administrator's function, besides its owner.
QString loginFunctionRunners(Connection &c)
{
    return valueOf(c, "select string_agg(case when a.grantee = 0 then 'public' else a.grantee::regrole::text end, ' ') "
                      "from pg_proc p, aclexplode(p.proacl) a "
                      "where p.oid = 'serwer.login_operatora(text, text, text)'::regprocedure "
                      "and a.grantee <> p.proowner and a.privilege_type = 'EXECUTE'")
        .toString();
}

QString dbCreate(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"), args);
    if (!p.waitForFinished(500000) || p.exitCode() != 0)
        return "db-create failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

class DatabaseOwner : public testsupport::ConnectedSuite<DatabaseOwner> {
public:
    static QString databaseName() { return "t_sql_db_owner"; }
    static void prepareDatabase()
    {
        testsupport::createDatabase(kOther);
        testsupport::createOperator(kOther, "dbw_obcy", "Haslo-obcy", {"m_przeglad"});
        testsupport::createOperator(databaseName(), "dbw_haslo", "Haslo-nowe", {});
    }

protected:
    // A SCRAM verifier, as the operator library sends a password.
    QString verifier() { return valueOf(db, "select rolpassword from pg_authid where rolname = 'dbw_haslo'").toString(); }
};

TEST_F(DatabaseOwner, aRoleWithoutServerRightsOwnsEveryObject)
{
    EXPECT_EQ(valueOf(db, "select datdba::regrole::text from pg_database where datname = current_database()").toString(),
              databaseName() + "_wlasciciel");
    EXPECT_EQ(notTheOwners(db), "");
    EXPECT_EQ(ownersPowers(db), "");
    EXPECT_EQ(loginFunctionRunners(db).toStdString(), (databaseName() + "_wlasciciel").toStdString());
    // The administrator who made it still acts as the owner.
    EXPECT_EQ(valueOf(db, "select nazwa || ' ' || return_value from M_uprawnienia()").toString(), "dbo 255");
}

// A database made when the administrator (here the server's bootstrap
// superuser, whose objects REASSIGN OWNED cannot move) owned it and all its
// objects, without the owner role or the administrator's function: the
// upgrade hands it over, and its administrators manage logins again.
TEST_F(DatabaseOwner, upgradeHandsAnOldDatabaseToItsOwnerRole)
{
    sql("drop role if exists dbw_po_aktualizacji");
    testsupport::createDatabase(kOld);
    testsupport::createOperator(kOld, "dbw_stary_adm", "Haslo-adm", {"m_adm"});
    testsupport::execAsAdmin(kOld, "reassign owned by " + kOld + "_wlasciciel to current_user;\n"
                                   "drop schema serwer cascade;\n"
                                   "drop table public.wersja_schematu;\n"
                                   "drop owned by " + kOld + "_wlasciciel;\n"
                                   "drop role " + kOld + "_wlasciciel;\n");
    {
        // An operator as that version made one: a login in the access group.
        testsupport::execAsAdmin(kOld, "drop role if exists dbw_przed;\n"
                                       "create role dbw_przed login password 'Haslo-przed';\n"
                                       "grant " + kOld + "_dostep to dbw_przed;\n");
        auto params = this->admin();
        params.database = kOld;
        params.user = "dbw_przed";
        params.password = "Haslo-przed";
        Connection old;
        old.setParams(params);
        old.open();
        ASSERT_NE(notTheOwners(old), "");
    }

    const QString said = dbCreate({kOld, "--upgrade"});
    EXPECT_TRUE(said.contains(kOld + "_wlasciciel")) << said.toStdString();

    Connection admin;
    auto params = this->admin();
    params.database = kOld;
    admin.setParams(params);
    admin.open();
    EXPECT_EQ(notTheOwners(admin), "");
    EXPECT_EQ(ownersPowers(admin), "");
    EXPECT_EQ(loginFunctionRunners(admin).toStdString(), (kOld + "_wlasciciel").toStdString());

    Connection adm;
    params.user = "dbw_stary_adm";
    params.password = "Haslo-adm";
    adm.setParams(params);
    adm.open();
    exec(adm, QString("select kxu_utworz_login('dbw_po_aktualizacji', '%1')").arg(verifier()));
    exec(adm, "select kxu_czlonkostwo('dostep', 'dbw_po_aktualizacji', true)");
    exec(adm, "select kxu_czlonkostwo('m_zmiana', 'dbw_po_aktualizacji', true)");
    EXPECT_EQ(valueOf(admin, "select pg_has_role('dbw_po_aktualizacji', current_database() || '_m_zmiana', 'member')")
                  .toBool(),
              true);
    exec(adm, "select kxu_czlonkostwo('dostep', 'dbw_po_aktualizacji', false)");
    exec(adm, "select kxu_usun_login('dbw_po_aktualizacji')");
}

// The owner's code at its worst (a login holding the owner role, no
// superuser) asks the administrator's function for logins: it reaches only
// plain logins of this database's operators.
TEST_F(DatabaseOwner, theOwnersLoginRequestsReachOnlyThisDatabasesOperators)
{
    testsupport::createOperator(databaseName(), "dbw_operator", "Haslo-op", {"m_przeglad"});
    sql("drop role if exists dbw_wlasciciel_login;\n"
        "drop role if exists dbw_czytelnik; create role dbw_czytelnik login password 'x';\n"
        "grant pg_read_server_files to dbw_czytelnik;\n"
        "grant t_sql_db_owner_dostep to dbw_czytelnik;\n"
        "drop role if exists dbw_wolny; create role dbw_wolny login password 'x';\n"
        "drop role if exists dbw_aplikacja;\n"
        "create role dbw_aplikacja login password 'x';\n"
        "grant connect on database t_sql_db_owner_b to dbw_aplikacja;\n"
        "grant t_sql_db_owner_dostep to dbw_aplikacja;\n"
        "drop role if exists dbw_tworca; create role dbw_tworca login createrole password 'x';\n"
        "grant t_sql_db_owner_dostep to dbw_tworca;\n");
    Connection w;
    w.setParams(testsupport::createOperator(databaseName(), "dbw_wlasciciel_login", "Haslo-wl", {}));
    w.open();
    sql("grant t_sql_db_owner_wlasciciel to dbw_wlasciciel_login");
    // Taken back however the test ends: a database whose owner role a login
    // holds is never replaced, not even by the next run of the tests.
    const auto takeBack = qScopeGuard([&] { sql("revoke t_sql_db_owner_wlasciciel from dbw_wlasciciel_login"); });
    const QString v = verifier();

    struct Case {
        QString akcja, login, dane;
        bool allowed;
    };
    const Case cases[] = {
        {"haslo", "dbw_operator", v, true},
        {"utworz", "dbw_nowy", v, true},
        {"nazwa", "dbw_operator", "dbw_operator2", true},
        {"usun", "dbw_operator", {}, true},
        // the administrator, a login with a server-wide right, one with a
        // predefined role, another database's operator, a login of no database
        {"haslo", valueOf(db, "select current_user").toString(), v, false},
        {"haslo", "dbw_tworca", v, false},
        {"haslo", "dbw_czytelnik", v, false},
        {"usun", "dbw_czytelnik", {}, false},
        {"haslo", "dbw_obcy", v, false},
        {"usun", "dbw_obcy", {}, false},
        {"haslo", "dbw_wolny", v, false},
        {"usun", "dbw_wolny", {}, false},
        // another application's login, made this database's operator
        {"haslo", "dbw_aplikacja", v, false},
        {"nazwa", "dbw_aplikacja", "dbw_aplikacja2", false},
        // the owner roles and group roles, of this database and another
        {"usun", "t_sql_db_owner_wlasciciel", {}, false},
        {"usun", "t_sql_db_owner_b_m_adm", {}, false},
        {"haslo", "t_sql_db_owner_b_dostep", v, false},
        // names a group or an owner role of a database to come would take
        {"utworz", "dbw_nowa_m_adm", v, false},
        {"utworz", "dbw_nowa_wlasciciel", v, false},
        {"nazwa", "dbw_operator", "dbw_nowa_dostep", false},
        {"nazwa", "dbw_operator", "dbw_wolny", false},
        {"utworz", "dbw\"; create role x superuser; --", v, false},
        // a password that is no verifier
        {"utworz", "dbw_nowy", "Haslo-jawne", false},
        {"haslo", "dbw_operator", "Haslo-jawne", false},
        {"zmien", "dbw_operator", v, false},
    };
    for (const Case &c : cases) {
        w.beginTrans();
        const QString blad = errorOf(w, QString("select serwer.login_operatora('%1', '%2', %3)")
                                            .arg(c.akcja, QString(c.login).replace("'", "''"),
                                                 c.dane.isNull() ? "null" : "'" + c.dane + "'"));
        w.rollbackTrans();
        EXPECT_EQ(blad.isEmpty(), c.allowed) << c.akcja.toStdString() << " " << c.login.toStdString() << ": "
                                             << blad.toStdString();
    }
    // Nothing of that stayed: each ran in a transaction rolled back.
    EXPECT_EQ(valueOf(db, "select count(*) from pg_roles where rolname in ('dbw_nowy', 'dbw_operator2')").toInt(), 0);
    // An operator of the database has no way to it at all.
    Connection op;
    auto params = admin();
    params.user = "dbw_operator";
    params.password = "Haslo-op";
    op.setParams(params);
    op.open();
    EXPECT_NE(errorOf(op, QString("select serwer.login_operatora('haslo', 'dbw_operator', '%1')").arg(v)), QString());
}

} // namespace
