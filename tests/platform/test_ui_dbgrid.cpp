// The data grid over a real query, offscreen: marks apart from the current
// row, the quick search, sorting by a title click, the look and hints of
// cells.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;
using platform::ui::CellStyle;
using platform::ui::DBGrid;

namespace {

class GridTest : public testsupport::DatabaseSuite<GridTest> {
public:
    static QString databaseName() { return "t_ui_dbgrid"; }
    static void prepareDatabase()
    {
        sql(R"(
            create table dzialka (kod integer primary key, numer varchar(20), kz integer);
            insert into dzialka values
              (1, '12/3', null), (2, '12/45', 5), (3, '120/1', null), (4, '7/1', null),
              (5, 'Ab/1', null), (6, 'ab/2', 1);)");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        connection.setParams(admin());
        connection.open();
        query = std::make_unique<Query>(&connection);
        query->setSql("select kod, numer, kz from dzialka order by kod");
        model = std::make_unique<QueryModel>(query.get());
        grid = std::make_unique<DBGrid>(model.get());
        grid->resize(500, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        query->open();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = grid->visualRect(model->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    void clickTitle(int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }

    QString currentNumer() const { return query->value("numer").toString(); }

    Connection connection;
    std::unique_ptr<Query> query;
    std::unique_ptr<QueryModel> model;
    std::unique_ptr<DBGrid> grid;
};

// Moving marks nothing; Ctrl+click marks and unmarks one row, Shift a range
// from the row last reached without it, Ctrl+A every row; the marked rows
// come in the order in which they were marked.
TEST_F(GridTest, marksAreApartFromTheCurrentRow)
{
    grid->setMultiSelect(true);
    grid->setFocus();
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(grid.get(), k, m); };
    struct Case {
        const char *what;
        std::function<void()> steps;
        std::vector<int> marked;
        QString current;
    };
    const Case cases[] = {
        {"plain clicks and keys move only",
         [&] {
             clickRow(3);
             key(Qt::Key_Down);
             key(Qt::Key_Up);
             key(Qt::Key_Up);
         },
         {}, "120/1"},
        {"Ctrl+click marks in order and unmarks",
         [&] {
             clickRow(3, Qt::ControlModifier);
             clickRow(0, Qt::ControlModifier);
             clickRow(4, Qt::ControlModifier);
             clickRow(0, Qt::ControlModifier);
             clickRow(1, Qt::ControlModifier);
             clickRow(5); // a plain click keeps the marks
         },
         {3, 4, 1}, "ab/2"},
        {"Shift+click marks from the row last clicked, shrinking again",
         [&] {
             clickRow(1);
             clickRow(4, Qt::ShiftModifier);
             clickRow(2, Qt::ShiftModifier);
         },
         {1, 2}, "120/1"},
        {"Shift+arrows mark as they go",
         [&] {
             clickRow(1);
             key(Qt::Key_Down, Qt::ShiftModifier);
             key(Qt::Key_Down, Qt::ShiftModifier);
             key(Qt::Key_Down, Qt::ShiftModifier);
             key(Qt::Key_Up, Qt::ShiftModifier);
             key(Qt::Key_Down); // moving on keeps them
         },
         {1, 2, 3}, "Ab/1"},
        {"Ctrl+Space marks the current row",
         [&] {
             clickRow(2);
             key(Qt::Key_Space, Qt::ControlModifier);
             key(Qt::Key_Down);
         },
         {2}, "7/1"},
        {"Ctrl+A marks every row",
         [&] {
             clickRow(2, Qt::ControlModifier);
             key(Qt::Key_A, Qt::ControlModifier);
         },
         {2, 0, 1, 3, 4, 5}, "120/1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->clearMarks();
        query->first();
        c.steps();
        EXPECT_EQ(grid->markedRows(), c.marked);
        EXPECT_EQ(currentNumer(), c.current);
        EXPECT_EQ(grid->hasMarks(), !c.marked.empty());
        for (int row = 0; row < query->recordCount(); ++row)
            EXPECT_EQ(grid->isMarked(row), std::count(c.marked.begin(), c.marked.end(), row) == 1) << row;
    }
}

// The marks a caller reads stay what they were while it moves the dataset,
// follow their rows through sorting and filtering, and end when the rows are
// read again.
TEST_F(GridTest, markedKeysStayWhileTheDatasetMoves)
{
    grid->setMultiSelect(true);
    QSignalSpy changes(grid.get(), &DBGrid::marksChanged);
    clickRow(3, Qt::ControlModifier);
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 2);
    const std::vector<Bookmark> marked = grid->markedBookmarks();
    ASSERT_EQ(marked.size(), 2u);
    QVariantList visited;
    for (const Bookmark &b : marked) {
        query->gotoBookmark(b);
        visited << query->value("kod");
        query->last(); // a caller's own moves change nothing
    }
    EXPECT_EQ(visited, (QVariantList{4, 2}));
    EXPECT_EQ(grid->markedValues("kod"), (QVariantList{4, 2}));

    query->setSort("numer", Qt::DescendingOrder);
    EXPECT_EQ(grid->markedValues("kod"), (QVariantList{4, 2}));
    query->setFilter("kz = null");
    query->setFiltered(true); // hides row 2
    EXPECT_EQ(grid->markedValues("kod"), (QVariantList{4}));
    query->setFiltered(false);
    EXPECT_EQ(grid->markedValues("kod"), (QVariantList{4, 2}));
    EXPECT_EQ(grid->markedOrAllValues("kod"), (QVariantList{4, 2}));

    query->setSort("");
    query->requery();
    EXPECT_FALSE(grid->hasMarks());
    EXPECT_TRUE(grid->markedRows().empty());
    EXPECT_EQ(grid->markedOrAllValues("kod"), (QVariantList{1, 2, 3, 4, 5, 6}));
}

// Marked rows are drawn selected; the current row, unmarked, is not, and a
// grid without multi-selection draws its current row selected.
TEST_F(GridTest, markedRowsAreDrawnSelected)
{
    const auto background = [&](int row) {
        // Column kz is empty in rows 0, 2, 3 and 4.
        const QImage image = grid->viewport()->grab().toImage();
        return image.pixelColor(grid->visualRect(model->index(row, 2)).center());
    };
    const QColor highlight = grid->palette().color(QPalette::Inactive, QPalette::Highlight);
    const QColor highlightActive = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const auto selected = [&](int row) {
        const QColor c = background(row);
        return c == highlight || c == highlightActive;
    };
    query->setRecNo(3);
    EXPECT_TRUE(selected(2)); // single selection: the current row
    grid->setMultiSelect(true);
    clickRow(0, Qt::ControlModifier);
    clickRow(3);
    EXPECT_TRUE(selected(0));
    EXPECT_FALSE(selected(3)) << "the current row is not marked";
    EXPECT_FALSE(selected(2));
}

TEST_F(GridTest, quickSearchLocatesByTheTypedStartIgnoringCase)
{
    const auto digitOrSlash = [](QChar c) { return c.isDigit() || c == u'/'; };
    struct Case {
        std::function<bool(QChar)> accepts;
        QString keys;
        QString numer;  // current record after the keys
        QString search; // search text after the keys
    };
    const Case cases[] = {
        {digitOrSlash, "1", "12/3", "1"},
        {digitOrSlash, "12/4", "12/45", "12/4"},
        {digitOrSlash, "120", "120/1", "120"},
        {digitOrSlash, "7", "7/1", "7"},
        {digitOrSlash, "7x", "7/1", ""},    // a letter empties the text, the row stays
        {digitOrSlash, "7x1", "12/3", "1"}, // and the next digit starts anew
        {digitOrSlash, "99", "12/3", "99"}, // nothing found: the row stays
        {{}, "AB/2", "ab/2", "AB/2"},       // every character, letter case ignored
    };
    for (const Case &c : cases) {
        grid->setQuickSearch("numer", c.accepts);
        query->first();
        QTest::keyClicks(grid.get(), c.keys);
        EXPECT_EQ(currentNumer(), c.numer) << qPrintable(c.keys);
        EXPECT_EQ(grid->searchText(), c.search) << qPrintable(c.keys);
        EXPECT_EQ(grid->currentIndex().row(), query->recNo() - 1) << qPrintable(c.keys);
    }

    // The text is reported as it changes, and Esc ends the search.
    grid->clearSearch();
    QSignalSpy reported(grid.get(), &DBGrid::searchTextChanged);
    QTest::keyClicks(grid.get(), "ab");
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported[1][0].toString(), "ab");
    EXPECT_EQ(reported[2][0].toString(), "");
    EXPECT_EQ(currentNumer(), "Ab/1");
}

TEST_F(GridTest, withoutQuickSearchTypingDoesNotMoveToASearchedRow)
{
    QTest::keyClicks(grid.get(), "7");
    EXPECT_EQ(grid->searchText(), "");
    EXPECT_EQ(currentNumer(), "12/3");
}

TEST_F(GridTest, aTitleClickAsksForSortAscendingThenDescending)
{
    std::vector<std::pair<QString, Qt::SortOrder>> asked;
    grid->SortRequested = [&](const QString &field, Qt::SortOrder order) {
        asked.emplace_back(field, order);
    };
    grid->setSortField(1, "kod"); // a column may sort by another field
    QSignalSpy titles(grid.get(), &DBGrid::titleClicked);

    clickTitle(1);
    clickTitle(1);
    clickTitle(1);
    clickTitle(0); // no sort field: only the click is reported
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(QString("kod"), Qt::AscendingOrder));
    EXPECT_EQ(asked[1], std::make_pair(QString("kod"), Qt::DescendingOrder));
    EXPECT_EQ(asked[2], std::make_pair(QString("kod"), Qt::AscendingOrder));
    EXPECT_EQ(titles.size(), 4);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid->sortColumn(), 1);

