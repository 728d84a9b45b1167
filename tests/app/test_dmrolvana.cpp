// The shared data module against the real server: the rights set read when
// the connection opens, the dictionary cache and the database options.
#include "app/Globals.h"
#include "app/Startup.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"

#include <gtest/gtest.h>
#include <optional>

using platform::db::ConnectionParams;

namespace {

const QString kDb = QStringLiteral("t_app_dmrolvana");

// Built on DatabaseSuite itself rather than AppDatabaseSuite, so the module starts unconnected and
// each test chooses whom to connect as.
class DmRolvanaTest : public testsupport::DatabaseSuite<DmRolvanaTest> {
public:
    static QString databaseName() { return kDb; }

protected:
    // A fresh module, not yet connected: each test connects as it needs.
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // Both globals are cleared so that a user name or rights left by an earlier test cannot
        // make a check pass; several tests look at whether connecting set them or left them alone.
        NazwaUzytkownika.clear();
        Uprawnienia = 0;
        // No connection parameters are given, so the connection stays closed; the database it
        // opens later comes from the parameters passed to connectAs, not from this name.
        modules.emplace("ROLVANA", nullptr);
        dm = modules->dm;
    }
    void TearDown() override
    {
        // Resetting the optional runs the SharedModules destructor, which frees the module and
        // clears dmRolvana.
        modules.reset();
        dm = nullptr;
    }
    void connectAs(const ConnectionParams &params)
    {
        dm->ADO->setParams(params);
        dm->ADO->open();
    }

    std::optional<testsupport::SharedModules> modules;
    TdmRolvana *dm = nullptr;
};

// Each role adds its own bit: m_przeglad 0x10, m_adm 0x80, m_slowniki 0x08, and m_wydruk with
// m_zmiana together 0x60, so op_clerk gets 0x10+0x60 = 0x70 and op_dict 0x08+0x80 = 0x88.
TEST_F(DmRolvanaTest, RightsComeFromRoleMembership)
{
    struct Case {
        const char *login;
        QStringList roles;
        int rights;
    } cases[] = {
        {"op_none", {}, 0},
        {"op_browse", {"m_przeglad"}, 0x10},
        {"op_admin", {"m_adm"}, 0x80},
        {"op_clerk", {"m_przeglad", "m_wydruk", "m_zmiana"}, 0x70},
        {"op_dict", {"m_slowniki", "m_adm"}, 0x88},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.login);
        connectAs(testsupport::createOperator(kDb, c.login, "haslo", c.roles));
        EXPECT_EQ(Uprawnienia, c.rights);
        EXPECT_EQ(NazwaUzytkownika, QString::fromLatin1(c.login));
        EXPECT_TRUE(dm->QS->isActive());
        // Each case disconnects before the next operator connects, and the dictionary cache must
        // close with the connection.
        dm->ADO->close();
        EXPECT_FALSE(dm->QS->isActive()) << "disconnecting closes the dictionary cache";
    }
}

TEST_F(DmRolvanaTest, DemoOperatorHoldsEveryRight)
{
    connectAs(testsupport::createOperator(kDb, "op_demo", "haslo",
                                          {"m_adm", "m_zmiana", "m_wydruk", "m_przeglad", "m_slowniki"}));
    EXPECT_EQ(Uprawnienia, 0x80 | 0x40 | 0x20 | 0x10 | 0x08);
}

// The rights are the server's: the owner holds them all because the rights
// function says so, and no name gives any.
TEST_F(DmRolvanaTest, OwnerGetsEveryRightFromTheServerAndNoNameGivesAny)
{
    connectAs(admin());
    EXPECT_EQ(NazwaUzytkownika, "dbo");
    EXPECT_EQ(Uprawnienia, 0xFF);
    dm->ADO->close();

    // The rights function is swapped for one that reports the name 'dbo' and no rights; the
    // original is put back right after connecting, before any expectation, so later tests find it
    // whatever the outcome here.
    testsupport::execAsAdmin(kDb, R"(
        alter function M_uprawnienia(varchar) rename to M_uprawnienia_org;
        create function M_uprawnienia(inout nazwa varchar(100) default null,
                                      out return_value integer)
          language plpgsql as $$ begin nazwa := 'dbo'; return_value := 0; end $$;)");
    connectAs(admin());
    testsupport::execAsAdmin(kDb, R"(
        drop function M_uprawnienia(varchar);
        alter function M_uprawnienia_org(varchar) rename to M_uprawnienia;)");
    EXPECT_EQ(NazwaUzytkownika, "dbo");
    EXPECT_EQ(Uprawnienia, 0);
}

