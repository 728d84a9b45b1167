#pragma once
// One clerk's own connection for the model test of register changes, on
// plain libpq: a statement can be sent and left waiting (for a lock another
// clerk holds) while the test goes on with other connections on the same
// thread. Values come back as text, null apart.

#include "platform/db/ConnectionParams.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace clerkmodel {

using Value = std::optional<std::string>;

struct Result {
    bool ok = false;
    std::string sqlstate; // empty on success or when the connection was lost
    std::string message;  // the server's primary message of a refusal
    std::vector<std::vector<Value>> rows;

    // A refusal the test itself provoked or caused by its timeouts, a
    // deadlock the server broke, or a session it killed: not a clerk's message.
    bool byTimeoutOrKill() const
    {
        return sqlstate == "55P03" || sqlstate == "57014" || sqlstate == "40P01" || sqlstate == "57P01"
               || sqlstate.rfind("08", 0) == 0 || sqlstate.empty();
    }
    Value first() const { return rows.empty() || rows[0].empty() ? Value() : rows[0][0]; }
};

class Session {
public:
    explicit Session(platform::db::ConnectionParams p, std::string settings = {})
        : params_(std::move(p)), settings_(std::move(settings))
    {
        connect();
    }
    ~Session() { PQfinish(conn_); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const std::string &login() const { return login_; }
    int pid() const { return pid_; }
    bool alive() const { return PQstatus(conn_) == CONNECTION_OK; }
    bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    // A new connection in place of a lost or killed one.
    void connect()
    {
        PQfinish(conn_);
        login_ = params_.user.toStdString();
        const std::string host = params_.host.toStdString(), port = std::to_string(params_.port),
                          pw = params_.password.toStdString(), db = params_.database.toStdString();
        const char *keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char *values[] = {host.c_str(), port.c_str(), login_.c_str(), pw.c_str(), db.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error("connection of " + login_ + ": " + PQerrorMessage(conn_));
        if (!settings_.empty())
            run(settings_);
        pid_ = PQbackendPID(conn_);
    }

    Result run(const std::string &sql)
    {
        send(sql);
        return take();
    }

    void send(const std::string &sql)
    {
        if (!PQsendQuery(conn_, sql.c_str()))
            pendingError_ = PQerrorMessage(conn_);
    }
    // Whether the statement sent has its answer, waiting at most ms.
    bool ready(int ms)
    {
        if (!pendingError_.empty())
            return true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (!PQconsumeInput(conn_) || !PQisBusy(conn_))
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{PQsocket(conn_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        }
    }
    // The answer of the statement sent (waits for it).
    Result take()
    {
        Result r;
        if (!pendingError_.empty()) {
            r.message = pendingError_;
            pendingError_.clear();
            return r;
        }
        r.ok = true;
        while (PGresult *res = PQgetResult(conn_)) {
            const ExecStatusType st = PQresultStatus(res);
            if (st == PGRES_TUPLES_OK) {
                for (int i = 0; i < PQntuples(res); ++i) {
                    std::vector<Value> row;
                    for (int j = 0; j < PQnfields(res); ++j)
                        row.push_back(PQgetisnull(res, i, j) ? Value() : Value(PQgetvalue(res, i, j)));
                    r.rows.push_back(std::move(row));
                }
            } else if (st != PGRES_COMMAND_OK) {
                r.ok = false;
                const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
                const char *text = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
                r.sqlstate = state ? state : "";
                r.message = text ? text : PQerrorMessage(conn_);
            }
            PQclear(res);
        }
        return r;
    }

private:
    platform::db::ConnectionParams params_;
    std::string settings_;
    std::string login_;
    std::string pendingError_;
    PGconn *conn_ = nullptr;
    int pid_ = 0;
};

} // namespace clerkmodel
