#pragma once
// Fresh databases for database tests, cloned from the template built from
// sql/ on the server named by the PG* environment (the test command's private
// server).

#include "platform/db/Connection.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

// Creates (or re-creates) the database NAME and returns the superuser's
// parameters for it. With demo, the demo data is loaded too; with a
// collation (e.g. "pl_PL.UTF-8"), the database gets that one instead of the
// server's and is built from sql/ itself. Throws std::runtime_error when the
// server cannot be reached.
platform::db::ConnectionParams createDatabase(const QString &name, bool demo = false, const QString &collation = {});

// Runs statements as the superuser on the given database; throws on error.
void execAsAdmin(const QString &database, const QString &sql);

// Creates a login role with a password and the given rights roles (e.g.
// "m_przeglad"), allowed to connect to the database. Returns its parameters.
platform::db::ConnectionParams createOperator(const QString &database, const QString &login,
                                              const QString &password,
                                              const QStringList &rights);

// True when the PG* environment names a server; database tests skip otherwise.
bool serverConfigured();

// "host:port" of the parameters, as the login dialog's server field takes it.
QString serverAddress(const platform::db::ConnectionParams &params);

// A test fixture whose suite works on a database of its own, created afresh
// when the suite starts if a server is configured; without one every test of
// the suite is skipped. Suite is the fixture itself and provides
//     static QString databaseName();
// and may hide
//     static bool demoData();          // load the demo data too (default: no)
//     static QString collation();      // the database's collation (default: the server's)
//     static void prepareDatabase();   // the suite's own set-up SQL, run once
// Base is the fixture to build on; its SetUp and TearDown run only when the
// database is there. A Suite overriding SetUp calls DatabaseSuite::SetUp()
// first and returns when IsSkipped().
template <class Suite, class Base = ::testing::Test>
class DatabaseSuite : public Base {
public:
    static void SetUpTestSuite()
    {
        if (!serverConfigured())
            return;
        admin_ = createDatabase(Suite::databaseName(), Suite::demoData(), Suite::collation());
        Suite::prepareDatabase();
    }
    static void TearDownTestSuite() { admin_.reset(); }

    static bool demoData() { return false; }
    static QString collation() { return {}; }
    static void prepareDatabase() {}

protected:
    void SetUp() override
    {
        if (!haveDatabase())
            GTEST_SKIP() << "no database server";
        Base::SetUp();
    }
    void TearDown() override
    {
        if (haveDatabase())
            Base::TearDown();
    }

    static bool haveDatabase() { return admin_.has_value(); }
    // The superuser's parameters for the suite's database.
    static const platform::db::ConnectionParams &admin() { return *admin_; }
    static QString server() { return serverAddress(*admin_); }
    // Runs statements as the superuser on the suite's database.
    static void sql(const QString &statements) { execAsAdmin(Suite::databaseName(), statements); }

private:
    static inline std::optional<platform::db::ConnectionParams> admin_;
};

// A DatabaseSuite whose tests each get db, a connection to the suite's
// database as the superuser.
template <class Suite>
class ConnectedSuite : public DatabaseSuite<Suite> {
protected:
    void SetUp() override
    {
        DatabaseSuite<Suite>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        db.setParams(this->admin());
        db.open();
    }
    platform::db::Connection db;
};

} // namespace testsupport
