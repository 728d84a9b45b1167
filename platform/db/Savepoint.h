#pragma once
// A savepoint of the open transaction for as long as it lives: a run that
// tolerates an error in one step rolls back to it and goes on.
//
//     Savepoint step(connection);
//     try { command.execute(); step.release(); }
//     catch (const DbError &) { step.rollback(); /* tolerated */ }

#include <QString>

namespace platform::db {

class Connection;

class Savepoint {
public:
    // Throws DbError when no transaction is open.
    explicit Savepoint(Connection *connection);
    // Still active: rolls back to the savepoint and releases it; never throws.
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    // Keeps the work done since; the savepoint is gone.
    void release();
    // Undoes the work done since (and the error that aborted the transaction),
    // and releases the savepoint.
    void rollback();
    bool active() const { return active_; }
    QString name() const { return name_; }

private:
    Connection *connection_;
    QString name_;
    bool active_ = true;
};

} // namespace platform::db
