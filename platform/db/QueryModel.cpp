/*
 * Presents a Query's rows as a flat table for grid views without copying them. The model maps each
 * shown column to a query field index in fieldIndexes_, and data, headerData and sort all read
 * through that map. The map must be rebuilt inside beginResetModel/endResetModel whenever the
 * query opens, closes or re-reads its rows, or the column list changes. bindView keeps a view's
 * current row and the query's 1-based record number in step in both directions.
 */
#include "platform/db/QueryModel.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/db/VariantKinds.h"

#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QTableView>

namespace platform::db {

// resolveColumns runs here so that fieldIndexes_ already matches the query before any view asks
// for data.
QueryModel::QueryModel(Query *query, QObject *parent) : QAbstractTableModel(parent), query_(query)
{
    // Opening, closing or re-reading can change both fields and row count, so each one triggers a
    // full model reset rather than a range update.
    connect(query, &Query::opened, this, &QueryModel::reset);
    connect(query, &Query::closed, this, &QueryModel::reset);
    connect(query, &Query::rowsReset, this, &QueryModel::reset);
    connect(query, &Query::dataChanged, this, &QueryModel::onRowChanged);
    resolveColumns();
}

void QueryModel::setColumns(const std::vector<Column> &columns)
{
    // The map changes inside the reset so that views re-ask columnCount and headerData.
    beginResetModel();
    columns_ = columns;
    resolveColumns();
    endResetModel();
}

void QueryModel::reset()
{
    beginResetModel();
    resolveColumns();
    endResetModel();
}

void QueryModel::resolveColumns()
{
    // The map is cleared first, so a null query_ leaves no columns.
    fieldIndexes_.clear();
    if (!query_)
        return;
    // With no columns set, model column c is field c; otherwise each Column adds whatever index
    // the query gives for its field name.
    if (columns_.empty()) {
        for (int c = 0; c < query_->fieldCount(); ++c)
            fieldIndexes_.push_back(c);
        return;
    }
    for (const Column &column : columns_)
        fieldIndexes_.push_back(query_->fieldIndex(column.field));
}

int QueryModel::fieldIndex(int column) const
{
    // Any column outside the map yields -1; with three columns, column 3 gives -1.
    return column >= 0 && column < int(fieldIndexes_.size()) ? fieldIndexes_[column] : -1;
}

void QueryModel::onRowChanged(int row)
{
    // The whole row is reported as changed, from column 0 to the last column.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !query_ ? 0 : query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !query_)
        return 0;
    // When columns_ is set, both sizes match, because resolveColumns pushes one index for each
    // Column.
    return columns_.empty() ? int(fieldIndexes_.size()) : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !query_)
        return {};
    // The field may be -1; it is passed to the query as it is.
    const int field = fieldIndex(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return query_->displayTextAt(index.row(), field);
    case Qt::EditRole:
        return query_->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        // Exact decimals come as text: the column's type says they are
        // numbers. A calculated amount has no type: its text says so.
        if (query_->isNumberField(field))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // Any other value is right-aligned only when it holds a number, or when a calculated field
        // holds decimal text.
        if (const QVariant value = query_->valueAt(index.row(), field);
            isNumber(value) || (query_->isCalculatedField(field) && isDecimalText(value)))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!columns_.empty())
        return section < int(columns_.size()) ? columns_[section].header : QVariant();
    return query_ ? query_->fieldNames().value(section) : QVariant();
}

QString QueryModel::displayText(const QVariant &value) { return formatValue(value, QString()); }

void QueryModel::sort(int column, Qt::SortOrder order)
{
    const int field = fieldIndex(column);
    if (!query_ || field < 0)
        return;
    // The field index is turned back into a name by its position in fieldNames, because setSort
    // takes a name.
    query_->setSort(query_->fieldNames().value(field), order);
}

// recNo is 1-based and a value of 0 or less means there is no current record; model rows are
// 0-based, so recNo 5 is row 4.
void QueryModel::bindView(QTableView *view)
{
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    const auto showCurrent = [this, view] {
        if (!query_ || query_->recNo() <= 0)
            return;
        const QModelIndex current = view->currentIndex();
        // Returning when the view is already on the row keeps setCurrentIndex from firing
        // currentRowChanged again.
        if (current.isValid() && current.row() == query_->recNo() - 1)
            return;
        // The view keeps its current column; when there is none (-1), column 0 is used.
        view->setCurrentIndex(index(query_->recNo() - 1, qMax(current.column(), 0)));
    };
    connect(query_, &Query::scrolled, view, showCurrent);
    connect(this, &QAbstractItemModel::modelReset, view, showCurrent);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, view, showCurrent](const QModelIndex &current) {
                // Row changes that already match recNo, such as those caused by showCurrent, are
                // ignored.
                if (!query_ || !current.isValid() || current.row() == query_->recNo() - 1)
                    return;
                try {
                    query_->setRecNo(current.row() + 1);
                } catch (...) {
                    // A failed post leaves the query where it was: the view
                    // goes back to that row. A move made whose handlers then
                    // failed (a lost server) leaves it on the new row: the
                    // view marks that one, as a click would once done, so
                    // that the grid shows the row the fields show.
                    if (query_->recNo() - 1 == current.row()) {
                        // Selection is only changed when the view allows selecting.
                        if (view->selectionMode() != QAbstractItemView::NoSelection)
                            view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect
                                                                        | QItemSelectionModel::Rows);
                    } else {
                        showCurrent();
                    }
                    // The error goes on to the caller once the view has been realigned.
                    throw;
                }
            });
    // This aligns the view with the query's current record right away, before any signal arrives.
    showCurrent();
}

} // namespace platform::db
