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
    closeSide();
}

void LockWatch::attach(const ConnectionParams &params, int pid)
{
    {
        // A session of another server or login is not kept.
        std::lock_guard<std::mutex> side(sideMutex_);
        closeSideLocked();
        sideFailedAt_ = Clock::time_point();
        params_ = params;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid_ = pid;
        running_ = false;
        doneMs_ = currentMs_ = 0;
        currentWhat_.clear();
    }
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
    wake_.notify_all();
    closeSide();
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
        running_ = true;
        ++generation_;
        started_ = Clock::now();
    }
    wake_.notify_all();
}

void LockWatch::statementEnded()
{
    // Waits for a cancel being sent: it reaches this statement or none.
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

QString LockWatch::holdersOfLast()
{
    Sample s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s = last_;
    }
    if (!s.waiting)
        return QString();
    std::lock_guard<std::mutex> side(sideMutex_);
    if (!ensureSide())
        return QString();
    const QByteArray sessions = s.sessions.toUtf8();
    const QByteArray table = s.table.toUtf8();
    const QByteArray row = s.row.toUtf8();
    const QByteArray run = s.run.toUtf8();
    const char *values[] = {sessions.constData(), s.table.isEmpty() ? nullptr : table.constData(),
                            s.row.isEmpty() ? nullptr : row.constData(), s.run.isEmpty() ? nullptr : run.constData()};
    Result r(PQexecParams(side_, "select public.m_kto_trzyma($1::integer[], $2::oid, $3::tid, $4::integer)", 4,
                          nullptr, values, nullptr, nullptr, 0));
    return r.text(0, 0);
}

QString LockWatch::upgradeUnderWay()
{
    // An upgrade holds the version's table in exclusive mode, which only the
    // owner and the administrator may; its start from the owner's function.
    std::lock_guard<std::mutex> side(sideMutex_);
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
        wake_.wait(lock, [this] { return stop_ || (running_ && pid_ != 0); });
        if (stop_)
            return;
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
    while (!changed()) {
        lock.unlock();
        const Sample s = sample();
        lock.lock();
        if (changed())
            return;
        account(s);
        // Behind an update run's step the save is refused after the wait
        // anyway: it is not kept waiting for that.
        const bool useless = !s.run.isEmpty();
        if (s.waiting && (useless || doneMs_ + currentMs_ >= limitMs_) && cancelIfWaiting()) {
            cancelled_ = true;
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

LockWatch::Sample LockWatch::sample()
{
    Sample s;
    int pid;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid = pid_;
    }
    std::lock_guard<std::mutex> side(sideMutex_);
    if (pid == 0 || !ensureSide())
        return s;
    const QByteArray value = QByteArray::number(pid);
    const char *values[] = {value.constData()};
    Result r(PQexecParams(side_,
                          "select w.sesje, w.czeka_ms, w.tabela, w.wiersz, w.aktualizacja "
                          "from public.m_czekanie($1::integer) w",
                          1, nullptr, values, nullptr, nullptr, 0));
    if (!r.has(0, 0)) {
        if (PQstatus(side_) != CONNECTION_OK)
            closeSideLocked();
        return s;
    }
    s.waiting = true;
    s.sessions = r.text(0, 0);
    s.waitedMs = r.text(0, 1).toDouble();
    s.table = r.text(0, 2);
    s.row = r.text(0, 3);
    s.run = r.text(0, 4);
    return s;
}

// Under mutex_, so that the statement does not end meanwhile: the server
// cancels it only while it still waits for a lock.
bool LockWatch::cancelIfWaiting()
{
    std::lock_guard<std::mutex> side(sideMutex_);
    if (!ensureSide())
        return false;
    const QByteArray value = QByteArray::number(pid_);
    const char *values[] = {value.constData()};
    Result r(PQexecParams(side_,
                          "select pg_catalog.pg_cancel_backend($1::integer) "
                          "where pg_catalog.cardinality(pg_catalog.pg_blocking_pids($1::integer)) > 0",
                          1, nullptr, values, nullptr, nullptr, 0));
    return r.text(0, 0) == QLatin1String("t");
}

// Under sideMutex_.
bool LockWatch::ensureSide()
{
    if (side_ && PQstatus(side_) == CONNECTION_OK)
        return true;
    closeSideLocked();
    if (sideFailedAt_ != Clock::time_point() && Clock::now() - sideFailedAt_ < kSideRetry)
        return false;
    const ConnectionParams &p = params_;
    const QByteArray host = p.host.toUtf8(), port = p.port > 0 ? QByteArray::number(p.port) : QByteArray(),
                     user = p.user.toUtf8(), password = p.password.toUtf8(), db = p.database.toUtf8();
    const char *keys[] = {"host", "port", "user", "password", "dbname", "application_name",
                          "client_encoding", "connect_timeout", "options", nullptr};
    const char *values[] = {host.isEmpty() ? nullptr : host.constData(),
                            port.isEmpty() ? nullptr : port.constData(), user.constData(),
                            password.constData(), db.constData(), "rolvana (czekanie)", "UTF8", "3",
                            "-c lock_timeout=1000 -c statement_timeout=2000", nullptr};
    side_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(side_) == CONNECTION_OK)
        return true;
    closeSideLocked();
    sideFailedAt_ = Clock::now();
    return false;
}

void LockWatch::closeSide()
{
    std::lock_guard<std::mutex> side(sideMutex_);
    closeSideLocked();
    sideFailedAt_ = Clock::time_point();
}

void LockWatch::closeSideLocked()
{
    if (side_)
        PQfinish(side_);
    side_ = nullptr;
}

} // namespace platform::db
