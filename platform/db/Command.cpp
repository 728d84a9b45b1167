/*
 * Command holds a statement text, its :name parameters and a time-out in seconds. execute checks
 * the connection through ensureOpen and sets statement_timeout for that one run with TimeoutScope.
 * It then hands the text and a parameter lookup to SqlExecutor::run and returns the rows it
 * affected.
 */
#include "platform/db/Command.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlExecutor.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace platform::db {

namespace {

// Sets statement_timeout for one execution and puts the previous value back
// afterwards; inside a transaction the setting is local to it, so that a
// rollback cannot leave it behind either.
class TimeoutScope {
public:
    TimeoutScope(Connection *connection, int seconds)
        : connection_(connection), local_(connection->inTransaction())
    {
        // A time-out of zero or below sets nothing, so active_ stays false and the destructor puts
        // nothing back.
        if (seconds <= 0)
            return;
        // statement_timeout is given in milliseconds: a time-out of 30 s is sent as '30000'.
        QSqlQuery query = set(QString::number(seconds * 1000));
        // Column 0 of the returned row is kept as the value the destructor puts back.
        if (query.next()) {
            previous_ = query.value(0).toString();
            active_ = true;
        }
    }
    ~TimeoutScope()
    {
        if (!active_)
            return;
        try {
            set(previous_);
        } catch (const DbError &) {
            // The transaction was aborted; its rollback drops the local setting.
        }
    }
    TimeoutScope(const TimeoutScope &) = delete;
    TimeoutScope &operator=(const TimeoutScope &) = delete;

private:
    QSqlQuery set(const QString &value) const
    {
        QSqlQuery query(connection_->database());
        const QString sql = QStringLiteral("select current_setting('statement_timeout'), "
                                           "set_config('statement_timeout', %1, %2)")
                                .arg(quote(value), QLatin1String(local_ ? "true" : "false"));
        if (!query.exec(sql))
            throw connection_->statementFailed(query.lastError());
        return query;
    }

    Connection *connection_;
    bool local_;
    bool active_ = false;
    QString previous_;
};

} // namespace

void Command::setParam(const QString &name, const QVariant &value)
{
    // A leading colon is dropped, so ":id" and "id" name the same parameter. A name already set,
    // compared without regard to case, takes the new value instead of getting a second entry.
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (auto &param : params_) {
        if (param.first.compare(key, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    params_.emplace_back(key, value);
}

int Command::execute()
{
    if (!connection_)
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."));
    connection_->ensureOpen();
    const auto lookup = [this](const QString &name) {
        for (const auto &param : params_)
            if (param.first.compare(name, Qt::CaseInsensitive) == 0)
                return param.second;
        return QVariant();
    };
    // It is declared before the statement runs, so the time-out covers it and is put back whether
    // execute returns or throws.
    TimeoutScope timeout(connection_, timeout_);
    QSqlQuery query = SqlExecutor::run(connection_, sql_, lookup);
    return SqlExecutor::affectedRows(query);
}

} // namespace platform::db
