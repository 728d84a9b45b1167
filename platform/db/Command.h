#pragma once
// Ad-hoc statements that return no rows, with :name parameters and a time-out.

#include <QString>
#include <QVariant>
#include <vector>

namespace platform::db {

class Connection;

class Command {
public:
    explicit Command(Connection *connection = nullptr) : connection_(connection) {}
    void setConnection(Connection *connection) { connection_ = connection; }
    void setCommandText(const QString &sql) { sql_ = sql; params_.clear(); }
    QString commandText() const { return sql_; }
    void setParam(const QString &name, const QVariant &value);
    // Seconds; 0 = no limit. A statement running longer fails with DbError.
    void setTimeout(int seconds) { timeout_ = seconds; }
    int timeout() const { return timeout_; }
    // Runs the text (which may hold several statements when it has no
    // parameters); returns the rows affected by the last one.
    int execute();

private:
    Connection *connection_;
    QString sql_;
    std::vector<std::pair<QString, QVariant>> params_;
    int timeout_ = 30;
};

} // namespace platform::db
