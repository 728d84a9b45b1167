// A program that connects while its database is being upgraded to a new
// version (scripts/db-create NAME --upgrade, held after it took the tables
// and dropped the code): its statement waits the program's limit and the
// clerk is told, in Polish, that the upgrade holds the database; with the
// upgrade gone, the same statement runs.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using platform::db::Connection;
using sqltest::errorOf;

namespace {

class UpgradeWait : public testsupport::DatabaseSuite<UpgradeWait> {
public:
    static QString databaseName() { return "t_sql_upgrade_wait"; }
};

// The upgrade of the suite's database, held at stage: started in a session
// of its own (its psql too), so that the whole of it can be killed.
class HeldUpgrade {
public:
    HeldUpgrade(const QString &database, const QString &stage)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ROLVANA_UPGRADE_PAUSE", stage);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("setsid", {QStringLiteral(ROLVANA_SOURCE_DIR "/scripts/db-create"), database, "--upgrade"});
        const QString mark = "Etap " + stage + ": wstrzymano.";
        QElapsedTimer t;
        t.start();
        while (!output_.contains(mark) && process_.state() != QProcess::NotRunning && t.elapsed() < 300000) {
            process_.waitForReadyRead(200);
            output_ += QString::fromUtf8(process_.readAll());
        }
        held_ = output_.contains(mark);
    }
    ~HeldUpgrade()
    {
        if (process_.state() != QProcess::NotRunning)
            ::kill(-pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    bool held() const { return held_; }
    const QString &output() const { return output_; }

private:
    QProcess process_;
    QString output_;
    bool held_ = false;
};

TEST_F(UpgradeWait, AProgramConnectingDuringAnUpgradeIsToldItIsUnderWay)
{
    const auto clerk = testsupport::createOperator(databaseName(), "uw_urzednik", "Haslo-uw-1",
                                                   {"m_przeglad", "m_zmiana"});
    // The same version made from other files of sql/: the upgrade makes its
    // code again, holding every table meanwhile.
    sql("update public.wersja_schematu set pliki = 'inne pliki sql/'");
    const QString query = "select count(*) from M_SLOWNIK";
    {
        HeldUpgrade upgrade(databaseName(), "kroki");
        ASSERT_TRUE(upgrade.held()) << upgrade.output().toStdString();
        Connection program;
        program.setParams(clerk);
        QElapsedTimer t;
        t.start();
        program.open();
        const QString said = errorOf(program, query);
        EXPECT_GE(t.elapsed(), platform::db::lockWaitSeconds() * 1000 - 200);
        EXPECT_TRUE(said.startsWith("Baza danych t_sql_upgrade_wait jest właśnie aktualizowana do nowej wersji "
                                    "programu (sesja "))
            << said.toStdString();
        EXPECT_TRUE(said.contains("nic nie zapisano")) << said.toStdString();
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
