#include "platform/db/LockWatch.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <vector>

namespace platform::db {

namespace {

using Clock = std::chrono::steady_clock;

// Most statements end sooner: they are never looked at.
constexpr auto kFirstLook = std::chrono::milliseconds(200);
constexpr auto kInterval = std::chrono::milliseconds(100);
// A second session that could not be opened is not tried again at once.
constexpr auto kSideRetry = std::chrono::seconds(10);

struct Result {
    explicit Result(PGresult *r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    bool ok() const { return r_ && PQresultStatus(r_) == PGRES_TUPLES_OK; }
    // The server's (or the library's) words of a query that failed.
    QString error(pg_conn *conn) const
    {
        const char *m = r_ ? PQresultErrorField(r_, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return QString::fromUtf8(m ? m : PQerrorMessage(conn)).trimmed();
    }
    bool has(int row, int col) const { return ok() && PQntuples(r_) > row && !PQgetisnull(r_, row, col); }
    QString text(int row, int col) const { return has(row, col) ? QString::fromUtf8(PQgetvalue(r_, row, col)) : QString(); }
    PGresult *r_;
};

} // namespace

LockWatch::LockWatch(int limitMs) : limitMs_(limitMs) {}

LockWatch::~LockWatch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    closeSide(); // the thread is gone
}

void LockWatch::attach(const ConnectionParams &params, int pid)
{
    {
        // A session of another server or login is not kept: the watch's
        // thread opens the second session anew when it next looks.
        std::lock_guard<std::mutex> lock(mutex_);
        params_ = params;
        ++paramsGeneration_;
        pid_ = pid;
        running_ = false;
        doneMs_ = currentMs_ = 0;
        currentWhat_.clear();
    }
    wake_.notify_all();
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

void LockWatch::detach()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid_ = 0;
        running_ = false;
        ++generation_;
    }
    // The watch's thread closes the second session.
    wake_.notify_all();
}

void LockWatch::statementStarted(bool inTransaction)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!inTransaction)
            doneMs_ = 0;
        currentMs_ = 0;
        currentWhat_.clear();
        cancelled_ = false;
        last_ = Sample();
        lookError_.clear();
        upgrade_.clear();
        running_ = true;
        ++generation_;
        started_ = Clock::now();
    }
    wake_.notify_all();
}

void LockWatch::statementEnded()
{
    std::lock_guard<std::mutex> lock(mutex_);
    doneMs_ += currentMs_;
    currentMs_ = 0;
    currentWhat_.clear();
    running_ = false;
    ++generation_;
}

void LockWatch::transactionEnded()
{
    std::lock_guard<std::mutex> lock(mutex_);
    doneMs_ = 0;
}

bool LockWatch::cancelledLast() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

bool LockWatch::runHeldLast() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_.waiting && !last_.run.isEmpty();
}

QString LockWatch::lookErrorOfLast() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lookError_;
}

QString LockWatch::holdersOfLast()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_.waiting ? last_.holders : QString();
}

QString LockWatch::upgradeUnderWay() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return upgrade_;
}

QString LockWatch::lookUpgrade()
{
    // An upgrade holds the version's table in exclusive mode, which only the
    // owner and the administrator may; its start from the owner's function.
    if (!ensureSide())
        return QString();
    Result r(PQexec(side_, "select l.pid, pg_catalog.to_regprocedure('public.m_aktualizacja_od(integer)') is not null "
                           "from pg_catalog.pg_locks l where l.locktype = 'relation' and l.granted and l.mode in "
                           "('ExclusiveLock', 'AccessExclusiveLock') and l.relation = pg_catalog.to_regclass("
                           "'public.wersja_schematu') and l.database = (select d.oid from pg_catalog.pg_database d "
                           "where d.datname = pg_catalog.current_database()) limit 1"));
    if (r.text(0, 0).isEmpty() || r.text(0, 1) != "t")
        return r.text(0, 0).isEmpty() ? QString() : "sesja " + r.text(0, 0);
    const QByteArray pid = r.text(0, 0).toUtf8();
    const char *values[] = {pid.constData()};
    Result t(PQexecParams(side_, "select public.m_aktualizacja_od($1::integer)", 1, nullptr, values, nullptr, nullptr, 0));
    return "sesja " + r.text(0, 0) + (t.text(0, 0).isEmpty() ? QString() : ", od " + t.text(0, 0));
}