    grid->setColumnsSortable(); // now every column by its own field
    clickTitle(2);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3], std::make_pair(QString("kz"), Qt::AscendingOrder));

    // Without a hook the grid sorts its dataset on the client.
    grid->SortRequested = nullptr;
    clickTitle(2);
    EXPECT_EQ(query->sortField(), "kz");
    EXPECT_EQ(query->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(query->recordCount(), 6);
    query->first();
    EXPECT_FALSE(query->field("kz").isNull()) << "descending puts nulls last";
}

TEST_F(GridTest, cellsAreStripedAndDrawnWithTheLookTheFormChose)
{
    const int kz = query->fieldIndex("kz");
    grid->DrawColumnCell = [&](int row, int column, CellStyle &look) {
        if (!query->valueAt(row, kz).isNull()) {
            look.color = Qt::red;
            look.background = Qt::yellow;
        }
        look.bold = column == 1;
    };
    grid->CellHint = [&](int row, int column) {
        return column == 1 ? "Działka " + query->valueAt(row, 1).toString() : QString();
    };
    grid->viewport()->repaint();
    const QImage shown = grid->viewport()->grab().toImage();
    const auto background = [&](int row) {
        return shown.pixelColor(grid->visualRect(model->index(row, 0)).topLeft() + QPoint(2, 2));
    };
    // Row 0 is current (selected); the 3rd record is plain, the 4th striped,
    // the 2nd a closed one on the form's colour.
    EXPECT_EQ(background(2), grid->palette().color(QPalette::Base));
    EXPECT_EQ(background(3), DBGrid::stripeColor());
    EXPECT_EQ(background(1), QColor(Qt::yellow));

    const QPoint cell = grid->visualRect(model->index(2, 1)).center();
    QHelpEvent help(QEvent::ToolTip, cell, grid->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Działka 120/1");
    QToolTip::hideText();
}

// The grid draws its texts and titles from pictures and laid-out texts it
// keeps; what shows must be what the view draws in its own way, numbers to
// the right, a text too wide cut short with an ellipsis, the current row
// selected, and the same after the list is reopened.
// A column too narrow for its values grows to show them whole, a title is
// never cut, and the room left goes back to a column the form made wide.
TEST_F(GridTest, columnsFollowTheirContentOrTheSpace)
{
    Query names(&connection);
    names.setSql("select kod, 'Kowalczyk Stanisław ' || numer as nazwa, 'ul. Polna' as adres_osoby_do_korespondencji "
                 "from dzialka order by kod");
    QueryModel namesModel(&names);
    DBGrid list(&namesModel);
    names.open();
    list.setColumnWidth(1, 40);
    list.setColumnWidth(2, 420);
    list.resize(900, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    names.requery(); // read again: the widths follow the rows
    QTest::qWait(20);
    QHeaderView *header = list.horizontalHeader();
    const QFontMetrics metrics(list.font());
    EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("Kowalczyk Stanisław 12/45")));
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "title " << c;
        total += header->sectionSize(c);
    }
    EXPECT_EQ(header->sectionSize(2), 420) << "the room left goes back to the wide column";
    EXPECT_LE(total, list.viewport()->width());
    // Narrow, the wide column gives its room up first; nothing is cut.
    list.resize(420, 300);
    QTest::qWait(20);
    EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("Kowalczyk Stanisław 12/45")));
    EXPECT_LT(header->sectionSize(2), 420);
    EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2));
}

