#include "platform/ui/DBGrid.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/CellText.h"
#include "platform/ui/ColumnFit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace platform::ui {

namespace {

// Draws each cell with the look the grid's form chose for it.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        text_.drawItem(painter, look, grid_);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!grid_->DrawColumnCell)
            return;
        const CellStyle look = grid_->cellStyle(index.row(), index.column());
        if (look.bold)
            option->font.setBold(true);
        if (look.italic)
            option->font.setItalic(true);
        if (look.bold || look.italic)
            option->fontMetrics = QFontMetrics(option->font);
        if (look.color.isValid())
            option->palette.setColor(QPalette::Text, look.color);
        if (look.background.isValid() && !(option->state & QStyle::State_Selected))
            option->backgroundBrush = look.background;
    }

private:
    DBGrid *grid_;
    mutable CellText text_;
};

// What a title's picture depends on.
struct TitleLook {
    QString text;
    QSize size;
    int state, position, selectedPosition, sortIndicator, alignment;
    bool bold, dragTarget;
    qint64 palette;
    qreal ratio;
    bool operator==(const TitleLook &) const = default;
};

size_t qHash(const TitleLook &t, size_t seed = 0)
{
    return qHashMulti(seed, t.text, t.size.width(), t.size.height(), t.state, t.position, t.sortIndicator, t.bold);
}

// Column titles, some of them bold, and row numbers. A grid's titles are
// drawn again each time its list is reopened although they rarely change:
// each is drawn once into a picture kept by everything its look depends on.
class TitleHeader : public QHeaderView {
public:
    TitleHeader(Qt::Orientation orientation, DBGrid *grid) : QHeaderView(orientation, grid), grid_(grid) {}

    // The width a section needs to show its whole title.
    int titleWidth(int logicalIndex) const { return sectionSizeFromContents(logicalIndex).width(); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeaderV2 look;
        initStyleOption(&look);
        initStyleOptionForIndex(&look, logicalIndex);
        const bool bold = painter->font().bold()
                          || (orientation() == Qt::Horizontal && grid_->isTitleBold(logicalIndex));
        const qreal ratio = painter->device()->devicePixelRatioF();
        const TitleLook key{look.text,         rect.size(),        int(look.state),
                            int(look.position), int(look.selectedPosition), int(look.sortIndicator),
                            int(look.textAlignment), bold, bool(look.isSectionDragTarget),
                            look.palette.cacheKey(), ratio};
        auto found = pictures_.constFind(key);
        if (found == pictures_.cend()) {
            if (pictures_.size() >= 512)
                pictures_.clear();
            QPixmap picture(rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter onPicture(&picture);
            QFont font = painter->font();
            font.setBold(bold);
            onPicture.setFont(font);
            QHeaderView::paintSection(&onPicture, QRect(QPoint(0, 0), rect.size()), logicalIndex);
            onPicture.end();
            found = pictures_.insert(key, picture);
        }
        painter->drawPixmap(rect.topLeft(), *found);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            pictures_.clear();
        QHeaderView::changeEvent(event);
    }

private:
    DBGrid *grid_;
    mutable QHash<TitleLook, QPixmap> pictures_;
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
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Rows are a line high: a long text is cut short with an ellipsis where
    // it no longer fits, not at the last whole word.
    setWordWrap(false);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStriped(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
}

DBGrid::DBGrid(platform::db::QueryModel *model, QWidget *parent) : DBGrid(parent)
{
    setQueryModel(model);
}

void DBGrid::setQueryModel(platform::db::QueryModel *model)
{
    model_ = model;
    model->bindView(this);
    setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DBGrid::onSelectionChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &DBGrid::resetSelectionOrder);
    connect(model, &QAbstractItemModel::modelReset, this, &DBGrid::showSortIndicator);
    resetSelectionOrder();
    // Each column starts at least as wide as its title, so that no title is
    // cut; a form's own widths, set afterwards, still hold.
    if (auto *titles = dynamic_cast<TitleHeader *>(horizontalHeader()))
        for (int c = 0; c < titles->count(); ++c)
            if (titles->sectionSize(c) < titles->titleWidth(c))
                titles->resizeSection(c, titles->titleWidth(c));
    fitColumnsAlways(this, [this](int column) { return isTitleBold(column); });
}

platform::db::Query *DBGrid::query() const { return model_ ? model_->query() : nullptr; }

QColor DBGrid::stripeColor() { return QColor(0xF0, 0xF8, 0xFB); }

void DBGrid::setStriped(bool striped)
{
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, stripeColor());
    setPalette(colours);
    setAlternatingRowColors(striped);
}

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
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setMultiSelect(bool multiSelect)
{
    multiSelect_ = multiSelect;
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    clearSelection();
    resetSelectionOrder();
}

void DBGrid::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QItemSelectionRange &range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!selectedSet_.contains(row) || selectionModel()->rowIntersectsSelection(row))
                continue;
            selectedSet_.remove(row);
            selectionOrder_.erase(
                std::find(selectionOrder_.begin(), selectionOrder_.end(), row));
        }
    }
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (selectedSet_.contains(row))
                continue;
            selectedSet_.insert(row);
            selectionOrder_.push_back(row);
        }
    }
}

void DBGrid::resetSelectionOrder()
{
    selectionOrder_.clear();
    selectedSet_.clear();
    if (!selectionModel())
        return;
    // Rows still selected (a model reset keeps none) count in their order.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        if (!selectedSet_.contains(index.row())) {
            selectedSet_.insert(index.row());
            selectionOrder_.push_back(index.row());
        }
}

QVariantList DBGrid::selectedValues(const QString &field) const
{
    QVariantList values;
    platform::db::Query *q = query();
    if (!q)
        return values;
    const int column = q->fieldIndex(field);
    if (column < 0)
        return values;
    for (int row : selectionOrder_)
        values << q->valueAt(row, column);
    return values;
}

void DBGrid::setSortField(int column, const QString &field)
{
    if (field.isEmpty())
        sortFields_.erase(column);
    else
        sortFields_[column] = field;
}

void DBGrid::setColumnsSortable() { allColumnsSortable_ = true; }

void DBGrid::onTitleClicked(int column)
{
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
    const QSignalBlocker quiet(header);
    header->setSortIndicatorShown(sortColumn_ >= 0);
    header->setSortIndicator(sortColumn_, sortOrder_);
}

void DBGrid::setQuickSearch(const QString &field, std::function<bool(QChar)> accepts)
{
    searchField_ = field;
    searchAccepts_ = std::move(accepts);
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
    if (searchAccepts_ ? !searchAccepts_(c) : false) {
        clearSearch();
        return;
    }
    searchText_ += c;
    emit searchTextChanged(searchText_);
    platform::db::Query *q = query();
    if (q && q->isActive() && !q->isEmpty())
        q->locate(searchField_, {searchText_}, platform::db::LocateOptions{true, true});
}

bool DBGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && CellHint) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString hint = index.isValid() ? cellHint(index.row(), index.column()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace platform::ui
