#pragma once
// Marks rows of a list grid as a clerk does: real clicks with Ctrl or Shift
// on a row brought into view, and Ctrl+A typed into the grid.

#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QTest>
#include <initializer_list>

namespace testsupport {

inline void clickGridRow(platform::ui::DBGrid *grid, int row, Qt::KeyboardModifiers keys = {})
{
    const QHeaderView *titles = grid->horizontalHeader();
    int column = 0;
    while (column < titles->count() && (titles->isSectionHidden(column) || titles->sectionSize(column) <= 0))
        ++column;
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(cell).center());
}

// A double click on a row, as the system delivers it: a click, then the
// second press as a double click.
inline void doubleClickGridRow(platform::ui::DBGrid *grid, int row)
{
    clickGridRow(grid, row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

// Ctrl+click on each row, in order.
inline void markGridRows(platform::ui::DBGrid *grid, std::initializer_list<int> rows)
{
    for (int row : rows)
        clickGridRow(grid, row, Qt::ControlModifier);
}

// A click on a column title.
inline void clickGridTitle(platform::ui::DBGrid *grid, int column)
{
    QHeaderView *titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, 5));
}

inline void markAllGridRows(platform::ui::DBGrid *grid)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
}

} // namespace testsupport