// A row the form draws bold (a document of the register among plain ones)
// is measured bold: its date is not cut where a plain one would fit.
TEST_F(GridTest, boldRowsAreMeasuredAsTheyAreDrawn)
{
    Query dates(&connection);
    dates.setSql("select kod, '2024-01-15 12:30:45' as d, numer from dzialka order by kod");
    QueryModel datesModel(&dates);
    DBGrid list(&datesModel);
    dates.open();
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::qWait(20);
    const QString date = QStringLiteral("2024-01-15 12:30:45");
    const int plainRoom = list.horizontalHeader()->sectionSize(1) - QFontMetrics(list.font()).horizontalAdvance(date);

    list.DrawColumnCell = [](int row, int, CellStyle &look) { look.bold = row == 0; };
    dates.requery();
    QTest::qWait(20);
    QFont bold = list.font();
    bold.setBold(true);
    EXPECT_GE(list.horizontalHeader()->sectionSize(1) - QFontMetrics(bold).horizontalAdvance(date), plainRoom);
}

// Long names and addresses in a window too narrow for them: they give up
// room, so that every column shows on the screen whole - the stretched last
// one, a number, included - instead of lying beyond the scroll bar; short
// values and titles are never cut. A window wide enough cuts nothing.
TEST_F(GridTest, aListTooWideForItsWindowNarrowsItsLongTexts)
{
    Query holders(&connection);
    holders.setSql("select kod, repeat('Kowalczyk Stanisław ', 3) || numer as nazwa, "
                   "repeat('ul. Polna 12 ', 5) as adres, 1234567.89::numeric(12,2) as czynsz_dzierzawny "
                   "from dzialka order by kod");
    QueryModel holdersModel(&holders);
    DBGrid list(&holdersModel);
    holders.open();
    list.horizontalHeader()->setStretchLastSection(true);
    list.setColumnWidth(1, 260);
    list.setColumnWidth(2, 260);
    list.resize(660, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::qWait(20);
    QHeaderView *header = list.horizontalHeader();
    const QFontMetrics metrics(list.font());
    const auto shown = [&](int column) { return holdersModel.index(0, column).data().toString(); };
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "title " << c;
        total += header->sectionSize(c);
    }
    EXPECT_LE(total, list.viewport()->width());
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    for (int c : {0, 3})
        EXPECT_GT(header->sectionSize(c), metrics.horizontalAdvance(shown(c))) << "value " << c;
    EXPECT_LT(header->sectionSize(1), metrics.horizontalAdvance(shown(1)));

    list.resize(1300, 300);
    QTest::qWait(20);
    for (int c = 0; c < header->count(); ++c)
        EXPECT_GT(header->sectionSize(c), metrics.horizontalAdvance(shown(c))) << "wide, value " << c;
}

