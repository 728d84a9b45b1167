#pragma once
// Column widths that follow their content or the space: every column of a
// grid is as wide as its title and its widest value (up to a cap, so that one
// long remark does not push the rest off the screen); room left over goes
// back to the columns a form made wider than that. A column the clerk drags
// to a width of his own keeps it.

#include <functional>

class QLineEdit;
class QTableView;

namespace platform::ui {

// Whether a column's title is drawn bold (it then needs more room).
using BoldTitle = std::function<bool(int column)>;

// Fits the view's columns whenever it is shown or resized and whenever its
// rows are read again or change.
void fitColumnsAlways(QTableView *view, BoldTitle boldTitle = {});

// Fits the columns once, now.
void fitColumns(QTableView *view, const BoldTitle &boldTitle = {});

// A masked edit at least as wide as its whole mask ("____-__-__"), so that
// no typed character is hidden.
void widenToMask(QLineEdit *edit);

} // namespace platform::ui
