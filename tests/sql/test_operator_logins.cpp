// A database's administrator (m_adm) reaches only his own database's logins:
// made through it, or given to it by the server's administrator. Two
// databases on one server beside logins of neither (one with no rights of
// its own, one with CONNECT on another application's database, one owning an
// object there); a password travels only as a verifier the server stores as
// one; a login keeps its open changes and takes every row of its name along
// when it is renamed.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QScopeGuard>
#include <memory>

using platform::db::Connection;
using platform::db::ConnectionParams;
using sqltest::connect;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

const QString kDbB = QStringLiteral("t_sql_op_logins_b");
const QString kApp = QStringLiteral("t_sql_op_logins_app");
const QString kPw = QStringLiteral("Haslo-1");

// The server's message of a statement run in a transaction rolled back
// afterwards, empty when it ran.
QString tried(Connection &c, const QString &sql)
{
    c.beginTrans();
    const QString blad = errorOf(c, sql);
    c.rollbackTrans();
    return blad;
}

class OperatorLogins : public testsupport::ConnectedSuite<OperatorLogins> {
public:
    static QString databaseName() { return "t_sql_op_logins_a"; }
    static void prepareDatabase()
    {
        testsupport::createDatabase(kDbB);
        testsupport::execAsAdmin("postgres", "drop database if exists " + kApp + " with (force);\n"
                                             "create database " + kApp + " template template0;\n"
                                             "drop role if exists t_ol_wolny, t_ol_aplikacja, t_ol_obiekt;\n"
                                             "create role t_ol_wolny login password 'x';\n"
                                             "create role t_ol_aplikacja login password 'x';\n"
                                             "grant connect on database " + kApp + " to t_ol_aplikacja;\n"
                                             "create role t_ol_obiekt login password 'x';\n");
        testsupport::execAsAdmin(kApp, "create table raport (x integer);\n"
                                       "alter table raport owner to t_ol_obiekt;\n");
        for (const QString &db : {databaseName(), kDbB}) {
            const QString s = db == kDbB ? "b" : "a";
            testsupport::createOperator(db, "t_ol_adm_" + s, kPw, {"m_adm"});
            testsupport::createOperator(db, "t_ol_op_" + s, kPw, {"m_przeglad"});
        }
    }

protected:
    ConnectionParams as(const QString &database, const QString &login)
    {
        ConnectionParams p = admin();
        p.database = database;
        p.user = login;
        p.password = kPw;
        return p;
    }
    // A SCRAM verifier as the operator library sends it.
    QString verifier() { return valueOf(db, "select rolpassword from pg_authid where rolname = 't_ol_op_a'").toString(); }
};

// Each database's administrator changes, renames, drops and gives access to
// his own operator's login; every other login is refused, in Polish.
TEST_F(OperatorLogins, anAdministratorReachesOnlyHisDatabasesLogins)
{
    const QString v = verifier();
    const QString actions[] = {
        QString("select kxu_zmien_haslo('%1', '%2')").arg("%1", v),
        "select kxu_zmien_nazwe_loginu('%1', 't_ol_przemianowany')",
        "select kxu_usun_login('%1')",
        "select kxu_czlonkostwo('dostep', '%1', true)",
        "select kxu_czlonkostwo('m_zmiana', '%1', true)",
    };
    struct Side {
        QString database, admin, own, other;
    };
    const Side sides[] = {{databaseName(), "t_ol_adm_a", "t_ol_op_a", "t_ol_op_b"},
                          {kDbB, "t_ol_adm_b", "t_ol_op_b", "t_ol_op_a"}};
    for (const Side &s : sides) {
        auto adm = connect(as(s.database, s.admin));
        for (const QString &action : actions) {
            EXPECT_EQ(tried(*adm, action.arg(s.own)), "") << s.admin.toStdString() << ": " << action.arg(s.own).toStdString();
            for (const QString &login : {s.other, QString("t_ol_wolny"), QString("t_ol_aplikacja"), QString("t_ol_obiekt")}) {
                const QString blad = tried(*adm, action.arg(login));
                EXPECT_TRUE(blad.contains(QString("Login \"%1\" nie należy do bazy danych \"%2\"").arg(login, s.database)))
                    << s.admin.toStdString() << ": " << action.arg(login).toStdString() << ": " << blad.toStdString();
            }
        }
    }
}