TEST_F(DmRolvanaTest, FailingRightsFunctionGivesNoRightsAndKeepsTheUserName)
{
    NazwaUzytkownika = "poprzedni";
    testsupport::execAsAdmin(kDb, R"(
        alter function M_uprawnienia(varchar) rename to M_uprawnienia_org;
        create function M_uprawnienia(inout nazwa varchar(100) default null,
                                      out return_value integer)
          language plpgsql as $$ begin raise exception 'brak uprawnień'; end $$;)");
    // Set to a non-zero value first, so the 0 checked below shows that the failed read cleared the
    // rights rather than leaving them untouched.
    Uprawnienia = 0x10;
    connectAs(testsupport::createOperator(kDb, "op_fail", "haslo", {"m_adm"}));
    testsupport::execAsAdmin(kDb, R"(
        drop function M_uprawnienia(varchar);
        alter function M_uprawnienia_org(varchar) rename to M_uprawnienia;)");
    EXPECT_EQ(Uprawnienia, 0);
    EXPECT_EQ(NazwaUzytkownika, "poprzedni");
    // A failing rights function does not stop the dictionary cache from opening.
    EXPECT_TRUE(dm->QS->isActive());
}

TEST_F(DmRolvanaTest, FailedReadAfterTheOwnersLoginGivesNoRights)
{
    // This login leaves NazwaUzytkownika at 'dbo', which the next, failing, read must not take as
    // a reason to grant the owner's rights.
    connectAs(admin());
    ASSERT_EQ(NazwaUzytkownika, "dbo");
    dm->ADO->close();
    testsupport::execAsAdmin(kDb, R"(
        alter function M_uprawnienia(varchar) rename to M_uprawnienia_org;
        create function M_uprawnienia(inout nazwa varchar(100) default null,
                                      out return_value integer)
          language plpgsql as $$ begin raise exception 'brak uprawnień'; end $$;)");
    connectAs(testsupport::createOperator(kDb, "op_after_dbo", "haslo", {"m_przeglad"}));
    testsupport::execAsAdmin(kDb, R"(
        drop function M_uprawnienia(varchar);
        alter function M_uprawnienia_org(varchar) rename to M_uprawnienia;)");
    EXPECT_EQ(Uprawnienia, 0) << "the owner's name left from before grants nothing";
}

TEST_F(DmRolvanaTest, WithoutDatabaseNameNeitherRightsNorDictionaryAreRead)
{
    // With no database name the connection still opens, but neither the rights nor the dictionary
    // are read.
    NazwaBazy.clear();
    connectAs(admin());
    EXPECT_EQ(Uprawnienia, 0);
    EXPECT_TRUE(NazwaUzytkownika.isEmpty());
    EXPECT_FALSE(dm->QS->isActive());
}

TEST_F(DmRolvanaTest, CatalogWithoutTheProgramsTablesFailsTheConnection)
{
    // The server's default catalog lacks the program's tables, so opening fails with DbError and
    // leaves the connection closed; Uprawnienia is still the 0 from SetUp.
    ConnectionParams other = admin();
    other.database = "postgres";
    EXPECT_THROW(connectAs(other), platform::db::DbError);
    EXPECT_FALSE(dm->ADO->isOpen());
    EXPECT_EQ(Uprawnienia, 0);
}

TEST_F(DmRolvanaTest, OptionsAreComparedExactly)
{
    struct Case {
        const char *egb;
        const char *names;
        bool egbOn;
        bool namesOn;
    } cases[] = {
        {"1", "1", true, true},
        {"1 ", "0", false, false},
        {"0", " 1", false, false},
        {nullptr, nullptr, false, false},
    };
    connectAs(admin());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.egb ? c.egb : "(none)"));
        testsupport::execAsAdmin(kDb, "delete from M_PARAMETRY;");
        // The lower-case key with '1' is inserted beside the upper-case one; the second case
        // expects off, so the key name is matched with its case and the lower-case row does not
        // count.
        if (c.egb)
            testsupport::execAsAdmin(
                kDb, QString("insert into M_PARAMETRY values ('EDYCJA_DANYCH_Z_EGB', '%1'), "
                             "('NAZWY_WLASNE', '%2'), ('edycja_danych_z_egb', '1');")
                         .arg(c.egb, c.names));
        // Both flags are reset before each read, so a true left from the previous case cannot
        // pass.
        EdycjaDanychEGB = false;
        NazwyWlasne = false;
        readDatabaseOptions();
        EXPECT_EQ(EdycjaDanychEGB, c.egbOn);
        EXPECT_EQ(NazwyWlasne, c.namesOn);
        // The options query is closed again after reading.
        EXPECT_FALSE(dm->QPARAM->isActive());
    }
}

} // namespace
