#pragma once
// Column widths that follow their content or the space: every column of a
// grid is as wide as its title and its widest value (up to a cap, so that one
// long remark does not push the rest off the screen); room left over goes
// back to the columns a form made wider than that. When the columns are too
// wide for the space, the long texts give up room first (cut with an
// ellipsis), so that the columns after them stay on the screen. A column the
// clerk drags to a width of his own keeps it.

#include <functional>

class QCoreApplication;
class QFileDialog;
class QLineEdit;
class QTableView;

namespace platform::ui {

// Whether a column's title is drawn bold (it then needs more room).
using BoldTitle = std::function<bool(int column)>;
// Whether a cell is drawn bold (a bold date needs more room than a plain one).
using BoldCell = std::function<bool(int row, int column)>;

// Fits the view's columns whenever it is shown or resized and whenever its
// rows are read again or change.
void fitColumnsAlways(QTableView *view, BoldTitle boldTitle = {}, BoldCell boldCell = {});

// Fits the columns once, now.
void fitColumns(QTableView *view, const BoldTitle &boldTitle = {});

// A grid whose titles alone are wider than its window (a list of many
// columns, empty or not): the window grows by what they lack, as far as the
// screen allows, so that no title lies beyond a scroll bar.
void roomForTitles(QTableView *view);

// Qt's own file dialog in its detailed view: the size, kind and date columns
// as wide as their values (a Polish date and time is longer than the one the
// dialog sizes for), the name column taking the room left.
void fitFileDialog(QFileDialog *dialog);
// So is every file dialog of the application when it is shown (called by the
// application object when it is made).
void fitFileDialogs(QCoreApplication &app);

// A masked edit at least as wide as its whole mask ("____-__-__"), so that
// no typed character is hidden.
void widenToMask(QLineEdit *edit);

} // namespace platform::ui
