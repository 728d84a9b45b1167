// The program after its server session was ended (an administrator's
// pg_terminate_backend, a restarted server): it connects again, and the
// windows the clerk opens from the menu then read their rows and edit them.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "app/fmSlownik.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using platform::db::Connection;
using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::ScriptedResponder;

namespace {

// Fixture on its own database named by databaseName; startTest sets every bit of Uprawnienia and
// turns dictionary editing on, and endTest sets both back to off so they do not carry into the
// next test.
class ReconnectTest : public testsupport::DemoRegisterSuite<ReconnectTest> {
public:
    static QString databaseName() { return QStringLiteral("t_app_reconnect"); }

protected:
    void startTest() override
    {
        Uprawnienia = 0xFF;
        EdycjaSlownikow = true;
    }
    void endTest() override
    {
        Uprawnienia = 0;
        EdycjaSlownikow = false;
    }

    // Opens the statement on the given connection and returns the first column of the first row;
    // callers use it only for single-value selects.
    QVariant scalar(Connection *on, const QString &statement)
    {
        Query q(on);
        q.setSql(statement);
        q.open();
        return q.valueAt(0, 0);
    }
    // Ends the program's session from an administrator's connection.
    void terminateProgramSession()
    {
        // The pid is read over dm->ADO, the program's own connection, so the session ended below
        // is the one the program works on; the 5000 argument makes the server wait up to 5000 ms
        // for that backend to end, and the assertion requires that it reports true.
        const int pid = scalar(dm->ADO, QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin;
        admin.setParams(this->admin());
        admin.open();
        ASSERT_TRUE(scalar(&admin, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)).toBool());
    }
    // Each count opens a new administrator connection, so it sees the committed rows rather than
    // anything held in the program's session.
    int count(const QString &statement)
    {
        Connection admin;
        admin.setParams(this->admin());
        admin.open();
        return scalar(&admin, statement).toInt();
    }

    // "Słowniki > Sposoby pozyskania" from the menu: the rows it shows, and a
    // new entry added with "Nowy" and saved.
    void acquisitionKindsFromMenu(TfmMenuG &menu, const QString &added, int &shown)
    {
        QAction *action = menu.Akcja(QStringLiteral("ActionSposobyPozyskania"));
        ASSERT_TRUE(action && action->isEnabled());
        bool opened = false;
        testsupport::whenModal<TfmSlownik>([&](TfmSlownik *f) {
            opened = true;
            // -1 marks a dataset that was not open when the window appeared; the test asserts
            // kinds > 0, so -1 can never pass as a match.
            shown = f->Q->isActive() ? f->Q->recordCount() : -1;
            f->btNowy->click();
            EXPECT_EQ(f->Q->state(), DatasetState::Insert);
            if (f->Q->state() == DatasetState::Insert) {
                // The model row of the new record is recNo() - 1, recNo being one-based here;
                // column 0 receives the description text.
                const QModelIndex cell = f->dsQ->index(f->Q->recNo() - 1, 0);
                EXPECT_TRUE(f->dsQ->setData(cell, added));
                f->btZapisz->click();
            }
            f->btKoniec->click();
        });
        // The handler above is registered before trigger because trigger does not return until the
        // modal window is closed by btKoniec.
        action->trigger();
        EXPECT_TRUE(opened);
    }
};

TEST_F(ReconnectTest, WindowOpenedAfterTheSessionWasEndedReadsItsRowsAndAddsOne)
{
    const int kinds = count(QStringLiteral("select count(*) from M_SLOWNIK where typ = 1"));
    ASSERT_GT(kinds, 0);
    TfmMenuG menu;
    menu.FormActivate();
    // ScriptedResponder collects every message box shown from here to the end of the test, and the
    // loop at the end fails the test for each one, so both rounds must pass without a single box.
    ScriptedResponder boxes;
    int shown = 0;

    // The session is ended before the window is opened, so the window's first reads go to a
    // session the server has already dropped.
    terminateProgramSession();
    acquisitionKindsFromMenu(menu, QStringLiteral("ZASIEDZENIE PO PRZERWIE"), shown);
    // shown matches the administrator's count only if the window read its rows again after the
    // program connected anew.
    EXPECT_EQ(shown, kinds);
    EXPECT_EQ(count(QStringLiteral("select count(*) from M_SLOWNIK where typ = 1 and opis = 'ZASIEDZENIE PO PRZERWIE'")), 1);
    EXPECT_TRUE(dm->QS->isActive()) << "the cached dictionary is read on the new session";

    // Once more: the next window too.
    terminateProgramSession();
    acquisitionKindsFromMenu(menu, QStringLiteral("KOMUNALIZACJA PO PRZERWIE"), shown);
    // kinds + 1 because the entry added in the first round was saved and is now among the rows.
    EXPECT_EQ(shown, kinds + 1);
    // The like pattern matches both added entries, so 2 proves each round saved exactly one row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from M_SLOWNIK where typ = 1 and opis like '%PO PRZERWIE'")), 2);
    for (const auto &box : boxes.shown())
        ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
}

} // namespace