void LockWatch::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (running_ && pid_ != 0) || sideStale(); });
        if (stop_)
            return;
        if (sideStale()) {
            lock.unlock();
            closeSide();
            lock.lock();
            continue;
        }
        const unsigned generation = generation_;
        const auto changed = [this, generation] { return stop_ || generation_ != generation; };
        if (wake_.wait_until(lock, started_ + kFirstLook, changed))
            continue;
        watchStatement(lock, generation);
        // Until this statement ends: nothing more to do for it.
        wake_.wait(lock, changed);
    }
}

void LockWatch::watchStatement(std::unique_lock<std::mutex> &lock, unsigned generation)
{
    const auto changed = [this, generation] { return stop_ || generation_ != generation; };
    upgradeFor_.clear();
    while (!changed()) {
        const int pid = pid_;
        lock.unlock();
        Sample s = sample(pid);
        // An upgrade holds every table: what the waits met (or a look that
        // failed on a table it holds) is its work. Looked at again only
        // when the holders change.
        QString upgrade;
        const bool lookUp = !s.error.isEmpty() || (s.waiting && s.sessions != upgradeFor_);
        if (lookUp) {
            upgrade = lookUpgrade();
            upgradeFor_ = s.error.isEmpty() ? s.sessions : QString();
        }
        lock.lock();
        if (changed())
            return;
        if (lookUp)
            upgrade_ = upgrade;
        if (!s.error.isEmpty() && upgrade_.isEmpty())
            lookError_ = s.error;
        account(s);
        // Behind an update run's step the save is refused after the wait
        // anyway: it is not kept waiting for that. Nor is a wait the watch
        // cannot see: the clerk is told why (an upgrade's waits end at the
        // server's lock_timeout, told as the upgrade's).
        const bool useless = !s.run.isEmpty() || (!s.error.isEmpty() && upgrade_.isEmpty());
        if ((s.waiting || !s.error.isEmpty()) && (useless || doneMs_ + currentMs_ >= limitMs_)) {
            // Taken as cancelled before the cancel is sent: the statement
            // may fail of it before the answer comes back.
            const bool before = cancelled_;
            cancelled_ = true;
            lock.unlock();
            const bool sent = cancelIfWaiting(pid, s.query);
            lock.lock();
            // Not sent: as it was, unless the next statement began since.
            if (!sent && (generation_ == generation || (generation_ == generation + 1 && !running_)))
                cancelled_ = before;
            if (sent || changed())
                return;
        }
        if (wake_.wait_for(lock, kInterval, changed))
            return;
    }
}

// Under mutex_: a wait seen again grows; another one (other row, or shorter
// than the one seen before) starts after the last one ended.
void LockWatch::account(const Sample &s)
{
    const QString what = s.table + u'|' + s.row;
    if (!s.waiting || what != currentWhat_ || s.waitedMs < currentMs_) {
        doneMs_ += currentMs_;
        currentMs_ = 0;
        currentWhat_.clear();
    }
    if (!s.waiting)
        return;
    currentMs_ = s.waitedMs;
    currentWhat_ = what;
    last_ = s;
}