// A login made through one database becomes another's only when the
// server's administrator gives it to that one; the owner's code cannot.
TEST_F(OperatorLogins, aLoginOfOneDatabaseIsGivenToAnotherOnlyByTheServersAdministrator)
{
    sql("drop role if exists t_ol_nowy, t_ol_wlasciciel_login, t_ol_wolny2;\n"
        "create role t_ol_wolny2 login password 'x'");
    auto admA = connect(as(databaseName(), "t_ol_adm_a"));
    auto admB = connect(as(kDbB, "t_ol_adm_b"));
    exec(*admA, QString("select kxu_utworz_login('t_ol_nowy', '%1')").arg(verifier()));

    EXPECT_TRUE(errorOf(*admB, "select kxu_czlonkostwo('dostep', 't_ol_nowy', true)").contains("nie należy do bazy danych"));
    // The owner's code at its worst: a login holding the owner role.
    testsupport::createOperator(kDbB, "t_ol_wlasciciel_login", kPw, {});
    testsupport::execAsAdmin(kDbB, "grant " + kDbB + "_wlasciciel to t_ol_wlasciciel_login");
    // Taken back however the test ends: a database whose owner role a login
    // holds is never replaced, not even by the next run of the tests.
    const auto takeBack = qScopeGuard(
        [&] { testsupport::execAsAdmin(kDbB, "revoke " + kDbB + "_wlasciciel from t_ol_wlasciciel_login"); });
    auto owner = connect(as(kDbB, "t_ol_wlasciciel_login"));
    EXPECT_TRUE(errorOf(*owner, "select serwer.przypisz_login('t_ol_nowy')").contains("tylko administrator serwera"));
    EXPECT_NE(errorOf(*owner, "insert into serwer.loginy select oid from pg_roles where rolname = 't_ol_nowy'"), "");
    EXPECT_TRUE(errorOf(*admB, "select kxu_czlonkostwo('dostep', 't_ol_nowy', true)").contains("nie należy do bazy danych"));

    testsupport::execAsAdmin(kDbB, "select serwer.przypisz_login('t_ol_nowy')");
    exec(*admB, "select kxu_czlonkostwo('dostep', 't_ol_nowy', true)");
    exec(*admB, "select kxu_czlonkostwo('m_zmiana', 't_ol_nowy', true)");
    EXPECT_TRUE(valueOf(db, "select pg_has_role('t_ol_nowy', '" + kDbB + "_m_zmiana', 'member')").toBool());

    // The operator functions are the owner's code: in the server's
    // administrator's session they are not taken for him; he gives the
    // login with his own function.
    Connection boss;
    ConnectionParams p = admin();
    p.database = kDbB;
    boss.setParams(p);
    boss.open();
    EXPECT_TRUE(errorOf(boss, "select kxu_czlonkostwo('dostep', 't_ol_wolny2', true)").contains("nie należy do bazy danych"));
    exec(boss, "select serwer.przypisz_login('t_ol_wolny2')");
    exec(boss, "select kxu_czlonkostwo('dostep', 't_ol_wolny2', true)");
    EXPECT_EQ(errorOf(*admB, QString("select kxu_zmien_haslo('t_ol_wolny2', '%1')").arg(verifier())), "");
}

