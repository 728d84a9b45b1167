#pragma once
// Watches the statements of one connection while they wait for locks other
// sessions hold. A statement that runs longer than a moment is looked at,
// from a thread and a second session of the same login, every tenth of a
// second: whom it waits for by the server's own record (m_czekanie) and for
// how long. What the session waits in all, within one transaction (or one
// statement outside any), is counted; once that reaches the program's limit
// the second session cancels the statement, only while it still waits. The
// holders last seen waiting are what the clerk is told (m_kto_trzyma), also
// when the server's lock_timeout ended a single wait first. A holder idle in
// its transaction past the database's own limit (its operator lifted his)
// is ended by m_czekanie itself, as the server would have ended it. A wait
// for a step of an open update run is cancelled at once: what the step
// writes is the run's until the run ends, and the save would be refused
// after the wait all the same. A look that fails is an error, never "not
// waiting": a statement seen waiting then is cancelled and the clerk told
// why. Every query and connection of the watch runs on its own thread and
// under no lock the program's thread waits for: what the program asks of it
// (whom a wait met, an upgrade under way) was read there already.

#include "platform/db/ConnectionParams.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct pg_conn;

namespace platform::db {

class LockWatch {
public:
    explicit LockWatch(int limitMs);
    ~LockWatch();
    LockWatch(const LockWatch &) = delete;
    LockWatch &operator=(const LockWatch &) = delete;

    // The session watched: its server process and how to reach its server
    // under its login. detach() stops watching and closes the second session.
    void attach(const ConnectionParams &params, int pid);
    void detach();

    // Around each statement; the wait counted so far starts afresh with a
    // statement outside a transaction and with each transaction.
    void statementStarted(bool inTransaction);
    void statementEnded();
    void transactionEnded();

    // Of the last statement: whether this watch cancelled it for waiting too
    // long, and whom it waited for as the clerk reads it (empty when it was
    // never seen waiting).
    bool cancelledLast() const;
    QString holdersOfLast();
    // Whether the last statement waited for a step of an open update run:
    // holdersOfLast() is then the clerk's whole text.
    bool runHeldLast() const;
    // Why the watch could not look at the last statement's waits (in
    // Polish), or empty.
    QString lookErrorOfLast() const;

    // The upgrade of the database to a new version under way (its session
    // and since when, as the clerk reads them), as the last statement's
    // waits met it, or empty. Its transaction holds every table until it
    // ends; what the waits met is then its work, whatever the database's
    // code (an older version's, while the upgrade is not committed) can tell
    // of it.
    QString upgradeUnderWay() const;

    // RAII for one statement.
    class Scope {
    public:
        Scope(LockWatch *watch, bool inTransaction) : watch_(watch)
        {
            if (watch_)
                watch_->statementStarted(inTransaction);
        }
        ~Scope()
        {
            if (watch_)
                watch_->statementEnded();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        LockWatch *watch_;
    };

private:
    struct Sample {
        bool waiting = false;
        double waitedMs = 0; // of the wait going on
        QString sessions;    // {pid,...} as the server writes an array
        QString table;       // oid, or empty
        QString row;         // tid, or empty
        QString run;         // the update run whose step holds it, or empty
        QString holders;     // whom it waits for, as the clerk reads it
        QString query;       // when the statement seen waiting started
        QString error;       // why the look failed, or empty
    };

    // On the watch's thread only, holding no lock.
    void run();
    void watchStatement(std::unique_lock<std::mutex> &lock, unsigned generation);
    Sample sample(int pid);
    QString lookUpgrade();
    bool cancelIfWaiting(int pid, const QString &query);
    bool ensureSide();
    void closeSide();
    // Under mutex_.
    void account(const Sample &s);
    bool sideStale() const;

    const int limitMs_;
    mutable std::mutex mutex_; // guards what follows; never held over a query
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    int pid_ = 0;
    bool running_ = false;
    unsigned generation_ = 0;
    std::chrono::steady_clock::time_point started_;
    double doneMs_ = 0;      // waits ended within the budget's span
    double currentMs_ = 0;   // the wait going on, as last seen
    QString currentWhat_;    // what that wait is for
    bool cancelled_ = false; // of the statement running or last run
    Sample last_;            // the last sample that found it waiting
    QString lookError_;      // of the statement running or last run
    QString upgrade_;        // what its waits met of an upgrade
    ConnectionParams params_;
    unsigned paramsGeneration_ = 0;

    // The second session: the watch's thread's alone.
    pg_conn *side_ = nullptr;
    unsigned sideParams_ = 0;
    std::chrono::steady_clock::time_point sideFailedAt_;
    QString sideError_;
    QString upgradeFor_; // the sessions lookUpgrade() last looked at
};

} // namespace platform::db
