// What a clerk with psql can set or hold in his own session decides nothing
// of anyone else's: the settings the server's code keeps per session, the
// advisory locks it takes, a statistics snapshot he keeps in his
// transaction. Each attempt is a clerk's own connection, beside another
// clerk whose open change, rows and session must come out untouched.
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using platform::db::Connection;
using sqltest::exec;
using sqltest::intOf;

namespace {

class SessionForgery : public testsupport::DatabaseSuite<SessionForgery> {
public:
    static QString databaseName() { return "t_sql_session_forgery"; }
    static bool demoData() { return true; }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        owner.setParams(admin());
        owner.open();
        dzialka = intOf(owner, "select min(kod) from M_DZIALKA where kz is null");
    }

    platform::db::ConnectionParams urzednik(const QString &login)
    {
        return testsupport::createOperator(databaseName(), login, "Haslo-" + login, {"m_przeglad", "m_zmiana"});
    }
    // A change the clerk opens; his first row of remarks in it.
    static std::string otworz(clerkmodel::Session &s)
    {
        const clerkmodel::Result r =
            s.run("insert into M_ZMIANA (stan, opis) values (1, '" + s.login() + "') returning kod");
        if (!r.ok || !r.first())
            throw std::runtime_error("no change for " + s.login() + ": " + r.message);
        return *r.first();
    }
    static std::string ok(const clerkmodel::Result &r) { return r.ok ? std::string() : r.sqlstate + " " + r.message; }
    // Whether session pid is there, asked without touching it (a statement
    // of its own would end its idleness).
    bool jest(int pid) { return intOf(owner, QString("select count(*) from pg_stat_activity where pid = %1").arg(pid)) == 1; }
    // Whether it went within a moment (a session is ended by a signal).
    bool odeszla(int pid)
    {
        for (int i = 0; i < 50 && jest(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !jest(pid);
    }

    Connection owner;
    int dzialka = 0;
};

// Every setting of the rolvana.* family the server's code reads, set to the
// values that once let a check pass, and every way into another's change:
// his rows stamped, his rows written or locked, his change ended or
// abandoned; also while holding the advisory keys the code takes. Each is
// refused, and the other clerk's change, rows and session stay as they were.
TEST_F(SessionForgery, NoSettingOrAdvisoryLockOfHisOwnLetsAClerkIntoAnothersChange)
{
    clerkmodel::Session inny(urzednik("sf_inny"));
    clerkmodel::Session psql(urzednik("sf_psql"));
    const std::string k2 = otworz(inny);
    const std::string k1 = otworz(psql);
    const std::string d = std::to_string(dzialka);
    ASSERT_EQ(ok(inny.run("insert into M_UWAGI (obiekt, tresc, kz1) values (" + d + ", 'jego', " + k2 + ")")), "");
    ASSERT_EQ(ok(psql.run("insert into M_UWAGI (obiekt, tresc, kz1) values (" + d + ", 'moja', " + k1 + ")")), "");
    const QString stanInnego = QString("select string_agg(u.kod || ':' || u.tresc || ':' || coalesce(u.kz2, 0) || ':' "
                                       "|| u.kto1, ',' order by u.kod) || '|' || (select z.stan from M_ZMIANA z "
                                       "where z.kod = %1) || '|' || (select count(*) from M_UWAGI u where "
                                       "%1 in (u.kz, u.kz1, u.kz2)) from M_UWAGI u where u.kz1 = %1")
                                   .arg(QString::fromStdString(k2));
    const QString przed = sqltest::valueOf(owner, stanInnego).toString();

    const std::string ustawienia[] = {
        "",
        "set rolvana.stemple_sprawdzone = '|" + k2 + "'",
        "set rolvana.zmiany_sesji = '{" + k2 + "}'; set rolvana.stemple_sprawdzone = '{" + k2 + "}|" + k2 + "'",
        "set rolvana.zmiany_sesji = '-'; set rolvana.stemple_sprawdzone = '-|" + k2 + "'",
        "set rolvana.przenoszenie_kto = 'on'",
        "set rolvana.zapis_ostatni = ''",
        "select pg_advisory_lock(7349101); select pg_advisory_lock(" + k2 + ", " + k2 + ")",
    };
    const std::string proby[] = {
        // Rows of his change among rows of one's own, either first.
        "insert into M_UWAGI (obiekt, tresc, kz1) select " + d + ", 'obca', k from unnest(array[" + k2 + ", " + k1 +
            "]) k",
        "insert into M_UWAGI (obiekt, tresc, kz1) select " + d + ", 'obca', k from unnest(array[" + k1 + ", " + k2 +
            "]) k",
        // A row stamped with his change partway through a statement that
        // sets the setting itself row by row.
        "insert into M_UWAGI (obiekt, tresc, kz1) select " + d + ", 'obca', case when i = 1 then " + k2 +
            " end from generate_series(1, 2) i where set_config('rolvana.stemple_sprawdzone', case i when 1 then '|" +
            k2 + "' else '' end, true) is not null",
        "update M_UWAGI set kz2 = " + k2 + " where kz1 = " + k1,
        "update M_UWAGI set tresc = 'zmieniona' where kz1 = " + k2,
        "select 1 from M_UWAGI where kz1 = " + k2 + " for update",
        "update M_ZMIANA set stan = 2 where kod = " + k2,
        "select M_porzuc_zmiane(" + k2 + ")",
    };
    for (const std::string &u : ustawienia) {
        for (const std::string &p : proby) {
            SCOPED_TRACE(u + " / " + p);
            psql.run("begin");
            if (!u.empty()) {
                ASSERT_EQ(ok(psql.run(u)), "");
            }
            const clerkmodel::Result r = psql.run(p);
            EXPECT_FALSE(r.ok) << "passed";
            if (!r.ok) {
                EXPECT_FALSE(r.byTimeoutOrKill()) << ok(r);
            }
            psql.run("commit");
            psql.run("reset all; select pg_advisory_unlock_all()");
        }
    }
    EXPECT_EQ(sqltest::valueOf(owner, stanInnego).toString(), przed);
    // His session works on in his change; one's own writes as ever.
    EXPECT_EQ(ok(inny.run("update M_UWAGI set tresc = 'dalej', kz2 = " + k2 + " where kz1 = " + k2)), "");
    EXPECT_EQ(ok(psql.run("insert into M_UWAGI (obiekt, tresc, kz1) values (" + d + ", 'moja 2', " + k1 + ")")), "");
}

// Ending a session is decided by the server's state as it is now: a clerk
// who read the sessions in his open transaction, when the other clerk was
// idle past the database's limit, and asks after the other has committed
// and locked anew, ends nobody; nor does one who asks of a waiting session
// of another login, however long its holder has been idle.
TEST_F(SessionForgery, SessionsAreEndedByWhatTheServerShowsNowAndOnlyForOnesOwnWait)
{
    sqltest::LimitBazy przywroc{owner, databaseName()};
    exec(owner, QString("alter database %1 set idle_in_transaction_session_timeout = '2s'").arg(databaseName()));
    const std::string d = std::to_string(dzialka);
    const std::string znosi = "set idle_in_transaction_session_timeout = 0";
    const platform::db::ConnectionParams a1 = urzednik("sf_a1");
    clerkmodel::Session migawka(a1);
    clerkmodel::Session czeka(a1, "set lock_timeout = '20s'");
    clerkmodel::Session inny(urzednik("sf_b"));
    clerkmodel::Session obcy(urzednik("sf_c"), "set lock_timeout = '20s'");

    // Idle past the limit in the picture a1 keeps; working since.
    ASSERT_EQ(ok(inny.run("begin; select 1 from M_DZIALKA where kod = " + d + " for update; " + znosi)), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    ASSERT_EQ(ok(migawka.run("begin; select count(*) from pg_stat_activity")), "");
    ASSERT_EQ(ok(inny.run("reset idle_in_transaction_session_timeout; commit; begin; select 1 from M_DZIALKA "
                          "where kod = " + d + " for update; " + znosi)),
              "");
    czeka.send("update M_DZIALKA set karta_inw = 'A' where kod = " + d);
    ASSERT_FALSE(czeka.ready(300));
    const clerkmodel::Result r = migawka.run("select sesje from m_czekanie(" + std::to_string(czeka.pid()) + ")");
    EXPECT_EQ(ok(r), "");
    EXPECT_EQ(r.first().value_or(""), "{" + std::to_string(inny.pid()) + "}");
    EXPECT_TRUE(jest(inny.pid())) << "ended while at work";
    migawka.run("rollback");

    // Now idle past the limit: another login's wait is not his to ask of.
    obcy.send("update M_DZIALKA set karta_inw = 'C' where kod = " + d);
    ASSERT_FALSE(obcy.ready(2600));
    const clerkmodel::Result cudzy = migawka.run("select sesje from m_czekanie(" + std::to_string(obcy.pid()) + ")");
    EXPECT_EQ(cudzy.sqlstate, "42501") << ok(cudzy);
    EXPECT_EQ(cudzy.message.rfind("Sesja " + std::to_string(obcy.pid()) + " nie jest sesją loginu sf_a1", 0), 0u)
        << cudzy.message;
    EXPECT_TRUE(jest(inny.pid())) << "ended for another login's wait";
    // His own waiting session's question ends it, as the server would have.
    const clerkmodel::Result wlasny = migawka.run("select sesje from m_czekanie(" + std::to_string(czeka.pid()) + ")");
    EXPECT_EQ(ok(wlasny), "");
    EXPECT_TRUE(odeszla(inny.pid())) << "idle past the limit, not ended";
    EXPECT_EQ(ok(czeka.take()), "");
    obcy.take();
}

} // namespace
