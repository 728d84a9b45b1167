// Editing a Query's current record and posting it to the update table by
// its key; deleting a row.
#include "platform/db/ClerkMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldFinishers.h"
#include "platform/db/FieldLabels.h"
#include "platform/db/TextChecks.h"
#include "platform/db/query/QueryImpl.h"

#include <QSqlRecord>

namespace platform::db {

// --- editing -------------------------------------------------------------

void Query::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    d->updateTable = table;
    d->keyFields = keyFields;
    d->writer.reset();
}

DatasetState Query::state() const { return d->state; }

// Moving away from a record being edited posts it first; when the post was
// abandoned (Abort), the move is abandoned too, as it is by BeforeScroll.
void Query::checkBrowseMode()
{
    if (editing(d->state)) {
        post();
        if (editing(d->state))
            throw platform::Abort();
    }
    if (BeforeScroll && d->active && !isEmpty())
        BeforeScroll(*this);
}

bool Query::isEditing() const { return editing(d->state); }

void Query::edit()
{
    requireActive();
    if (editing(d->state))
        return;
    if (isEmpty()) {
        append();
        return;
    }
    if (!runBefore(BeforeEdit))
        return;
    const int id = d->currentId();
    d->original = d->store.row(id);
    d->wasChanged = d->store.isChanged(id);
    d->assigned.assign(size_t(d->dataColumns), false);
    d->state = DatasetState::Edit;
    notifyStateChanged();
    if (AfterEdit)
        AfterEdit(*this);
}

void Query::insert()
{
    requireActive();
    checkBrowseMode();
    beginInsert(qMax(d->current, 0));
}

void Query::append()
{
    requireActive();
    checkBrowseMode();
    beginInsert(d->rowCount());
}

void Query::beginInsert(int position)
{
    if (!runBefore(BeforeInsert))
        return;
    std::vector<QVariant> empty;
    for (const ColumnInfo &column : d->store.columns())
        empty.emplace_back(column.type);
    const int id = d->store.addRow(empty);
    d->view.insert(d->view.begin() + position, id);
    d->original = std::move(empty);
    d->wasChanged = true;
    d->assigned.assign(size_t(d->dataColumns), false);
    d->state = DatasetState::Insert;
    d->current = position;
    d->bof = d->eof = false;
    ++d->changes;
    notifyRowsReset();
    notifyStateChanged();
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    if (AfterInsert)
        AfterInsert(*this);
    moveTo(position, false, false, true);
}

void Query::cancel()
{
    if (!editing(d->state))
        return;
    if (!runBefore(BeforeCancel))
        return;
    const int id = d->currentId();
    if (d->state == DatasetState::Edit) {
        if (d->wasChanged)
            d->store.setRow(id, d->original);
        else
            d->store.restore(id);
        invalidateCalc(id);
        d->state = DatasetState::Browse;
        d->original.clear();
        ++d->changes;
        notifyRowChanged(d->current);
        notifyStateChanged();
        if (AfterCancel)
            AfterCancel(*this);
    } else {
        d->markGone(id);
        d->state = DatasetState::Browse;
        d->original.clear();
        ++d->changes;
        leaveCurrentRow(AfterCancel, true);
    }
}

void Query::post()
{
    if (!editing(d->state))
        return;
    // An edit still holding the focus finishes its field on this row first.
    FieldFinishers::run(this);
    if (!editing(d->state))
        return;
    TextChecks::require(this);
    // A session the server ended is replaced before the handlers fill the
    // row in, so that they stamp it with what the new session holds.
    if (connection_)
        connection_->ensureSession();
    if (BeforePost) {
        if (!runBefore(BeforePost))
            return;
        if (!editing(d->state))
            return; // the handler wrote the row itself and cancelled
    }
    writeCurrentRow();
    const int id = d->currentId();
    d->state = DatasetState::Browse;
    d->original.clear();
    d->assigned.clear();
    invalidateCalc(id);
    ++d->changes;
    // A row that no longer passes the filter leaves the rows shown.
    const bool filtering = d->filtered && (!d->filterExpression.groups.empty() || OnFilterRecord);
    if (filtering)
        compileFilter();
    if (filtering && !passesFilter(id)) {
        leaveCurrentRow(AfterPost, true);
        return;
    }
    notifyRowChanged(d->current);
    notifyStateChanged();
    if (AfterPost)
        AfterPost(*this);
}

void Query::writeCurrentRow()
{
    const bool inserting = d->state == DatasetState::Insert;
    const bool anySet = std::find(d->assigned.begin(), d->assigned.end(), true) != d->assigned.end();
    if (!inserting && !anySet)
        return;
    RowWriter &writer = d->tableWriter(connection_);
    const int id = d->currentId();
    const QStringList names = d->names.mid(0, d->dataColumns);
    const std::vector<QVariant> current = d->store.row(id);
    const std::vector<unsigned> tables = d->sourceTables();
    const RowWriter::Row row{names, d->original, current, d->assigned, &tables};
    QSqlRecord written;
    try {
        written = inserting ? writer.insertRow(row) : writer.updateRow(row);
    } catch (const DbError &e) {
        // A required field left empty is told by the name the form shows.
        const QString label = e.sqlState() == u"23502" ? fieldLabel(this, requiredColumn(e.message())) : QString();
        if (label.isEmpty())
            throw;
        throw DbError(clerkMessage(e.sqlState(), e.message(), label), e.sqlState());
    }
    refreshRow(id, written);
}

// The row as the server has it after the write: keys, defaults, triggers.
// Only the update table's own columns take the server's values.
void Query::refreshRow(int id, const QSqlRecord &record)
{
    const QStringList names = d->names.mid(0, d->dataColumns);
    const std::vector<unsigned> tables = d->sourceTables();
    for (int c = 0; c < record.count(); ++c) {
        const int index = d->writer->datasetColumn(names, &tables, record.fieldName(c));
        if (index >= 0)
            d->store.setValue(id, index, convertForField(index, record.value(c)));
    }
}

void Query::deleteRecord()
{
    requireActive();
    if (d->state == DatasetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (isEmpty())
        throw DbError(QStringLiteral("Zbiór danych jest pusty."));
    if (connection_)
        connection_->ensureSession();
    if (!runBefore(BeforeDelete))
        return;
    RowWriter &writer = d->tableWriter(connection_);
    const int id = d->currentId();
    const std::vector<unsigned> tables = d->sourceTables();
    writer.deleteRow(d->names.mid(0, d->dataColumns), d->store.row(id), &tables);
    d->markGone(id);
    ++d->changes;
    leaveCurrentRow(AfterDelete, false);
}

// The current row leaves the rows shown (cancelled, filtered out or deleted):
// views are told, the handler runs, and the row that took its place (or the
// last) becomes current.
void Query::leaveCurrentRow(const std::function<void(Query &)> &after, bool stateChanged)
{
    d->view.erase(d->view.begin() + d->current);
    const int position = qMin(d->current, d->rowCount() - 1);
    notifyRowsReset();
    if (stateChanged)
        notifyStateChanged();
    if (after)
        after(*this);
    moveTo(position, isEmpty(), isEmpty(), true);
}

} // namespace platform::db