LockWatch::Sample LockWatch::sample(int pid)
{
    Sample s;
    if (pid == 0)
        return s;
    if (!ensureSide()) {
        s.error = QStringLiteral("Nie udało się połączyć drugiej sesji, która sprawdza, na co czeka zapis: %1")
                      .arg(sideError_);
        return s;
    }
    const QByteArray value = QByteArray::number(pid);
    const char *values[] = {value.constData()};
    // Whom it waits for as the clerk reads it, read with the wait: nothing
    // is asked of the server when the program's thread needs the text.
    Result r(PQexecParams(side_,
                          "select w.sesje, w.czeka_ms, w.tabela, w.wiersz, w.aktualizacja, "
                          "public.m_kto_trzyma(w.sesje, w.tabela, w.wiersz, w.aktualizacja), "
                          "(select a.query_start from pg_catalog.pg_stat_get_activity($1::integer) a) "
                          "from public.m_czekanie($1::integer) w",
                          1, nullptr, values, nullptr, nullptr, 0));
    if (!r.ok()) {
        s.error = QStringLiteral("Nie udało się sprawdzić, na co czeka zapis: %1").arg(r.error(side_));
        if (PQstatus(side_) != CONNECTION_OK) {
            closeSide();
            return s;
        }
        // Which statement it was, so that only that one is cancelled.
        Result q(PQexecParams(side_, "select a.query_start from pg_catalog.pg_stat_get_activity($1::integer) a", 1,
                              nullptr, values, nullptr, nullptr, 0));
        s.query = q.text(0, 0);
        return s;
    }
    if (!r.has(0, 0))
        return s;
    s.waiting = true;
    s.sessions = r.text(0, 0);
    s.waitedMs = r.text(0, 1).toDouble();
    s.table = r.text(0, 2);
    s.row = r.text(0, 3);
    s.run = r.text(0, 4);
    s.holders = r.text(0, 5);
    s.query = r.text(0, 6);
    return s;
}

// The server cancels the statement only while it still waits for a lock,
// and only the one seen waiting (by when it started): never the next one
// the program sent meanwhile.
bool LockWatch::cancelIfWaiting(int pid, const QString &query)
{
    if (pid == 0 || query.isEmpty() || !ensureSide())
        return false;
    const QByteArray value = QByteArray::number(pid);
    const QByteArray started = query.toUtf8();
    const char *values[] = {value.constData(), started.constData()};
    Result r(PQexecParams(side_,
                          "select pg_catalog.pg_cancel_backend($1::integer) "
                          "from pg_catalog.pg_stat_get_activity($1::integer) a "
                          "where a.query_start = $2::timestamptz "
                          "and pg_catalog.cardinality(pg_catalog.pg_blocking_pids($1::integer)) > 0",
                          2, nullptr, values, nullptr, nullptr, 0));
    return r.text(0, 0) == QLatin1String("t");
}

// Under mutex_: the second session is of other parameters than the
// watched one's, or of none.
bool LockWatch::sideStale() const { return side_ && (pid_ == 0 || sideParams_ != paramsGeneration_); }

bool LockWatch::ensureSide()
{
    ConnectionParams p;
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        p = params_;
        generation = paramsGeneration_;
    }
    if (side_ && sideParams_ == generation && PQstatus(side_) == CONNECTION_OK)
        return true;
    if (sideParams_ != generation)
        sideFailedAt_ = Clock::time_point();
    closeSide();
    if (sideFailedAt_ != Clock::time_point() && Clock::now() - sideFailedAt_ < kSideRetry)
        return false;
    const QByteArray host = p.host.toUtf8(), port = p.port > 0 ? QByteArray::number(p.port) : QByteArray(),
                     user = p.user.toUtf8(), password = p.password.toUtf8(), db = p.database.toUtf8();
    const char *keys[] = {"host", "port", "user", "password", "dbname", "application_name",
                          "client_encoding", "connect_timeout", "options", nullptr};
    const char *values[] = {host.isEmpty() ? nullptr : host.constData(),
                            port.isEmpty() ? nullptr : port.constData(), user.constData(),
                            password.constData(), db.constData(), "rolvana (czekanie)", "UTF8", "3",
                            "-c lock_timeout=1000 -c statement_timeout=2000", nullptr};
    side_ = PQconnectdbParams(keys, values, 0);
    sideParams_ = generation;
    if (PQstatus(side_) == CONNECTION_OK)
        return true;
    sideError_ = QString::fromUtf8(PQerrorMessage(side_)).trimmed();
    closeSide();
    sideFailedAt_ = Clock::now();
    return false;
}

void LockWatch::closeSide()
{
    if (side_)
        PQfinish(side_);
    side_ = nullptr;
}

} // namespace platform::db