// Only a text the server stores as a SCRAM-SHA-256 verifier passes as a
// password: anything else would be stored as a password in clear.
TEST_F(OperatorLogins, aPasswordPassesOnlyAsAVerifierTheServerTakes)
{
    sql("drop role if exists t_ol_h1");
    auto adm = connect(as(databaseName(), "t_ol_adm_a"));
    const QString v = verifier();
    const QString salt = v.section('$', 1, 1).section(':', 1), stored = v.section('$', 2).section(':', 0, 0),
                  server = v.section(':', -1);
    const QString key31 = QString(42, 'A') + "==", key33 = QString(44, 'A');
    struct Case {
        QString verifier;
        bool taken;
    };
    const Case cases[] = {
        {v, true},
        {QString("SCRAM-SHA-256$1:AA==$%1:%2").arg(stored, server), true},
        {"SCRAM-SHA-256$1:AAAA$BBBB:CCCC", false},
        {QString("SCRAM-SHA-256$4096:%1$%2:%3").arg(salt, key31, server), false},
        {QString("SCRAM-SHA-256$4096:%1$%2:%3").arg(salt, stored, key33), false},
        {QString("SCRAM-SHA-256$0:%1$%2:%3").arg(salt, stored, server), false},
        {QString("SCRAM-SHA-256$-1:%1$%2:%3").arg(salt, stored, server), false},
        {QString("SCRAM-SHA-256$100001:%1$%2:%3").arg(salt, stored, server), false},
        {QString("SCRAM-SHA-256$4096:A$%1:%2").arg(stored, server), false},
        {QString("SCRAM-SHA-256$4096:$%1:%2").arg(stored, server), false},
        // A salt of 66 bytes is the most taken; a longer one would lock the login out.
        {QString("SCRAM-SHA-256$4096:%1$%2:%3").arg(QString(88, 'A'), stored, server), true},
        {QString("SCRAM-SHA-256$4096:%1$%2:%3").arg(QString(92, 'A'), stored, server), false},
        {QString("SCRAM-SHA-256$4096:%1$%2:%3").arg(QString(4108, 'A') + "=", stored, server), false},
        {QString("SCRAM-SHA-256$4096:%1$%2:%3 ").arg(salt, stored, server), false},
        {QString("scram-sha-256$4096:%1$%2:%3").arg(salt, stored, server), false},
        {"md5" + QString(32, 'a'), false},
        {"Haslo-jawne", false},
    };
    for (const Case &c : cases) {
        adm->beginTrans();
        const QString blad =
            errorOf(*adm, QString("select kxu_utworz_login('t_ol_h1', '%1')").arg(c.verifier));
        adm->rollbackTrans();
        EXPECT_EQ(blad.isEmpty(), c.taken) << c.verifier.toStdString() << ": " << blad.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(blad.contains("wyłącznie jako weryfikator SCRAM-SHA-256")) << blad.toStdString();
        }
    }
    // What passes is stored as it came: the server took it for a verifier.
    exec(*adm, QString("select kxu_utworz_login('t_ol_h1', '%1')").arg(cases[1].verifier));
    EXPECT_EQ(valueOf(db, "select rolpassword from pg_authid where rolname = 't_ol_h1'").toString(), cases[1].verifier);
    EXPECT_TRUE(errorOf(*adm, "select kxu_zmien_haslo('t_ol_h1', 'SCRAM-SHA-256$1:AAAA$BBBB:CCCC')")
                    .contains("weryfikator SCRAM-SHA-256"));
    exec(*adm, "select kxu_usun_login('t_ol_h1')");
}

// A login whose changes are open is not dropped nor merged into another:
// its changes would pass to the next login of its name.
TEST_F(OperatorLogins, aLoginWithAnOpenChangeStays)
{
    testsupport::createOperator(databaseName(), "t_ol_c9", kPw, {"m_zmiana"});
    testsupport::createOperator(databaseName(), "t_ol_c10", kPw, {"m_zmiana"});
    auto adm = connect(as(databaseName(), "t_ol_adm_a"));
    auto c9 = connect(as(databaseName(), "t_ol_c9"));
    const int zmiana = intOf(*c9, "insert into M_ZMIANA (stan, opis) values (1, 'c9') returning kod");
    const int nowa = intOf(*c9, "insert into M_ZMIANA (stan, opis) values (0, 'c9, nowa') returning kod");
    const QString otwarte = QString("otwarte zmiany rejestru: %1, %2").arg(zmiana).arg(nowa);

    EXPECT_TRUE(errorOf(*adm, "select kxu_usun_login('t_ol_c9')").contains(otwarte));
    EXPECT_TRUE(errorOf(*adm, "select kxu_scal_loginy('t_ol_c9'::regrole::oid::bigint, 't_ol_c10'::regrole::oid::bigint)")
                    .contains(otwarte));
    EXPECT_EQ(intOf(db, QString("select count(*) from M_ZMIANA where kto = 't_ol_c9' and kod in (%1, %2)").arg(zmiana).arg(nowa)), 2);

    exec(*c9, QString("update M_ZMIANA set stan = 2 where kod in (%1, %2)").arg(zmiana).arg(nowa));
    c9.reset();
    exec(*adm, "select kxu_usun_login('t_ol_c9')");
    EXPECT_EQ(intOf(db, "select count(*) from pg_roles where rolname = 't_ol_c9'"), 0);
}

