/*
 * Implements the libpq layer and the file helpers. Each connection is built from a keyword map.
 * Every statement's result passes through check, which keeps a successful result and turns any
 * other outcome into a DbError carrying the SQLSTATE. Each connection collects its server notices
 * until takeNotices empties the list. sqlText picks named statements out of dbadmin/sql files
 * under sourceRoot.
 */
#include "dbadmin/Pg.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dbadmin {

Result &Result::operator=(Result &&o) noexcept
{
    // The self-move guard keeps a result from freeing itself; otherwise the old result is freed
    // before the other is taken over.
    if (this != &o) {
        PQclear(r_);
        r_ = o.r_;
        o.r_ = nullptr;
    }
    return *this;
}

Connection::Connection(const std::map<std::string, std::string> &params)
{
    std::vector<const char *> keys, values;
    for (const auto &[k, v] : params) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    // Both arrays need a trailing null, which libpq uses to find their end.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    c_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(c_) != CONNECTION_OK)
        throw DbError("", PQerrorMessage(c_));
    // The receiver stores this pointer. Connection cannot be copied, so the pointer stays valid
    // for the connection's life.
    PQsetNoticeReceiver(c_, &Connection::onNotice, this);
}

void Connection::onNotice(void *self, const PGresult *r)
{
    const char *m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (m)
        static_cast<Connection *>(self)->notices_.emplace_back(m);
}

std::vector<std::string> Connection::takeNotices()
{
    std::vector<std::string> n;
    n.swap(notices_);
    return n;
}

Result Connection::check(PGresult *r)
{
    // The result is wrapped first, so the PGresult is freed even when check throws. A null result
    // counts as a fatal error.
    Result res(r);
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY)
        return res;
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(c_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // A lost connection gives no SQLSTATE of the server.
    const bool lost = PQstatus(c_) != CONNECTION_OK;
    // The state is left empty when the connection is gone, so connectionLost() reports true.
    throw DbError(state && !lost ? state : "", message);
}

Result Connection::exec(const std::string &sql, const std::vector<Param> &params)
{
    std::vector<const char *> values;
    for (const auto &p : params)
        values.push_back(p ? p->c_str() : nullptr);
    return check(PQexecParams(c_, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

void Connection::run(const std::string &sql)
{
    // PQexec accepts several statements in one string, so a whole file can run here; only the last
    // result is checked.
    check(PQexec(c_, sql.c_str()));
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Brak pliku " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string sourceRoot()
{
    const char *root = std::getenv("ROLVANA_ROOT");
    // An empty ROLVANA_ROOT falls back to the compiled-in source directory.
    return root && *root ? root : ROLVANA_SOURCE_DIR;
}

std::vector<std::string> sqlFiles(const std::string &dir)
{
    std::vector<std::string> files;
    std::error_code e;
    // The error_code overload makes a missing directory yield no files instead of throwing.
    for (const auto &f : std::filesystem::directory_iterator(dir, e))
        if (f.path().extension() == ".sql")
            files.push_back(f.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string sqlText(const std::string &file, const std::string &name)
{
    const std::string text = readFile(sourceRoot() + "/dbadmin/sql/" + file);
    const std::string mark = "-- @" + name + "\n";
    size_t at = 0;
    // A match counts only at the start of the text or right after a newline. For a mid-line match
    // the search restarts one character later, so "x -- @me\n" is skipped.
    while ((at = text.find(mark, at)) != std::string::npos && at != 0 && text[at - 1] != '\n')
        ++at;
    if (at == std::string::npos)
        throw std::runtime_error("Brak polecenia " + name + " w dbadmin/sql/" + file);
    at += mark.size();
    const size_t end = text.find("\n-- @", at);
    // end + 1 keeps the newline that ends the statement's last line.
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

} // namespace dbadmin
