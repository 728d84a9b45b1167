/*
 * Holds a named savepoint of the connection: release keeps the work, rollback returns to the
 * savepoint and then releases it, and the destructor rolls back one still active.
 */
#include "platform/db/Savepoint.h"

#include "platform/db/Connection.h"

namespace platform::db {

Savepoint::Savepoint(Connection *connection)
    : connection_(connection), name_(connection->setSavepoint())
{
}

Savepoint::~Savepoint()
{
    if (!active_)
        return;
    try {
        rollback();
    } catch (...) {
        // Unwinding already; the transaction's own rollback undoes the rest.
    }
}

void Savepoint::release()
{
    // Cleared first, so a failing call is not retried by the destructor.
    active_ = false;
    connection_->releaseSavepoint(name_);
}

void Savepoint::rollback()
{
    active_ = false;
    connection_->rollbackToSavepoint(name_);
    connection_->releaseSavepoint(name_);
}

} // namespace platform::db
