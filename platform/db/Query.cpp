// The dataset's statement and parameters, opening and closing, the signals
// to views, moving through the rows shown and master-detail. Fields and
// values, the filter and sort, locate and lookups, and editing are in
// platform/db/query/.
#include "platform/db/Query.h"

#include "platform/db/ColumnLength.h"
#include "platform/db/DbError.h"
#include "platform/db/PgStatement.h"
#include "platform/db/StatementParser.h"
#include "platform/db/ValueBounds.h"
#include "platform/db/query/QueryImpl.h"

#include <utility>

namespace platform::db {

// The connection may be null here; PgStatement::run then fails with "Brak połączenia z bazą
// danych." when the dataset is opened.
Query::Query(Connection *connection, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>()), connection_(connection)
{
}

Query::~Query() = default;

void Query::setConnection(Connection *connection)
{
    // Closing first means no rows read through the previous connection stay open once the new one
    // is set.
    close();
    connection_ = connection;
    d->writer.reset();
}

void Query::setSql(const QString &sql)
{
    // Closing drops the rows and field names of the old statement. Parameter values are kept, so a
    // new statement that uses the same names runs with them.
    close();
    d->sql = sql;
}

QString Query::sql() const { return d->sql; }

void Query::setParam(const QString &name, const QVariant &value)
{
    // Names are kept without the colon and matched regardless of case. After setParam(":Id", 5),
    // setParam("id", 6) updates that same entry, and the key keeps the first spelling, "Id".
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (auto &param : d->params) {
        if (param.first.compare(key, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    // A new parameter is appended, so the list follows the order of the calls, not the
    // statement's.
    d->params.emplace_back(key, value);
}

QVariant Query::param(const QString &name) const
{
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (const auto &param : d->params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0)
            return param.second;
    // An unset parameter gives an invalid QVariant. That value binds as null, so the server
    // receives NULL.
    return {};
}

QStringList Query::paramNames() const
{
    QStringList names;
    // Names come from parsing the statement text, each once, in the order first met. Names are
    // compared regardless of case, so a name used by two statements counts once.
    for (const StatementParser::Statement &s : StatementParser::parse(d->sql))
        for (const QString &name : s.params)
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

// A negative value becomes 0, which PgStatement::run takes as no limit.
void Query::setStatementTimeout(int milliseconds) { d->timeoutMs = qMax(0, milliseconds); }
int Query::statementTimeout() const { return d->timeoutMs; }

// --- signals to views, held back while controls are disabled ---------------

void Query::notifyRowsReset()
{
    // While controls are disabled, the signal is only recorded; enableControls emits it once.
    if (d->disabled)
        d->pendingReset = true;
    else
        emit rowsReset();
}

void Query::notifyScrolled()
{
    if (d->disabled)
        d->pendingScroll = true;
    else
        emit scrolled();
}

void Query::notifyStateChanged()
{
    if (d->disabled)
        d->pendingState = true;
    else
        emit stateChanged();
}

void Query::notifyRowChanged(int position)
{
    // One row's change is not queued on its own: it becomes a pending reset, so views re-read
    // every row when controls are enabled.
    if (d->disabled)
        d->pendingReset = true;
    else
        emit dataChanged(position);
}

void Query::disableControls() { ++d->disabled; }

void Query::enableControls()
{
    // Only the outermost enable emits. An enable at zero is ignored, so the count never goes
    // negative. For example, disable, disable, enable leaves 1 and emits nothing; the next enable
    // reaches 0 and emits.
    if (d->disabled == 0 || --d->disabled > 0)
        return;
    // The flags are cleared before emitting, so a slot that disables and enables again starts from
    // a clean set.
    const bool reset = std::exchange(d->pendingReset, false);
    const bool scroll = std::exchange(d->pendingScroll, false);
    const bool state = std::exchange(d->pendingState, false);
    if (reset)
        emit rowsReset();
    if (state)
        emit stateChanged();
    // A reset also emits scrolled, because the current record may be a different row after it.
    if (reset || scroll)
        emit scrolled();
}

bool Query::controlsDisabled() const { return d->disabled > 0; }

// A Before handler: false when it aborted silently.
bool Query::runBefore(const std::function<void(Query &)> &handler)
{
    // Only platform::Abort is swallowed; any other exception from the handler propagates to the
    // caller.
    if (!handler)
        return true;
    try {
        handler(*this);
    } catch (const platform::Abort &) {
        return false;
    }
    return true;
}

// --- opening and closing -------------------------------------------------

void Query::open()
{
    close();
    if (!runBefore(BeforeOpen))
        return;
    // After close the dataset is inactive, so followMaster only copies the master's values into
    // the parameters and does not reopen.
    if (d->master)
        followMaster(false);
    d->store.reset(PgStatement::run(connection_, d->sql,
                                    [this](const QString &name) { return param(name); },
                                    d->timeoutMs));
    d->names.clear();
    d->byName.clear();
    d->asked.clear();
    QVariantHash lengths, sources;
    for (const ColumnInfo &column : d->store.columns()) {
        d->addName(column.name);
        // Both hashes are keyed by the lower-case name. For a repeated column name, the last
        // length wins, but the first column's source is kept.
        if (column.maxLength > 0)
            lengths.insert(column.name.toLower(), column.maxLength);
        if (column.tableOid != 0 && !sources.contains(column.name.toLower()))
            sources.insert(column.name.toLower(), QVariantList{qlonglong(column.tableOid), column.tableColumn});
    }
    setProperty(kColumnLengths, lengths);
    setProperty(kColumnSources, sources);
    setProperty(kFieldBounds, QVariant());
    // The statement's columns come first; calculated and lookup names are added after them, at
    // indexes from dataColumns on.
    d->dataColumns = d->store.columnCount();
    for (const ExtraField &extra : d->extras)
        d->addName(extra.name);
    d->active = true;
    d->state = DatasetState::Browse;
    // A new generation makes every bookmark of the previous opening invalid. It also lets a
    // detail's followMaster see that the master was reopened.
    ++d->generation;
    ++d->changes;
    try {
        rebuildView(false);
        // The first row is calculated now, so that a failing handler fails the open.
        if (!d->view.empty())
            calculate(d->view.front());
    } catch (...) {
        close();
        throw;
    }
    // While disabled, opened is not emitted. The pending reset stands in for it, and a detail
    // still reopens because the master's generation changed.
    if (d->disabled) {
        d->pendingReset = true;
        d->pendingState = true;
    } else {
        emit opened();
        emit stateChanged();
    }
    if (AfterOpen)
        AfterOpen(*this);
    // Force is needed because, on an empty result, the position stays -1 as after close. Without
    // it, scrolled and AfterScroll would not fire.
    moveTo(isEmpty() ? -1 : 0, true, isEmpty(), true);
}

void Query::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->state = DatasetState::Inactive;
    d->store.clear();
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<int>().swap(d->view);
    std::vector<bool>().swap(d->gone);
    d->calc.clear();
    d->indexes.clear();
    d->names.clear();
    d->byName.clear();
    d->asked.clear();
    d->dataColumns = 0;
    d->original.clear();
    d->assigned.clear();
    d->current = -1;
    d->bof = d->eof = true;
    ++d->changes;
    if (d->disabled) {
        d->pendingReset = true;
        d->pendingState = true;
    } else {
        emit closed();
        emit stateChanged();
    }
}

void Query::requery()
{
    if (!d->active) {
        open();
        return;
    }
    checkBrowseMode();
    // The position is taken before the rows are re-read; open already makes row 1 current. For
    // example, at row 8 with 5 rows after reopening, row 5 becomes current.
    const int position = recNo();
    open();
    if (position > 1 && !isEmpty())
        setRecNo(qMin(position, recordCount()));
}

bool Query::requeryAndLocate(const QString &keyFields, const QVariantList &values)
{
    if (d->active)
        checkBrowseMode();
    // Disabling controls tells views once, after the row is found, rather than first of row 1 and
    // then of the found row.
    disableControls();
    bool found = false;
    try {
        open();
        // A BeforeOpen that aborted leaves the dataset closed; locate is then skipped and the
        // result is false.
        found = d->active && locate(keyFields, values);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
    return found;
}

bool Query::isActive() const { return d->active; }

int Query::execSql()
{
    // The statement uses the same parameters and time-out as open, and leaves the rows, the state
    // and the current record as they are.
    PgResultPtr result = PgStatement::run(
        connection_, d->sql, [this](const QString &name) { return param(name); }, d->timeoutMs);
    return PgStatement::affectedRows(result.get());
}

// --- navigation ----------------------------------------------------------

void Query::moveTo(int position, bool bof, bool eof, bool force)
{
    // bof and eof are stored even when the position is unchanged; signals and AfterScroll fire
    // only on a change or when forced.
    const bool changed = position != d->current;
    d->current = position;
    d->bof = bof;
    d->eof = eof;
    if (!changed && !force)
        return;
    notifyScrolled();
    if (AfterScroll)
        AfterScroll(*this);
}

void Query::first()
{
    requireActive();
    checkBrowseMode();
    moveTo(isEmpty() ? -1 : 0, true, isEmpty());
}

void Query::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row only eof is set, without a signal, so a loop of next() until eof() ends
    // there.
    if (d->current + 1 >= d->rowCount())
        d->eof = true;
    else
        moveTo(d->current + 1, false, false);
}

void Query::prior()
{
    requireActive();
    checkBrowseMode();
    if (d->current <= 0)
        d->bof = true;
    else
        moveTo(d->current - 1, false, false);
}

void Query::last()
{
    requireActive();
    checkBrowseMode();
    // On an empty dataset this gives position -1 with both bof and eof true.
    moveTo(d->rowCount() - 1, isEmpty(), true);
}

bool Query::eof() const { return !d->active || d->eof; }
bool Query::bof() const { return !d->active || d->bof; }
bool Query::isEmpty() const { return d->view.empty(); }
int Query::recordCount() const { return d->rowCount(); }
int Query::recNo() const { return d->current + 1; }

void Query::setRecNo(int recNo)
{
    requireActive();
    if (isEmpty() || recNo == this->recNo())
        return;
    checkBrowseMode();
    // Out-of-range numbers are clamped: 0 goes to row 1, and 99 with 5 rows goes to row 5.
    moveTo(qBound(1, recNo, d->rowCount()) - 1, false, false);
}

Bookmark Query::bookmark() const
{
    const int id = d->currentId();
    // The bookmark holds the row's id, not its position, so it still finds the row after sorting
    // or filtering.
    return id < 0 ? Bookmark{} : Bookmark{id, d->generation};
}

Bookmark Query::bookmarkAt(int row) const
{
    if (!d->active || row < 0 || row >= int(d->view.size()))
        return {};
    return Bookmark{d->view[size_t(row)], d->generation};
}

bool Query::bookmarkValid(const Bookmark &bookmark) const
{
    if (!d->active || bookmark.isNull() || bookmark.generation != d->generation)
        return false;
    // A row hidden by the filter is not in the view, so its bookmark is not valid while the filter
    // applies.
    return std::find(d->view.begin(), d->view.end(), bookmark.row) != d->view.end();
}

void Query::gotoBookmark(const Bookmark &bookmark)
{
    requireActive();
    if (!bookmarkValid(bookmark))
        throw DbError(QStringLiteral("Zakładka nie wskazuje już żadnego wiersza."));
    checkBrowseMode();
    const auto at = std::find(d->view.begin(), d->view.end(), bookmark.row);
    moveTo(int(at - d->view.begin()), false, false);
}

void Query::requireActive() const
{
    if (!d->active)
        throw DbError(QStringLiteral("Zbiór danych jest zamknięty."));
}

void Query::requireField(int index) const
{
    if (index < 0 || index >= d->columnCount())
        throw DbError(QStringLiteral("Nie ma pola o numerze %1.").arg(index));
}

// --- master-detail -------------------------------------------------------

void Query::setMaster(Query *master, const QStringList &fields)
{
    if (d->master)
        disconnect(d->master, nullptr, this, nullptr);
    d->master = master;
    d->masterFields.clear();
    d->followedOnce = false;
    for (const QString &field : fields) {
        // "Id=ParcelId" sets parameter Id from master field ParcelId. ":Id" or "Id" alone takes
        // field Id. Spaces around either side are trimmed.
        const int eq = field.indexOf(u'=');
        const QString param = (eq < 0 ? field : field.left(eq)).trimmed();
        const QString source = (eq < 0 ? field : field.mid(eq + 1)).trimmed();
        d->masterFields.emplace_back(param.startsWith(u':') ? param.mid(1) : param, source);
    }
    if (!master)
        return;
    // Opening or closing the master forces a reopen; moves and edits reopen only when the followed
    // values changed.
    connect(master, &Query::opened, this, [this] { followMaster(true); });
    connect(master, &Query::scrolled, this, [this] { followMaster(false); });
    connect(master, &Query::rowsReset, this, [this] { followMaster(false); });
    connect(master, &Query::dataChanged, this, [this](int) { followMaster(false); });
    connect(master, &Query::closed, this, [this] { followMaster(true); });
}

Query *Query::master() const { return d->master; }

// Sets the parameters from the master's current record; an open detail
// reopens when they changed (or always, when the master was reopened).
void Query::followMaster(bool force)
{
    Query *master = d->master;
    if (!master)
        return;
    // Without named pairs, the parameters that name a master field; a closed
    // master has no fields, so those of the last time are set to null.
    std::vector<std::pair<QString, QString>> pairs = d->masterFields;
    // Pairs found from the parameter names are remembered, so that when the master is closed the
    // same parameters can be set to null.
    if (pairs.empty() && master->isActive()) {
        for (const QString &name : paramNames())
            if (master->fieldIndex(name) >= 0)
                pairs.emplace_back(name, name);
        d->followedPairs = pairs;
    } else if (pairs.empty()) {
        pairs = d->followedPairs;
    }
    QVariantList values;
    const bool haveRow = master->isActive() && !master->isEmpty();
    for (const auto &[param, source] : pairs)
        values << (haveRow && master->fieldIndex(source) >= 0 ? master->value(source) : QVariant());
    // The first follow, or a master reopened since the last follow, never counts as the same.
    const bool same = d->followedOnce && values == d->masterValues
                      && d->masterGeneration == master->d->generation;
    for (size_t k = 0; k < pairs.size(); ++k)
        setParam(pairs[k].first, values[int(k)]);
    d->masterValues = values;
    d->masterGeneration = master->d->generation;
    d->followedOnce = true;
    // A closed detail only takes the new parameters and stays closed.
    if (!d->active || (same && !force))
        return;
    checkBrowseMode();
    open();
}

int fieldMaxLength(const Query &query, const QString &field)
{
    // The result is 0 when the dataset is closed, the field is not a column of the statement, or
    // the column reports no maximum length.
    if (!query.isActive())
        return 0;
    return query.property(kColumnLengths).toHash().value(field.toLower()).toInt();
}

} // namespace platform::db
