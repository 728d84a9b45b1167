#pragma once
// Errors of the data-access layer.

#include "platform/db/SqlStates.h"

#include <QString>
#include <stdexcept>

class QSqlError;

namespace platform {

// A silent exception: a handler throws it to cancel the operation in progress
// (a post, a delete, a click) without any message. The central error handler
// swallows it.
struct Abort {};

namespace db {

// A database error carrying the server's message (or the layer's own Polish
// message), shown to the user as it stands.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = QString());
    // The server's message of a driver error, without the driver's prefixes
    // and the server's detail and context lines. A failed connection is told
    // in Polish, naming the login and database of the attempt where it helps.
    static DbError fromSqlError(const QSqlError &error, const QString &login = QString(),
                                const QString &database = QString());
    QString message() const { return message_; }
    // The five-character SQLSTATE of a server error; empty for the layer's own.
    QString sqlState() const { return sqlState_; }
    // The server's context lines of the error (where it waited, in which
    // function), empty when it gave none.
    QString context() const { return context_; }
    void setContext(const QString &context) { context_ = context; }
    // A deadlock or a serialization failure the server broke a statement
    // off with: the statement, or the transaction, may succeed when run
    // again. The register's own final refusal of a row changed since it was
    // read (rowChangedState(), SqlStates.h) is not one: run again it fails again.
    bool retryable() const;

private:
    QString message_;
    QString sqlState_;
    QString context_;
};

// How long a statement broken by a deadlock or a serialization failure
// waits before it is run again (once): the other side goes first.
inline unsigned long retryPauseMs() { return 200; }

// The text of a row that was changed or deleted by another connection since it
// was read.
QString rowChangedMessage();

} // namespace db
} // namespace platform
