/*
 * Shows a query's rows in a table whose look, marks, sorting and quick search the owning form
 * steers through handlers and setters. The constructor installs a header that reuses cached title
 * pictures and a delegate that draws each cell with the form's style; setQueryModel ties the grid
 * to its model and must come before marking, sorting or searching can act, since query() is null
 * until then. Marks are the grid's own set, kept by the query's bookmarks rather than the view's
 * selection: key and mouse presses go through markingKey or mousePressEvent to movedTo and markTo,
 * and each model reset runs followDataset. A title click picks a field, flips the order and sorts
 * through SortRequested or the query itself, while printable keys build the text that locates a
 * row in the search field.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/CellText.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/PaletteKey.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace platform::ui {

namespace {

// Draws each cell with the look the grid's form chose for it. In a grid that
// marks rows, the marked rows are drawn selected and the current row gets a
// frame around the whole row instead of the focus frame of one cell.
class CellDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so Qt deletes the delegate with it and grid_ stays valid for the
    // delegate's whole life.
    explicit CellDelegate(DBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The look is built by the overridden initStyleOption below and drawn by CellText; the
        // base class's paint is not used.
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        text_.drawItem(painter, look, grid_);
        // Only marking grids get the row frame, because only there is the focus frame of the
        // single cell removed.
        if (grid_->isMultiSelect() && index.row() == grid_->currentIndex().row())
            drawRowFrame(painter, look, index.column());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (grid_->isMultiSelect()) {
            // In a marking grid the view selects nothing (NoSelection), so the selected state here
            // comes only from the marks.
            option->state &= ~QStyle::State_HasFocus;
            if (grid_->isMarked(index.row()))
                option->state |= QStyle::State_Selected;
            else
                option->state &= ~QStyle::State_Selected;
        }
        // Without a DrawColumnCell handler the cell keeps the view's default font and colours.
        if (!grid_->DrawColumnCell)
            return;
        const CellStyle look = grid_->cellStyle(index.row(), index.column());
        if (look.bold)
            option->font.setBold(true);
        if (look.italic)
            option->font.setItalic(true);
        // The metrics are refreshed so that width and eliding are measured with the bold or italic
        // font actually drawn.
        if (look.bold || look.italic)
            option->fontMetrics = QFontMetrics(option->font);
        if (look.color.isValid())
            option->palette.setColor(QPalette::Text, look.color);
        // A highlighted row keeps its highlight, because the form's background would otherwise
        // hide it.
        if (look.background.isValid() && !(option->state & QStyle::State_Selected))
            option->backgroundBrush = look.background;
    }

private:
    // The cell's part of the frame: its top and bottom edges, and the outer
    // edge in the row's first and last columns shown.
    void drawRowFrame(QPainter *painter, const QStyleOptionViewItem &look, int column) const
    {
        // The loop walks visual order but keeps logical indexes, skipping hidden and zero-width
        // columns; with visual order 2,0,1 and column 1 hidden, first is 2 and last is 0.
        const QHeaderView *titles = grid_->horizontalHeader();
        int first = -1, last = -1;
        for (int v = 0; v < titles->count(); ++v) {
            const int c = titles->logicalIndex(v);
            if (titles->isSectionHidden(c) || titles->sectionSize(c) <= 0)
                continue;
            if (first < 0)
                first = c;
            last = c;
        }
        // Each line is drawn one pixel in from the right and bottom edges of the cell's rectangle.
        const QRect r = look.rect.adjusted(0, 0, -1, -1);
        // The frame uses the text colour of the row's own background, highlighted text on a marked
        // row, and is dotted while the grid lacks focus.
        const QPalette::ColorGroup group = grid_->hasFocus() ? QPalette::Active : QPalette::Inactive;
        const QColor colour = look.palette.color(group, look.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                             : QPalette::Text);
        // The pen change is undone so that it does not reach the next cell painted with the same
        // painter.
        painter->save();
        painter->setPen(QPen(colour, 1, grid_->hasFocus() ? Qt::SolidLine : Qt::DotLine));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (column == first)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (column == last)
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

    DBGrid *grid_;
    mutable CellText text_;
};

// What a title's picture depends on.
struct TitleLook {
    QString text;
    QSize size;
    // The style option's enums are kept as plain ints so the defaulted operator== can compare
    // them.
    int state, position, selectedPosition, sortIndicator, alignment, orientation, elide;
    bool bold, dragTarget;
    // The font and palette are kept as string keys, so two equal looks compare equal across
    // objects.
    QString font, palette;
    // The style's address is part of the key: a different style yields new pictures.
    quintptr style;
    // Pictures are kept per device pixel ratio, so a grid moved to another screen draws afresh.
    qreal ratio;
    bool operator==(const TitleLook &) const = default;
};

// Only some fields are hashed, but every one of them is also in operator==, so equal keys hash
// equally; keys that differ only elsewhere share a bucket and are told apart by ==.
size_t qHash(const TitleLook &t, size_t seed = 0)
{
    return qHashMulti(seed, t.text, t.size.width(), t.size.height(), t.state, t.position, t.sortIndicator, t.bold);
}

// Column titles, some of them bold, and row numbers. A grid's titles are
// drawn again each time its list is reopened although they rarely change:
// each is drawn once into a picture kept by everything its look depends on,
// for every grid, so that a window opened again draws no title anew.
class TitleHeader : public QHeaderView {
public:
    TitleHeader(Qt::Orientation orientation, DBGrid *grid) : QHeaderView(orientation, grid), grid_(grid) {}

    // The width a section needs to show its whole title.
    int titleWidth(int logicalIndex) const { return sectionSizeFromContents(logicalIndex).width(); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // An empty rectangle has nothing to draw and would give a null pixmap.
        if (!rect.isValid())
            return;
        QStyleOptionHeaderV2 look;
        initStyleOption(&look);
        initStyleOptionForIndex(&look, logicalIndex);
        // Row numbers are bold only when the painter's font already is; form-chosen bold applies
        // to column titles only.
        const bool bold = painter->font().bold()
                          || (orientation() == Qt::Horizontal && grid_->isTitleBold(logicalIndex));
        const qreal ratio = painter->device()->devicePixelRatioF();
        QFont font = painter->font();
        font.setBold(bold);
        const TitleLook key{look.text,
                            rect.size(),
                            int(look.state),
                            int(look.position),
                            int(look.selectedPosition),
                            int(look.sortIndicator),
                            int(look.textAlignment),
                            int(orientation()),
                            int(look.textElideMode),
                            bold,
                            bool(look.isSectionDragTarget),
                            font.key(),
                            paletteKey(look.palette),
                            quintptr(style()),
                            ratio};
        QHash<TitleLook, QPixmap> &pictures = titlePictures();
        auto found = pictures.constFind(key);
        if (found == pictures.cend()) {
            // When the cache is full it is dropped whole rather than one entry at a time, which
            // keeps it at most 512 pictures.
            if (pictures.size() >= 512)
                pictures.clear();
            // The pixmap is sized in device pixels, so a 100×24 title at ratio 2 gets 200×48
            // pixels, yet is drawn at its logical 100×24.
            QPixmap picture(rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            // Parts the style leaves unpainted stay see-through.
            picture.fill(Qt::transparent);
            QPainter onPicture(&picture);
            onPicture.setFont(font);
            // The title is painted at the origin of the picture, which is then placed at
            // rect.topLeft below.
            QHeaderView::paintSection(&onPicture, QRect(QPoint(0, 0), rect.size()), logicalIndex);
            // Painting ends before the pixmap is copied into the hash.
            onPicture.end();
            found = pictures.insert(key, picture);
        }
        painter->drawPixmap(rect.topLeft(), *found);
    }

private:
    // The pictures of every grid's titles (the font and style are in their
    // keys), let go with the application, before its pixmaps.
    static QHash<TitleLook, QPixmap> &titlePictures()
    {
        // The hash is allocated once and never deleted; the post routine empties it when the
        // application object goes away, so its pixmaps are released while the GUI still exists
        // rather than by a static destructor.
        static QHash<TitleLook, QPixmap> *pictures = [] {
            qAddPostRoutine([] { titlePictures().clear(); });
            return new QHash<TitleLook, QPixmap>;
        }();
        return *pictures;
    }

    DBGrid *grid_;
};

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TitleHeader(Qt::Horizontal, this));
    // Row numbers as the view's own header shows them.
    auto *numbers = new TitleHeader(Qt::Vertical, this);
    numbers->setSectionsClickable(true);
    numbers->setHighlightSections(true);
    setVerticalHeader(numbers);
    // Titles take clicks for sorting; the indicator stays hidden until showSortIndicator finds a
    // sort column.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    // Rows are the font's height plus six pixels, so a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Rows are a line high: a long text is cut short with an ellipsis where
    // it no longer fits, not at the last whole word.
    setWordWrap(false);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are not editable until setReadOnly(false).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStriped(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
}

// Builds the grid as the other constructor does, then binds it to the model.
DBGrid::DBGrid(platform::db::QueryModel *model, QWidget *parent) : DBGrid(parent)
{
    setQueryModel(model);
}

void DBGrid::setQueryModel(platform::db::QueryModel *model)
{
    model_ = model;
    model->bindView(this);
    // Marks are the grid's own: the view's selection shows only the current
    // row of a grid that does not mark.
    setSelectionMode(multiSelect_ ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    // A reset forgets the Shift anchor and lets the marks follow the new dataset; the second
    // connection puts back the grid's own sort indicator.
    connect(model, &QAbstractItemModel::modelReset, this, &DBGrid::followDataset);
    connect(model, &QAbstractItemModel::modelReset, this, &DBGrid::showSortIndicator);
    // The frame of the current row spans the row: both rows are drawn again.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Single-selection grids repaint through the view; only marking grids need
                // whole-row updates, since each cell draws just its part of the frame.
                if (!multiSelect_)
                    return;
                for (const QModelIndex &i : {current, previous})
                    if (i.isValid())
                        viewport()->update(0, rowViewportPosition(i.row()), viewport()->width(), rowHeight(i.row()));
            });
    // The marks are brought in line with the dataset the model holds now.
    followDataset();
    // Each column starts at least as wide as its title, so that no title is
    // cut; a form's own widths, set afterwards, still hold.
    if (auto *titles = dynamic_cast<TitleHeader *>(horizontalHeader()))
        for (int c = 0; c < titles->count(); ++c)
            if (titles->sectionSize(c) < titles->titleWidth(c))
                titles->resizeSection(c, titles->titleWidth(c));
    // The callbacks let the fitting measure bold titles and cells in the bold font they are drawn
    // with.
    fitColumnsAlways(
        this, [this](int column) { return isTitleBold(column); },
        [this](int row, int column) { return DrawColumnCell && cellStyle(row, column).bold; });
}

// Without a model there is no query, and the methods below then do nothing or return empty values.
platform::db::Query *DBGrid::query() const { return model_ ? model_->query() : nullptr; }

QColor DBGrid::stripeColor() { return QColor(0xF0, 0xF8, 0xFB); }

void DBGrid::setStriped(bool striped)
{
    QPalette colours = palette();
    // The stripe colour is set even when stripes are turned off, so turning them back on needs no
    // palette change.
    colours.setColor(QPalette::AlternateBase, stripeColor());
    setPalette(colours);
    setAlternatingRowColors(striped);
}

// A default CellStyle is returned when no handler is set; the handler fills the look in place.
CellStyle DBGrid::cellStyle(int row, int column) const
{
    CellStyle look;
    if (DrawColumnCell)
        DrawColumnCell(row, column, look);
    return look;
}

QString DBGrid::cellHint(int row, int column) const
{
    return CellHint ? CellHint(row, column) : QString();
}

// The header is repainted; bold is part of each title picture's key, so new pictures are drawn.
void DBGrid::setTitleBold(int column, bool bold)
{
    if (bold)
        boldTitles_.insert(column);
    else
        boldTitles_.remove(column);
    horizontalHeader()->viewport()->update();
}

void DBGrid::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // When editable, a double click, the platform's edit key or any typed key starts editing.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

// Switching modes drops all marks and the Shift anchor; back in single mode the current row is
// selected so its highlight shows again.
void DBGrid::setMultiSelect(bool multiSelect)
{
    multiSelect_ = multiSelect;
    setSelectionMode(multiSelect ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    clearSelection();
    if (!multiSelect && selectionModel() && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    anchor_ = rangeEnd_ = -1;
    clearMarks();
}

// Whenever follow returns true, listeners are told through marksChanged.
void DBGrid::followDataset()
{
    anchor_ = rangeEnd_ = -1;
    if (query() && marks_.follow(*query()))
        emit marksChanged();
}

void DBGrid::showMarks()
{
    viewport()->update();
    emit marksChanged();
}

// Marks are stored by the row's bookmark, not its number; callers use the result as "something
// changed". Nothing is marked outside marking mode or without a query.
bool DBGrid::setMarked(int row, bool marked)
{
    platform::db::Query *q = query();
    if (!q || !multiSelect_)
        return false;
    // The marks are reconciled with the current dataset before one is changed.
    marks_.follow(*q);
    return marks_.setMarked(q->bookmarkAt(row), marked);
}

bool DBGrid::isMarked(int row) const
{
    const platform::db::Query *q = query();
    return q && multiSelect_ && marks_.isMarked(q->bookmarkAt(row));
}

std::vector<int> DBGrid::markedRows() const
{
    const platform::db::Query *q = query();
    // Rows come back from the bookmarks through marks_.rows, so they are the rows of the current
    // dataset.
    return q && multiSelect_ ? marks_.rows(*q) : std::vector<int>{};
}

std::vector<platform::db::Bookmark> DBGrid::markedBookmarks() const
{
    std::vector<platform::db::Bookmark> marked;
    // A row is only returned when a query exists, so query() is not null inside this loop.
    for (int row : markedRows())
        marked.push_back(query()->bookmarkAt(row));
    return marked;
}

bool DBGrid::hasMarks() const
{
    const platform::db::Query *q = query();
    return q && multiSelect_ && marks_.anyShown(*q);
}

// An unknown field gives an empty list, not a list of nulls; values keep the order of rows.
QVariantList DBGrid::valuesOf(const std::vector<int> &rows, const QString &field) const
{
    QVariantList values;
    platform::db::Query *q = query();
    const int column = q ? q->fieldIndex(field) : -1;
    if (column < 0)
        return values;
    values.reserve(qsizetype(rows.size()));
    for (int row : rows)
        values << q->valueAt(row, column);
    return values;
}

QVariantList DBGrid::markedValues(const QString &field) const { return valuesOf(markedRows(), field); }

QVariant DBGrid::highlightedValue(const QString &field) const
{
    const platform::db::Query *q = query();
    if (!q || !q->isActive() || q->isEmpty())
        return {};
    // Without a current index the query's record number is used; recNo is one-based, so record 5
    // is row 4.
    const int row = currentIndex().isValid() ? currentIndex().row() : q->recNo() - 1;
    const QVariantList values = valuesOf({row}, field);
    return values.isEmpty() ? QVariant() : values.first();
}

QVariantList DBGrid::markedOrAllValues(const QString &field) const
{
    std::vector<int> rows = markedRows();
    // With no marks every row of an active query counts: three records give the values of rows 0,
    // 1 and 2.
    if (rows.empty() && query() && query()->isActive())
        for (int row = 0; row < query()->recordCount(); ++row)
            rows.push_back(row);
    return valuesOf(rows, field);
}

void DBGrid::clearMarks()
{
    // The anchor is reset even when nothing was marked; a repaint and signal follow only if marks
    // existed.
    anchor_ = rangeEnd_ = -1;
    if (marks_.isEmpty())
        return;
    marks_.clear();
    showMarks();
}

void DBGrid::markAll()
{
    platform::db::Query *q = query();
    if (!q || !q->isActive() || !multiSelect_)
        return;
    marks_.follow(*q);
    // The whole batch ends in a single repaint and signal.
    bool changed = false;
    const int rows = q->recordCount();
    for (int row = 0; row < rows; ++row)
        changed |= marks_.setMarked(q->bookmarkAt(row), true);
    if (changed)
        showMarks();
}

void DBGrid::markRows(const std::vector<int> &rows)
{
    bool changed = false;
    for (int row : rows)
        changed |= setMarked(row, true);
    if (changed)
        showMarks();
}

void DBGrid::markValues(const QString &field, const QVariantList &values)
{
    platform::db::Query *q = query();
    const int column = q && q->isActive() ? q->fieldIndex(field) : -1;
    if (column < 0 || values.isEmpty())
        return;
    // Values are compared as text, so the number 5 and the string "5" match.
    QSet<QString> wanted;
    for (const QVariant &v : values)
        wanted.insert(v.toString());
    std::vector<int> rows;
    for (int row = 0; row < q->recordCount(); ++row)
        if (wanted.contains(q->valueAt(row, column).toString()))
            rows.push_back(row);
    markRows(rows);
}

// With the anchor at 3 and a previous end of 7, moving to 5 unmarks 6 and 7, then marks 3 to 5.
// The anchor must already be set, as movedTo does.
void DBGrid::markTo(int row)
{
    // Rows a marking with Shift reached beyond the new end are marked no more.
    const int low = std::min(anchor_, row), high = std::max(anchor_, row);
    if (rangeEnd_ >= 0)
        for (int r = std::min(anchor_, rangeEnd_); r <= std::max(anchor_, rangeEnd_); ++r)
            if (r < low || r > high)
                setMarked(r, false);
    for (int r = low; r <= high; ++r)
        setMarked(r, true);
    rangeEnd_ = row;
    showMarks();
}

bool DBGrid::moveCurrent(const QModelIndex &target)
{
    if (!target.isValid())
        return false;
    // NoUpdate moves the current index without touching the view's selection.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
    // False when the current row did not end up on the target row.
    return currentIndex().row() == target.row();
}

// A move with Shift marks from where the last move without it ended.
void DBGrid::movedTo(int before, int row, bool shift)
{
    // A plain move only sets the anchor, so the next Shift move marks from here.
    if (!shift) {
        anchor_ = row;
        rangeEnd_ = -1;
        return;
    }
    // A first Shift move with no anchor starts from the row before the move: from row 2,
    // Shift+Down marks 2 and 3.
    if (anchor_ < 0)
        anchor_ = before >= 0 ? before : row;
    markTo(row);
}

// Returns true when the key was handled here: Ctrl+A marks all, Ctrl+Space toggles the current row
// and anchors there, and navigation keys move then mark; other keys go on to normal handling.
bool DBGrid::markingKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        markAll();
        return true;
    }
    const int before = currentIndex().row();
    if (event->key() == Qt::Key_Space && (keys & Qt::ControlModifier)) {
        event->accept();
        if (before >= 0 && setMarked(before, !isMarked(before)))
            showMarks();
        anchor_ = before;
        rangeEnd_ = -1;
        return true;
    }
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    default: return false;
    }
    event->accept();
    // Shift is removed before the view computes the move, so only the grid's marks extend, never
    // the view's selection.
    if (moveCurrent(moveCursor(action, keys & ~Qt::ShiftModifier)))
        movedTo(before, currentIndex().row(), keys & Qt::ShiftModifier);
    return true;
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!multiSelect_ || event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    const int before = currentIndex().row();
    QTableView::mousePressEvent(event); // moves the current row, marks nothing
    if (currentIndex().row() != index.row())
        return; // the dataset stayed where it was
    // Ctrl toggles the clicked row; with Ctrl+Shift only the range is marked.
    if (keys & Qt::ControlModifier && !(keys & Qt::ShiftModifier) && setMarked(index.row(), !isMarked(index.row())))
        showMarks();
    movedTo(before, index.row(), keys & Qt::ShiftModifier);
}

void DBGrid::setSortField(int column, const QString &field)
{
    // An empty field takes the column out of sortFields_.
    if (field.isEmpty())
        sortFields_.erase(column);
    else
        sortFields_[column] = field;
}

void DBGrid::setColumnsSortable() { allColumnsSortable_ = true; }

void DBGrid::onTitleClicked(int column)
{
    // titleClicked is sent for every click, before any sorting.
    emit titleClicked(column);
    QString field;
    if (const auto found = sortFields_.find(column); found != sortFields_.end())
        field = found->second;
    else if (allColumnsSortable_ && model_ && query())
        field = query()->fieldNames().value(model_->fieldIndex(column));
    if (field.isEmpty()) {
        showSortIndicator(); // the header moved it to the clicked title
        return;
    }
    // A second click on the ascending column sorts it descending; any other click sorts ascending,
    // so one column alternates.
    const Qt::SortOrder order = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortColumn_ = column;
    sortOrder_ = order;
    showSortIndicator();
    sortDataset(field, order);
}

void DBGrid::sortDataset(const QString &field, Qt::SortOrder order)
{
    // A form's SortRequested handler replaces the query's own sorting entirely.
    if (SortRequested) {
        SortRequested(field, order);
        return;
    }
    if (platform::db::Query *q = query())
        q->setSort(field, order);
}

void DBGrid::showSortIndicator()
{
    QHeaderView *header = horizontalHeader();
    // Signals are blocked so that setting the indicator sends no sortIndicatorChanged back.
    const QSignalBlocker quiet(header);
    header->setSortIndicatorShown(sortColumn_ >= 0);
    header->setSortIndicator(sortColumn_, sortOrder_);
}

void DBGrid::setQuickSearch(const QString &field, std::function<bool(QChar)> accepts)
{
    searchField_ = field;
    searchAccepts_ = std::move(accepts);
    // An empty field turns quick search off, since keyPressEvent then passes every key on.
    clearSearch();
}

void DBGrid::clearSearch()
{
    if (searchText_.isEmpty())
        return;
    searchText_.clear();
    emit searchTextChanged(searchText_);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Marking keys come first; keys with Ctrl or Alt and keys giving no single character go to the
    // view.
    if (multiSelect_ && markingKey(event))
        return;
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (searchField_.isEmpty() || !plainKey || event->text().size() != 1) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QChar c = event->text().at(0);
    if (!c.isPrint()) { // Enter, Esc, Tab, Backspace: the search ends, the key goes on
        clearSearch();
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    // Without an acceptance test every printable character is taken; a refused one ends the search
    // and is consumed.
    if (searchAccepts_ ? !searchAccepts_(c) : false) {
        clearSearch();
        return;
    }
    // Each character extends the text and the query locates the whole of it: typing "ko" locates
    // "k" and then "ko".
    searchText_ += c;
    emit searchTextChanged(searchText_);
    platform::db::Query *q = query();
    if (q && q->isActive() && !q->isEmpty())
        q->locate(searchField_, {searchText_}, platform::db::LocateOptions{true, true});
}

bool DBGrid::viewportEvent(QEvent *event)
{
    // Only handled when a CellHint handler is set; otherwise the view shows its own tooltips.
    if (event->type() == QEvent::ToolTip && CellHint) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString hint = index.isValid() ? cellHint(index.row(), index.column()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
        // The event counts as handled even with an empty hint, so the view adds no tooltip of its
        // own.
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace platform::ui
