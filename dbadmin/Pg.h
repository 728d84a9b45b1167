// A small RAII layer over libpq for the administrator's program: a
// connection, a result, errors carrying the server's SQLSTATE.
#pragma once

#include <libpq-fe.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbadmin {

// A statement the server refused (sqlState set) or a connection lost (empty).
class DbError : public std::runtime_error {
public:
    DbError(std::string sqlState, const std::string &message)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string &sqlState() const { return sqlState_; }
    bool connectionLost() const { return sqlState_.empty() || sqlState_.rfind("08", 0) == 0 || sqlState_ == "57P01"; }
    bool lockTimeout() const { return sqlState_ == "55P03"; }
    // duplicate_database, or the catalogue's unique index when two
    // sessions create one name at once
    bool duplicateDatabase() const { return sqlState_ == "42P04" || sqlState_ == "23505"; }
    // internal_error: "tuple concurrently updated", two sessions writing
    // one catalogue row (a database's rights) at once
    bool concurrentCatalogUpdate() const { return sqlState_ == "XX000"; }

private:
    std::string sqlState_;
};

class Result {
public:
    explicit Result(PGresult *r = nullptr) : r_(r) {}
    Result(Result &&o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result &operator=(Result &&o) noexcept;
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ~Result() { PQclear(r_); }

    int rows() const { return PQntuples(r_); }
    bool null(int row, int col) const { return PQgetisnull(r_, row, col); }
    std::string text(int row, int col) const { return PQgetvalue(r_, row, col); }
    // The first column of the first row, empty when none or null.
    std::string value() const { return rows() > 0 && !null(0, 0) ? text(0, 0) : std::string(); }

private:
    PGresult *r_;
};

using Param = std::optional<std::string>;

class Connection {
public:
    // Keywords as libpq takes them; the rest from the PG* environment.
    explicit Connection(const std::map<std::string, std::string> &params);
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection() { PQfinish(c_); }

    // One statement with its values bound ($1, $2, ...).
    Result exec(const std::string &sql, const std::vector<Param> &params = {});
    // Statements of a file, as they are (no values).
    void run(const std::string &sql);
    int backendPid() const { return PQbackendPID(c_); }
    PGconn *raw() { return c_; }
    // Server notices (raise notice) of the statements since the last call.
    std::vector<std::string> takeNotices();

private:
    Result check(PGresult *r);
    static void onNotice(void *self, const PGresult *r);
    PGconn *c_ = nullptr;
    std::vector<std::string> notices_;
};

// A file of the program's SQL (dbadmin/sql/FILE): its statement named NAME,
// marked "-- @NAME" on a line of its own, up to the next mark.
std::string sqlText(const std::string &file, const std::string &name);
std::string readFile(const std::string &path);
std::string sourceRoot();
// The .sql files of DIR in the order they run (by name); none when DIR is missing.
std::vector<std::string> sqlFiles(const std::string &dir);

} // namespace dbadmin
