// A program that connects while its database is being upgraded to a new
// version (scripts/db-create NAME --upgrade, held from the server by the
// tests' own last step after it took the tables and dropped the code): its
// statement waits the program's limit and the clerk is told, in Polish, that
// the upgrade holds the database, since when; with the upgrade gone, the
// same statement runs.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::valueOf;

namespace {

namespace fs = std::filesystem;

class UpgradeWait : public testsupport::DatabaseSuite<UpgradeWait> {
public:
    static QString databaseName() { return "t_sql_upgrade_wait"; }
};

// The upgrade of the suite's database, waiting in the tests' step
// (tests/upgrade/holds.sql) on the advisory lock a session of the superuser
// holds (the run counts no session of his as a clerk's); started in a
// session of its own, so that the whole of it can be killed.
class HeldUpgrade {
public:
    HeldUpgrade(const platform::db::ConnectionParams &admin, const QString &database)
    {
        const fs::path steps = fs::path(dir_.path().toStdString()) / "steps";
        fs::copy(ROLVANA_SOURCE_DIR "/sql/upgrade", steps, fs::copy_options::recursive);
        int last = 0;
        for (const auto &f : fs::directory_iterator(steps))
            if (std::regex_match(f.path().filename().string(), std::regex("^[0-9]{4}_.*\\.sql$")))
                ++last;
        char name[32];
        std::snprintf(name, sizeof name, "%04d_test_holds.sql", last + 1);
        fs::copy_file(ROLVANA_SOURCE_DIR "/tests/upgrade/holds.sql", steps / name);

        holder_.setParams(admin);
        holder_.open();
        valueOf(holder_, "select pg_advisory_lock(7310901)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ROLVANA_UPGRADE_DIR", QString::fromStdString(steps.string()));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("setsid", {QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"), database, "--upgrade"});
        const QString waiting = "select exists (select 1 from pg_stat_activity a join pg_locks l on l.pid = a.pid "
                                "where a.application_name = 'rolvana-db' and a.datname = current_database() "
                                "and l.locktype = 'advisory' and l.objid = 7310901 and not l.granted)";
        QElapsedTimer t;
        t.start();
        while (!held_ && process_.state() != QProcess::NotRunning && t.elapsed() < 300000) {
            process_.waitForReadyRead(200);
            output_ += QString::fromUtf8(process_.readAll());
            held_ = valueOf(holder_, waiting).toBool();
        }
    }
    ~HeldUpgrade()
    {
        if (process_.state() != QProcess::NotRunning)
            ::kill(-pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    bool held() const { return held_; }
    // Lets the run go on to its end: its exit code (-1: still running).
    int finish()
    {
        valueOf(holder_, "select pg_advisory_unlock(7310901)");
        process_.waitForFinished(300000);
        output_ += QString::fromUtf8(process_.readAll());
        return process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
    }
    const QString &output() const { return output_; }
    // The session of the run that holds the version's table and when its
    // transaction began, as the server's clock shows it.
    QString session()
    {
        return valueOf(holder_, "select 'sesja ' || a.pid || ', od ' || to_char(a.xact_start, 'HH24:MI:SS') "
                                "from pg_stat_activity a join pg_locks l on l.pid = a.pid "
                                "where l.relation = 'public.wersja_schematu'::regclass and l.granted "
                                "and a.datname = current_database() "
                                "and l.mode = 'ExclusiveLock' and a.application_name = 'rolvana-db'")
            .toString();
    }

private:
    QTemporaryDir dir_;
    Connection holder_;
    QProcess process_;
    QString output_;
    bool held_ = false;
};

// What a program's statement that waited out its limit on the upgrade is told.
QString upgradeMessage(const QString &session)
{
    return QString("Baza danych t_sql_upgrade_wait jest właśnie aktualizowana do nowej wersji programu (%1): "
                   "do końca aktualizacji jej dane są zajęte. Polecenie czekało ponad %2 s i zostało "
                   "przerwane; nic nie zapisano. Spróbuj ponownie po zakończeniu aktualizacji.")
        .arg(session)
        .arg(platform::db::lockWaitSeconds());
}

TEST_F(UpgradeWait, AProgramConnectingDuringAnUpgradeIsToldItIsUnderWay)
{
    const auto clerk = testsupport::createOperator(databaseName(), "uw_urzednik", "Haslo-uw-1",
                                                   {"m_przeglad", "m_zmiana"});
    // The same version made from other files of sql/: the upgrade makes its
    // code again, holding every table meanwhile.
    sql("update public.wersja_schematu set pliki = 'inne pliki sql/'");
    const QString query = "select count(*) from M_SLOWNIK";
    {
        HeldUpgrade upgrade(admin(), databaseName());
        ASSERT_TRUE(upgrade.held()) << upgrade.output().toStdString();
        const QString session = upgrade.session();
        ASSERT_FALSE(session.isEmpty());
        Connection program;
        program.setParams(clerk);
        QElapsedTimer t;
        t.start();
        program.open();
        const QString said = errorOf(program, query);
        EXPECT_GE(t.elapsed(), platform::db::lockWaitSeconds() * 1000 - 200);
        EXPECT_EQ(said.toStdString(), upgradeMessage(session).toStdString());
    }
    // Killed, the upgrade changed nothing and holds nothing.
    Connection program;
    program.setParams(clerk);
    program.open();
    QString said = errorOf(program, query);
    for (int i = 0; i < 50 && !said.isEmpty(); ++i) {
        QThread::msleep(200);
        said = errorOf(program, query);
    }
    EXPECT_EQ(said, QString());
}

// A clerk whose program connected while the upgrade held the database is
// told of the upgrade alone, reading or opening a change, and works on the
// same session once it went in; so does one connecting after. The database
// had no idle limit (a version before it): the upgrade sets one, which the
// session connected during it never took, nor changed.
TEST_F(UpgradeWait, AProgramConnectedDuringAnUpgradeWorksOnceItWentIn)
{
    const auto clerk = testsupport::createOperator(databaseName(), "uw_pracuje", "Haslo-uw-4",
                                                   {"m_przeglad", "m_zmiana"});
    Connection owner;
    owner.setParams(admin());
    owner.open();
    const sqltest::LimitBazy limit{owner, databaseName()};
    sql("update public.wersja_schematu set pliki = 'inne pliki sql/'");
    sql("alter database t_sql_upgrade_wait reset idle_in_transaction_session_timeout");
    const QStringList work = {"select count(*) from M_SLOWNIK",
                              "insert into M_ZMIANA (stan, opis) values (1, 'uw_pracuje')"};
    HeldUpgrade upgrade(admin(), databaseName());
    ASSERT_TRUE(upgrade.held()) << upgrade.output().toStdString();
    const QString told = upgradeMessage(upgrade.session());
    Connection during;
    during.setParams(clerk);
    during.open();
    for (const QString &statement : work)
        EXPECT_EQ(errorOf(during, statement).toStdString(), told.toStdString()) << statement.toStdString();
    ASSERT_EQ(upgrade.finish(), 0) << upgrade.output().toStdString();
    ASSERT_EQ(valueOf(owner, "select public.limit_bezczynnosci() = interval '10 min'").toBool(), true);
    ASSERT_EQ(valueOf(during, "select setting || ' ' || source from pg_settings "
                              "where name = 'idle_in_transaction_session_timeout'")
                  .toString()
                  .toStdString(),
              "0 default");
    Connection after;
    after.setParams(clerk);
    after.open();
    for (Connection *program : {&during, &after})
        for (const QString &statement : work)
            EXPECT_EQ(errorOf(*program, statement).toStdString(), "") << statement.toStdString();
}

// A clerk holding advisory locks, the old upgrade's key among them, is no
// upgrade: another clerk waiting on him is told of a lock, not of one.
TEST_F(UpgradeWait, AClerksAdvisoryLockIsNoUpgrade)
{
    const auto holder = testsupport::createOperator(databaseName(), "uw_trzyma", "Haslo-uw-2", {"m_przeglad"});
    const auto waiter = testsupport::createOperator(databaseName(), "uw_czeka", "Haslo-uw-3", {"m_przeglad"});
    Connection first;
    first.setParams(holder);
    first.open();
    ASSERT_EQ(errorOf(first, "select pg_advisory_lock(7349101), pg_advisory_lock(0, 7349101), pg_advisory_lock(42)"),
              QString());
    Connection second;
    second.setParams(waiter);
    second.open();
    const QString said = errorOf(second, "select pg_advisory_lock(42)");
    EXPECT_FALSE(said.isEmpty());
    EXPECT_FALSE(said.contains("aktualizowana")) << said.toStdString();
}

} // namespace
