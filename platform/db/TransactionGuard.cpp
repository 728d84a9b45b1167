/*
 * Begins a real transaction, or a Savepoint when one is already open, and commit and rollback act
 * on whichever the constructor chose. Both set done_ before acting, so a commit or rollback that
 * throws is not repeated by the destructor, which rolls back only an unfinished guard and swallows
 * its errors.
 */
#include "platform/db/TransactionGuard.h"

#include "platform/db/Connection.h"
#include "platform/db/Savepoint.h"

#include <QThread>

namespace platform::db {

TransactionGuard::TransactionGuard(Connection *connection) : connection_(connection)
{
    if (connection_->inTransaction())
        savepoint_ = std::make_unique<Savepoint>(connection_);
    else
        connection_->beginTrans();
}

TransactionGuard::~TransactionGuard()
{
    if (done_)
        return;
    try {
        rollback();
    } catch (...) {
        // Unwinding already; a lost server has ended the transaction anyway.
    }
}

void TransactionGuard::commit()
{
    done_ = true;
    if (savepoint_)
        savepoint_->release();
    else
        connection_->commitTrans();
}

void TransactionGuard::rollback()
{
    done_ = true;
    if (savepoint_)
        savepoint_->rollback();
    else
        connection_->rollbackTrans();
}

bool savedOutsideTransaction(Connection *connection) { return !connection->inTransaction(); }

void pauseBeforeRetry() { QThread::msleep(retryPauseMs()); }

} // namespace platform::db