// A holder's name beside a column with no value in any row (a lease rent no
// holder pays): the empty column is as wide as its title and never cut; in
// a window a little too narrow the name gives up room, and in one narrower
// than the titles the grid scrolls instead of cutting one.
TEST_F(GridTest, anEmptyColumnKeepsItsTitleWhole)
{
    Query holders(&connection);
    holders.setSql("select kod, 'Kowalczyk-Wiśniewska Stanisława Maria ' || numer as nazwa, "
                   "null::numeric(12,2) as \"Czynsz dzierżawny roczny\", numer from dzialka order by kod");
    QueryModel holdersModel(&holders);
    DBGrid list(&holdersModel);
    holders.open();
    for (int c = 0; c < 4; ++c)
        list.setColumnWidth(c, 10); // no room of the form's to give back
    list.resize(1300, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QCoreApplication::processEvents();
    QHeaderView *header = list.horizontalHeader();
    const auto total = [&] {
        int sum = 0;
        for (int c = 0; c < header->count(); ++c)
            sum += header->sectionSize(c);
        return sum;
    };
    const int name = header->sectionSize(1);
    const int empty = header->sectionSize(2);
    ASSERT_GT(name, QFontMetrics(list.font()).horizontalAdvance(holdersModel.index(0, 1).data().toString()));
    EXPECT_EQ(empty, header->sectionSizeHint(2));

    // Room for everything but a quarter of the empty column's title.
    list.resize(list.width() - (list.viewport()->width() - total()) - empty / 4, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(2), empty) << "the title is not cut";
    EXPECT_LT(header->sectionSize(1), name);
    EXPECT_LE(total(), list.viewport()->width());

    list.resize(250, 300);
    QCoreApplication::processEvents();
    for (int c = 0; c < header->count(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "title " << c;
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
}

// A history list of many columns, still empty, in a dialog made narrower
// than its titles: the dialog grows until every title shows, with no scroll
// bar, and never shrinks when it is wide enough.
TEST_F(GridTest, aWindowGrowsForTitlesWiderThanIt)
{
    Query history(&connection);
    history.setSql("select kod from dzialka where false");
    QueryModel historyModel(&history);
    std::vector<QueryModel::Column> columns;
    for (const char *title : {"Okres dzier.", "Pow.[m2]", "Wyliczana", "Czynsz", "Data modyfikacji", "Modyfikował",
                              "Rodzaj operacji"})
        columns.push_back({"kod", title});
    historyModel.setColumns(columns);
    QWidget window;
    auto *list = new DBGrid(&historyModel, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    history.open();
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::ui::roomForTitles(list);
    QTest::qWait(20);
    QHeaderView *header = list->horizontalHeader();
    int titles = 0;
    for (int c = 0; c < header->count(); ++c)
        titles += header->sectionSizeHint(c);
    ASSERT_LT(titles + 100, window.screen()->availableGeometry().width()) << "the screen has room for them";
    EXPECT_GT(window.width(), 400);
    EXPECT_GE(list->viewport()->width(), titles);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

    const int wide = window.width() + 50;
    window.resize(wide, 300);
    platform::ui::roomForTitles(list);
    QTest::qWait(20);
    EXPECT_EQ(window.width(), wide);
}

TEST_F(GridTest, cellsAndTitlesLookAsTheViewDrawsThem)
{
    QTableView plain;
    plain.setModel(model.get());
    platform::ui::fitColumnsAlways(&plain); // widths as the grid's
    plain.setWordWrap(false);
    plain.horizontalHeader()->setHighlightSections(false);
    plain.setPalette(grid->palette());
    plain.setAlternatingRowColors(true);
    plain.verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    plain.resize(grid->size());
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const auto sameRow = [&] {
        plain.selectionModel()->setCurrentIndex(grid->currentIndex(),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto narrow = [&] {
        for (QTableView *view : {static_cast<QTableView *>(grid.get()), &plain})
            view->setColumnWidth(1, 38); // "120/1" and "12/45" no longer fit
    };
    sameRow();
    narrow();
    // Each view is drawn in the active window with the focus.
    const auto drawn = [](QTableView *view) {
        view->activateWindow();
        view->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view));
        std::vector<QImage> parts;
        for (QWidget *part : {view->viewport(), view->horizontalHeader()->viewport(), view->verticalHeader()->viewport()}) {
            part->repaint();
            parts.push_back(part->grab().toImage());
        }
        return parts;
    };
    const auto same = [&](const char *when) {
        const std::vector<QImage> ours = drawn(grid.get());
        const std::vector<QImage> theirs = drawn(&plain);
        EXPECT_TRUE(ours[0] == theirs[0]) << when << ": cells";
        EXPECT_TRUE(ours[1] == theirs[1]) << when << ": titles";
        EXPECT_TRUE(ours[2] == theirs[2]) << when << ": row numbers";
    };
    same("first drawn");
    same("drawn again from what the grid keeps");
    query->close();
    query->open();
    sameRow();
    narrow();
    same("after the list was reopened");
}

} // namespace

