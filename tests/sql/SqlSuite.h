#pragma once
// The base of the suites of the server's rules: a database of the suite's own
// (with the demo register unless the suite says otherwise), the owner's
// connection in each test, clerks made by login, and, where the suite asks,
// the changes its test left open ended after it, so that none holds rows
// into the next test.

#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

namespace sqltest {

template <class Suite>
class SqlSuite : public testsupport::DatabaseSuite<Suite> {
public:
    static bool demoData() { return true; }
    // End every change left open (an update run's apart) after each test.
    static bool endsOpenChanges() { return false; }

protected:
    using Base = testsupport::DatabaseSuite<Suite>;

    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        owner.setParams(Base::admin());
        owner.open();
    }
    void TearDown() override
    {
        if (Suite::endsOpenChanges() && Base::haveDatabase())
            exec(owner, "update M_ZMIANA set stan = 2 where stan in (0, 1) and kod not in (select kod from IMPORT)");
        Base::TearDown();
    }

    // A clerk of the suite's database with the given rights, made (or made
    // again) with a password of his own.
    static platform::db::ConnectionParams clerkParams(const QString &login,
                                                      const QStringList &rights = {"m_przeglad", "m_zmiana"})
    {
        return testsupport::createOperator(Suite::databaseName(), login, "Haslo-" + login, rights);
    }

    // A register row of table that no open change holds.
    int wolny(const QString &table, const QString &condition = "true")
    {
        return intOf(owner, QString("select min(kod) from %1 m where kz is null and (%2) and not exists (select 1 "
                                    "from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))")
                                .arg(table, condition));
    }

    platform::db::Connection owner; // the superuser
};

} // namespace sqltest
