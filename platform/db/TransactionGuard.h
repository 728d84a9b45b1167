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

#include <memory>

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

} // namespace platform::db
