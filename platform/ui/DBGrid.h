#pragma once
// The data grid over a QueryModel: striped rows, a look per cell (colour,
// background, bold) and a hint per cell chosen by the form, bold titles,
// rows marked apart from the current row, sorting by a click on a column
// title, and a quick search that captures typed keys and finds the first row
// whose field starts with them.

#include "platform/ui/RowMarks.h"

#include <QColor>
#include <QSet>
#include <QTableView>
#include <QVariantList>
#include <functional>
#include <map>
#include <vector>

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {

// How one cell is drawn; invalid colours keep the grid's own.
struct CellStyle {
    QColor color;       // text colour (a selected cell keeps the selection's)
    QColor background;  // background of a cell that is not selected
    bool bold = false;
    bool italic = false;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    DBGrid(platform::db::QueryModel *model, QWidget *parent = nullptr);

    // Shows the model and ties the grid's current row to the query's current
    // record both ways.
    void setQueryModel(platform::db::QueryModel *model);
    platform::db::QueryModel *queryModel() const { return model_; }
    platform::db::Query *query() const;

    // Every second record (the 2nd, 4th, ...) on the stripe colour.
    void setStriped(bool striped);
    bool isStriped() const { return alternatingRowColors(); }
    static QColor stripeColor();

    // Says how a cell of a row (0-based, as in the model) is drawn; the cell
    // is then drawn in the grid's default way with that look.
    std::function<void(int row, int column, CellStyle &style)> DrawColumnCell;
    CellStyle cellStyle(int row, int column) const;
    // The hint of a cell; an empty text shows none.
    std::function<QString(int row, int column)> CellHint;
    QString cellHint(int row, int column) const;

    void setTitleBold(int column, bool bold = true);
    bool isTitleBold(int column) const { return boldTitles_.contains(column); }

    // A read-only grid never opens a cell editor.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Marking rows, apart from the current row. Moving with the keys or a
    // plain click moves the current row and marks nothing; Ctrl+click and
    // Ctrl+Space mark or unmark one row; Shift+click and Shift with the
    // arrow and page keys mark the rows from the row last reached without
    // Shift; Ctrl+A marks every row shown. Marked rows are drawn selected,
    // the current row by a frame. Marks stay while the dataset moves, sorts
    // or filters, and end when it is read again. Without multi-selection the
    // current row is drawn selected and nothing is ever marked.
    void setMultiSelect(bool multiSelect);
    bool isMultiSelect() const { return multiSelect_; }

    // The marked rows shown, in the order in which they were marked: as
    // bookmarks, which stay valid while the caller moves the dataset, and as
    // rows (0-based, in the order shown). Reading them moves nothing.
    std::vector<platform::db::Bookmark> markedBookmarks() const;
    std::vector<int> markedRows() const;
    bool hasMarks() const;
    bool isMarked(int row) const;
    // A field's values of the marked rows, in the same order; of every row
    // shown, in its order, when none is marked.
    QVariantList markedValues(const QString &field) const;
    QVariantList markedOrAllValues(const QString &field) const;
    // A field's value in the row the grid highlights (its current row, which
    // is the dataset's); null when no row is shown.
    QVariant highlightedValue(const QString &field) const;

    // Marks a form sets itself (its "mark all" box, the rows it chooses).
    void clearMarks();
    void markAll();
    void markRows(const std::vector<int> &rows);
    // Marks the rows whose field holds one of the values.
    void markValues(const QString &field, const QVariantList &values);

    // Sorting by a click on a title: the first click on a column sorts
    // ascending, the next descending, and so on. Only columns given a sort
    // field sort; the field may differ from the column's own.
    void setSortField(int column, const QString &field);
    // Every column sorts by its own field.
    void setColumnsSortable();
    // Asked to sort the dataset; without it the grid's dataset is sorted on
    // the client (Query::setSort).
    std::function<void(const QString &field, Qt::SortOrder order)> SortRequested;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Quick search on a field: a typed key that `accepts` lets through is
    // appended to the search text and the first row whose field starts with
    // the text (letter case ignored) becomes current; any other typed key
    // empties the search text. An empty field switches the search off; no
    // `accepts` lets every printable character through.
    void setQuickSearch(const QString &field, std::function<bool(QChar)> accepts = {});
    QString quickSearchField() const { return searchField_; }
    QString searchText() const { return searchText_; }
    void clearSearch();

signals:
    void titleClicked(int column);
    void searchTextChanged(const QString &text);
    void marksChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void onTitleClicked(int column);
    void followDataset();
    void showMarks();
    bool markingKey(QKeyEvent *event);
    bool moveCurrent(const QModelIndex &target);
    void movedTo(int before, int row, bool shift);
    void markTo(int row);
    bool setMarked(int row, bool marked);
    QVariantList valuesOf(const std::vector<int> &rows, const QString &field) const;
    void sortDataset(const QString &field, Qt::SortOrder order);
    void showSortIndicator();

    platform::db::QueryModel *model_ = nullptr;
    bool readOnly_ = true;
    bool multiSelect_ = false;
    QSet<int> boldTitles_;
    RowMarks marks_;
    int anchor_ = -1;   // where marking with Shift starts
    int rangeEnd_ = -1; // where it reached
    std::map<int, QString> sortFields_;
    bool allColumnsSortable_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString searchField_;
    std::function<bool(QChar)> searchAccepts_;
    QString searchText_;
};

} // namespace platform::ui