// A login dropped by the server's administrator past the database's
// functions, and made again under the same name, is another person: the
// open change of the first is not his to write in, end, abandon or take up.
TEST_F(OperatorLogins, aChangeNeverPassesToTheNextLoginOfItsName)
{
    testsupport::createOperator(databaseName(), "t_ol_c11", kPw, {"m_zmiana"});
    int zmiana = 0, sprawa = 0;
    {
        auto c11 = connect(as(databaseName(), "t_ol_c11"));
        zmiana = intOf(*c11, "insert into M_ZMIANA (stan, opis) values (1, 'c11') returning kod");
        sprawa = intOf(*c11, QString("insert into M_SPRAWA (typ, rodzaj, kz1) values (1, 1, %1) returning kod").arg(zmiana));
    }
    sql("drop role t_ol_c11");
    testsupport::createOperator(databaseName(), "t_ol_c11", kPw, {"m_zmiana"});
    auto nowy = connect(as(databaseName(), "t_ol_c11"));

    // Refused as the change of the dropped login of his name, or as a row
    // of another's open change.
    const QRegularExpression cudza(
        QString("Zmianę %1 otworzył login t_ol_c11, który później usunięto|[Zz]miana %1 operatora t_ol_c11")
            .arg(zmiana));
    const QString proby[] = {
        QString("insert into M_SPRAWA (typ, rodzaj, kz1) values (1, 2, %1)").arg(zmiana),
        QString("update M_SPRAWA set rodzaj = 3, kz2 = %1 where kod = %2").arg(zmiana).arg(sprawa),
        QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana),
        QString("select M_porzuc_zmiane(%1)").arg(zmiana),
        QString("select M_trzymaj_zmiane(%1)").arg(zmiana),
    };
    for (const QString &proba : proby)
    {
        const QString blad = tried(*nowy, proba);
        EXPECT_TRUE(blad.contains(cudza)) << proba.toStdString() << ": " << blad.toStdString();
    }
    EXPECT_EQ(intOf(*nowy, "select count(*) from M_zmiany_pozostawione()"), 0);
    EXPECT_EQ(intOf(db, QString("select stan from M_ZMIANA where kod = %1").arg(zmiana)), 1);
}

// A renamed login takes every row of its name along, the work rows that
// row security keeps its own included, so that no later login of the old
// name gets them; a dropped login's work rows go with it.
TEST_F(OperatorLogins, aRenamedLoginTakesEveryRowOfItsNameAlong)
{
    sql("drop role if exists t_ol_c2x");
    testsupport::createOperator(databaseName(), "t_ol_c2", kPw, {"m_zmiana"});
    auto adm = connect(as(databaseName(), "t_ol_adm_a"));
    {
        auto c2 = connect(as(databaseName(), "t_ol_c2"));
        exec(*c2, "insert into t_wybor (kop, co, obiekt) values (1, 1, 10), (1, 1, 11)");
        exec(*c2, "insert into t_raty (kop, kod) values (1, 5)");
        exec(*c2, "insert into M_ZMIANA (stan, opis) values (1, 'c2')");
    }
    // The rows of a login's name in every column of the register's schemas
    // that keeps one (read by the superuser, whom row security lets see all).
    exec(db, R"(create function pg_temp.wiersze(login text) returns bigint language plpgsql as $$
        declare c record; n bigint := 0; k bigint;
        begin
          for c in select s.nspname, t.relname, a.attname
                     from pg_attribute a join pg_class t on t.oid = a.attrelid
                     join pg_namespace s on s.oid = t.relnamespace
                     left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
                    where s.nspname in ('public', 'gmina') and t.relkind = 'r' and a.attnum > 0 and not a.attisdropped
                      and (a.attname in ('kto', 'kto1', 'ktox') or pg_get_expr(d.adbin, d.adrelid) = 'SESSION_USER')
          loop
            execute format('select count(*) from %I.%I where %I = $1', c.nspname, c.relname, c.attname)
              into k using login;
            n := n + k;
          end loop;
          return n;
        end $$)");
    ASSERT_EQ(intOf(db, "select pg_temp.wiersze('t_ol_c2')"), 4);

    exec(*adm, "select kxu_zmien_nazwe_loginu('t_ol_c2', 't_ol_c2x')");
    EXPECT_EQ(intOf(db, "select pg_temp.wiersze('t_ol_c2')"), 0);
    EXPECT_EQ(intOf(db, "select pg_temp.wiersze('t_ol_c2x')"), 4);
    auto c2x = connect(as(databaseName(), "t_ol_c2x"));
    EXPECT_EQ(intOf(*c2x, "select count(*) from t_wybor") + intOf(*c2x, "select count(*) from t_raty"), 3);
    exec(*c2x, "update M_ZMIANA set stan = 2 where kto = 't_ol_c2x'");
    c2x.reset();

    exec(*adm, "select kxu_usun_login('t_ol_c2x')");
    EXPECT_EQ(intOf(db, "select count(*) from t_wybor where kto = 't_ol_c2x'") +
                  intOf(db, "select count(*) from t_raty where kto = 't_ol_c2x'"),
              0);
    EXPECT_EQ(intOf(db, "select count(*) from M_ZMIANA where kto = 't_ol_c2x'"), 1) << "the history stays named";
}

} // namespace
