#pragma once
// The program's shared data modules for tests that work on a database: the
// globals the forms reach them through, set for a test and cleared after it.

#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <optional>

namespace testsupport {

// NazwaBazy set to the database's name, a TdmRolvana as dmRolvana, its
// connection opened with the given parameters (left closed without them),
// and when asked a TDMsp as DMsp. The destructor frees them and clears the
// globals it set.
class SharedModules {
public:
    SharedModules(const QString &databaseName, const platform::db::ConnectionParams *connectWith,
                  bool withDMsp = false)
    {
        NazwaBazy = databaseName;
        dm = new TdmRolvana;
        dmRolvana = dm;
        try {
            if (connectWith) {
                dm->ADO->setParams(*connectWith);
                dm->ADO->open();
            }
            if (withDMsp) {
                sp = new TDMsp;
                DMsp = sp;
            }
        } catch (...) {
            release();
            throw;
        }
    }
    ~SharedModules() { release(); }
    SharedModules(const SharedModules &) = delete;
    SharedModules &operator=(const SharedModules &) = delete;

    TdmRolvana *dm = nullptr;
    TDMsp *sp = nullptr;

private:
    void release()
    {
        const bool hadDMsp = sp != nullptr;
        delete sp;
        delete dm;
        if (hadDMsp)
            DMsp = nullptr;
        dmRolvana = nullptr;
        sp = nullptr;
        dm = nullptr;
    }
};

// A suite on its own database (DatabaseSuite) whose tests each get the shared
// modules connected as the superuser: dm, and sp when the Suite hides
//     static bool usesDMsp();   // default: no
// to answer yes. A suite puts what each of its tests starts and ends with in
// startTest() and endTest(): they run only when the database is there, the
// modules connected.
template <class Suite, class Base = ::testing::Test>
class AppDatabaseSuite : public DatabaseSuite<Suite, Base> {
public:
    static bool usesDMsp() { return false; }

protected:
    virtual void startTest() {}
    virtual void endTest() {}

    void SetUp() override
    {
        DatabaseSuite<Suite, Base>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        modules_.emplace(Suite::databaseName(), &this->admin(), Suite::usesDMsp());
        dm = modules_->dm;
        sp = modules_->sp;
        startTest();
    }
    void TearDown() override
    {
        if (modules_)
            endTest();
        modules_.reset();
        dm = nullptr;
        sp = nullptr;
        DatabaseSuite<Suite, Base>::TearDown();
    }

    TdmRolvana *dm = nullptr;
    TDMsp *sp = nullptr;

private:
    std::optional<SharedModules> modules_;
};

// A suite of the program's windows on the demo register, with DMsp; each test
// starts with no register change open.
template <class Suite>
class DemoRegisterSuite : public AppDatabaseSuite<Suite> {
public:
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }

protected:
    void SetUp() override
    {
        KodZmiany = 0;
        AppDatabaseSuite<Suite>::SetUp();
    }
};

} // namespace testsupport
