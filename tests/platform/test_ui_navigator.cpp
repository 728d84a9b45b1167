// The data navigator over a real query: the chosen buttons, their hints, the
// question before a deletion, and a cancelled action.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDatabase.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;
using namespace platform::ui;

namespace {

// Fixture over a real table poz: prepareDatabase creates it, SetUp refills it with rows 1 to 3 and
// opens an updatable query in key order with a navigator on it, so each test starts at the first
// of three records.
class NavigatorTest : public testsupport::DatabaseSuite<NavigatorTest> {
public:
    static QString databaseName() { return "t_ui_navigator"; }
    static void prepareDatabase()
    {
        sql("create table poz (kod integer primary key, opis varchar(20));");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // The base SetUp may skip the test; nothing is then opened.
        if (IsSkipped())
            return;
        sql("truncate poz; insert into poz values (1, 'a'), (2, 'b'), (3, 'c');");
        connection.setParams(admin());
        connection.open();
        q = std::make_unique<Query>(&connection);
        q->setSql("select kod, opis from poz order by kod");
        // Naming the update table lets edits, posts and deletions reach poz, which storedRows then
        // counts.
        q->setUpdateTable("poz");
        q->open();
        nav = std::make_unique<DBNavigator>(q.get(), &window);
    }

    // Counts the rows in the table through a query of its own, apart from q's records, so a test
    // can tell what was stored from what q holds.
    int storedRows()
    {
        Query c(&connection);
        c.setSql("select count(*) as n from poz");
        c.open();
        return c.value("n").toInt();
    }

    // One flag per button in enum order; isVisibleTo is used because window is never shown, so
    // isVisible would be false for every button.
    std::vector<bool> shown()
    {
        std::vector<bool> result;
        for (int b = 0; b < DBNavigator::ButtonCount; ++b)
            result.push_back(nav->button(DBNavigator::Button(b))->isVisibleTo(&window));
        return result;
    }

    QWidget window;
    Connection connection;
    std::unique_ptr<Query> q;
    std::unique_ptr<DBNavigator> nav;
};

// The vectors are indexed by button: 0 First, 1 Prior, 2 Next, 5 Delete, 6 Edit, 7 Post, 8 Cancel,
// 9 Refresh.
TEST_F(NavigatorTest, showsTheChosenButtonsWithTheirHints)
{
    // At first the nine of the forms, without refresh.
    EXPECT_EQ(shown(), (std::vector<bool>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(nav->hint(DBNavigator::First), "PIERWSZA POZYCJA");
    EXPECT_EQ(nav->hint(DBNavigator::Post), "ZAPISZ ");
    EXPECT_EQ(nav->hint(DBNavigator::Cancel), "PORZUĆ MODYFIKACJĘ/NOWĄ POZYCJĘ");

    nav->setVisibleButtons({DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel});
    nav->setHint(DBNavigator::Delete, "USUŃ NIERUCHOMOŚĆ");
    EXPECT_EQ(shown(), (std::vector<bool>{0, 0, 0, 0, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(nav->button(DBNavigator::Delete)->toolTip(), "USUŃ NIERUCHOMOŚĆ");

    nav->setVisibleButtons({DBNavigator::Prior, DBNavigator::Next, DBNavigator::Edit,
                            DBNavigator::Refresh});
    nav->setMovingOnly(true); // read-only: of these, the moving ones
    // Of the four chosen, Edit (6) and Refresh (9) are hidden while moving-only is on.
    EXPECT_EQ(shown(), (std::vector<bool>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    nav->setMovingOnly(false); // and back
    EXPECT_EQ(shown(), (std::vector<bool>{0, 1, 1, 0, 0, 0, 1, 0, 0, 1}));
}

TEST_F(NavigatorTest, buttonsFollowThePositionAndStateOfTheQuery)
{
    const auto enabled = [&](DBNavigator::Button b) { return nav->button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(DBNavigator::First));
    EXPECT_TRUE(enabled(DBNavigator::Last));
    EXPECT_FALSE(enabled(DBNavigator::Post));

    // recNo counts from 1, so the last of three records is 3.
    nav->button(DBNavigator::Last)->click();
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_TRUE(enabled(DBNavigator::Prior));
    EXPECT_FALSE(enabled(DBNavigator::Next));

    nav->button(DBNavigator::Edit)->click();
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_FALSE(enabled(DBNavigator::Edit));
    EXPECT_TRUE(enabled(DBNavigator::Post));
    EXPECT_FALSE(enabled(DBNavigator::Refresh));
    q->field("opis").setValue("zmieniony");
    nav->button(DBNavigator::Post)->click();
    EXPECT_EQ(q->state(), DatasetState::Browse);

    // The row is added behind the query; only the reread shows it, and the position stays on the
    // edited third record.
    sql("insert into poz values (4, 'd')");
    nav->btnClick(DBNavigator::Refresh); // reread, at the same position
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->value("opis").toString(), "zmieniony");

    nav->setMovingOnly(true);
    EXPECT_FALSE(enabled(DBNavigator::Insert));
    // A closed query disables even the moving buttons.
    q->close();
    EXPECT_FALSE(enabled(DBNavigator::Next));
}

// Each answer queued in a ScriptedResponder answers one question, and shown() records what was
// asked; mrCancel keeps both the query's records and the stored rows.
TEST_F(NavigatorTest, deletionAsksFirstOnlyWhenTheQuestionIsOn)
{
    {
        ScriptedResponder answers({mrCancel});
        nav->button(DBNavigator::Delete)->click();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, "Usunąć rekord?");
        EXPECT_EQ(q->recordCount(), 3);
        EXPECT_EQ(storedRows(), 3);

        answers.push(mrOk);
        nav->button(DBNavigator::Delete)->click();
        EXPECT_EQ(q->recordCount(), 2);
        EXPECT_EQ(storedRows(), 2);
    }
    // An empty responder would record any question, so an empty shown() proves that with
    // confirmDelete off the deletion goes ahead without asking.
    ScriptedResponder answers;
    nav->setConfirmDelete(false);
    nav->button(DBNavigator::Delete)->click();
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(storedRows(), 1);
}

// BeforeAction throwing platform::Abort stops Insert before it runs and before OnClick; Next, not
// aborted, moves to record 2 and is the only button reported.
TEST_F(NavigatorTest, anActionAbortedBeforehandDoesNothing)
{
    std::vector<DBNavigator::Button> done;
    nav->BeforeAction = [](DBNavigator::Button b) {
        if (b == DBNavigator::Insert)
            throw platform::Abort();
    };
    nav->OnClick = [&](DBNavigator::Button b) { done.push_back(b); };
    nav->button(DBNavigator::Insert)->click();
    nav->button(DBNavigator::Next)->click();
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_EQ(done, (std::vector<DBNavigator::Button>{DBNavigator::Next}));
}

} // namespace
