#pragma once
// A table model over a Query for grids: it draws from the query's rows
// without copying them and keeps a view's current row in step with the
// query's current record.

#include <QAbstractTableModel>
#include <QPointer>
#include "platform/db/Query.h"
#include <QString>
#include <vector>

class QTableView;

namespace platform::db {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString header;
    };

    explicit QueryModel(Query *query, QObject *parent = nullptr);

    // The columns shown, in order; empty = every field of the query under
    // its own name.
    void setColumns(const std::vector<Column> &columns);
    Query *query() const { return query_; }
    // The query's field index of a model column; -1 when the field is absent.
    int fieldIndex(int column) const;

    // Sets the model on the view and ties the view's current row to the
    // query's current record both ways.
    void bindView(QTableView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Sorts the query's rows by the column's field, on the client; a click on
    // a column title of a sorting view lands here.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text a grid shows for a value without a display format: dates as
    // yyyy-MM-dd, numerics exact.
    static QString displayText(const QVariant &value);

private:
    void reset();
    void resolveColumns();
    void onRowChanged(int row);

    QPointer<Query> query_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndexes_; // per shown column
};

} // namespace platform::db
