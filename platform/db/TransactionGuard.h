#pragma once
// One transaction for the rows a form writes together: begun on
// construction, kept by commit(), rolled back by the destructor when not
// committed (an exception, platform::Abort, an early return).
//
//     TransactionGuard transaction(dmRolvana->ADO);
//     ... write the rows ...
//     transaction.commit();
//
// Constructed while a transaction is open (a routine with a guard of its own
// called from a form's guarded save), it works on a savepoint of that
// transaction instead: its commit keeps the work for the outer transaction to
// commit, its rollback undoes only its own.

#include "platform/db/DbError.h"

#include <memory>
#include <utility>

namespace platform::db {

class Connection;
class Savepoint;

class TransactionGuard {
public:
    // Throws DbError when the transaction cannot begin.
    explicit TransactionGuard(Connection *connection);
    // Not committed: rolls back; never throws.
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Commits (nested: releases the savepoint). A failing commit has rolled
    // back already and throws DbError with the server's first error.
    void commit();
    // Rolls back now rather than in the destructor.
    void rollback();
    bool nested() const { return savepoint_ != nullptr; }

private:
    Connection *connection_;
    std::unique_ptr<Savepoint> savepoint_;
    bool done_ = false;
};

// Whether no transaction is open on connection (saveTriedTwice may run a
// save again).
bool savedOutsideTransaction(Connection *connection);
// Lets the other side of a broken-off save go first.
void pauseBeforeRetry();

// Runs save, which writes its rows in a transaction of its own (a guard
// begun and committed inside it) from what the clerk gave it, and returns
// what it returns. When the server broke that transaction off, as the
// victim of a deadlock or as a serialization failure (another save got in
// its way and goes first), it is run once more after a short pause, if
// again() says that save left what it writes from as it found it; a second
// failure goes to the caller. Inside a caller's transaction it runs once:
// the whole of that transaction was broken off, its caller's to run.
template <typename Save, typename Again>
auto saveTriedTwice(Connection *connection, Save &&save, Again &&again) -> decltype(save())
{
    if (!savedOutsideTransaction(connection))
        return save();
    try {
        return save();
    } catch (const DbError &e) {
        if (!e.retryable() || !again())
            throw;
        pauseBeforeRetry();
    }
    return save();
}

template <typename Save>
auto saveTriedTwice(Connection *connection, Save &&save) -> decltype(save())
{
    return saveTriedTwice(connection, std::forward<Save>(save), [] { return true; });
}

} // namespace platform::db
