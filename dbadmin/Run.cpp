/*
 * Supports the administrator's program with role names and sessions. ownerRole, groupRoles and
 * operatorRights derive role names and right lists from a database name, and adminSession opens
 * the administrator's connection. OwnerLogin gives the owner role a temporary login with a random
 * password: the constructor opens it and the destructor closes it. While it exists, connect and
 * psql work as that role on the same host and port as the administrator's session.
 */
#include "dbadmin/Run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace dbadmin {

std::string ownerRole(const std::string &database)
{
    // For example, database "rej" gives "rej_wlasciciel".
    return database + "_wlasciciel";
}

namespace {

const char *const kAccess = "dostep";
const char *const kRights[] = {"m_adm", "m_przeglad", "m_slowniki", "m_wydruk", "m_zmiana"};

// Administrator sessions search only pg_catalog and pg_temp, so an unqualified name never resolves
// into the database's own schemas.
const char *kOptions = "-c search_path=pg_catalog,pg_temp -c client_min_messages=warning";

std::string randomPassword()
{
    std::ifstream in("/dev/urandom", std::ios::binary);
    // 24 random bytes written as two hex digits each give a 48-character password.
    unsigned char bytes[24];
    if (!in.read(reinterpret_cast<char *>(bytes), sizeof bytes))
        throw Failure("Nie można odczytać /dev/urandom.");
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

} // namespace

// For database "r" this gives "r_dostep,r_m_adm,r_m_przeglad,r_m_slowniki,r_m_wydruk,r_m_zmiana".
std::string groupRoles(const std::string &database)
{
    std::string s = database + "_" + kAccess;
    for (const char *r : kRights)
        s += "," + database + "_" + r;
    return s;
}

// This builds an array literal: "{m_adm,m_przeglad,m_slowniki,m_wydruk,m_zmiana}".
std::string operatorRights()
{
    std::string s;
    for (const char *r : kRights)
        s += (s.empty() ? "{" : ",") + std::string(r);
    return s + "}";
}

std::unique_ptr<Connection> adminSession(const std::string &database)
{
    return std::make_unique<Connection>(std::map<std::string, std::string>{
        {"dbname", database}, {"options", kOptions}, {"application_name", "rolvana-db"}});
}

void OwnerLogin::clear(Connection &admin, const std::string &role)
{
    // close_login returns SQL text to run; it is empty when there is nothing to close.
    const std::string s = admin.exec(sqlText("admin.sql", "close_login"), {role}).value();
    if (!s.empty())
        admin.run(s);
}

OwnerLogin::OwnerLogin(Connection &admin, const std::string &database)
    : admin_(admin), database_(database), role_(ownerRole(database)), password_(randomPassword())
{
    // Host and port are copied from the administrator's connection so the owner's sessions and
    // psql reach the same server.
    host_ = PQhost(admin.raw()) ? PQhost(admin.raw()) : "";
    port_ = PQport(admin.raw()) ? PQport(admin.raw()) : "";
    // Any login a previous run left is closed before a new one is opened.
    clear(admin, role_);
    // The password is encrypted on the client, so only the SCRAM verifier goes into the statement.
    char *verifier = PQencryptPasswordConn(admin.raw(), password_.c_str(), role_.c_str(), "scram-sha-256");
    if (!verifier)
        throw Failure(std::string("Nie można zaszyfrować hasła: ") + PQerrorMessage(admin.raw()));
    const std::string v = verifier;
    PQfreemem(verifier);
    admin.run(admin.exec(sqlText("admin.sql", "open_login"), {role_, v}).value());
}

OwnerLogin::~OwnerLogin()
{
    // A destructor must not throw. If the old session fails, a fresh administrator session is
    // tried, and a second failure is only reported.
    try {
        clear(admin_, role_);
        return;
    } catch (const std::exception &) {
        // His session lost (the server restarted under the run): a new one.
    }
    try {
        clear(*adminSession(), role_);
    } catch (const std::exception &e) {
        std::cerr << "Nie usunięto loginu roli " << role_ << " (" << e.what()
                  << "): zrobi to następne uruchomienie." << std::endl;
    }
}

std::unique_ptr<Connection> OwnerLogin::connect() const
{
    std::map<std::string, std::string> p{{"dbname", database_}, {"user", role_},    {"password", password_},
                                         {"options", kOptions},  {"application_name", "rolvana-db"}};
    if (!host_.empty())
        p["host"] = host_;
    if (!port_.empty())
        p["port"] = port_;
    return std::make_unique<Connection>(p);
}

bool OwnerLogin::psql(const std::vector<std::string> &args) const
{
    const pid_t pid = fork();
    if (pid < 0)
        throw Failure("Nie można uruchomić psql.");
    if (pid == 0) {
        if (!host_.empty())
            setenv("PGHOST", host_.c_str(), 1);
        if (!port_.empty())
            setenv("PGPORT", port_.c_str(), 1);
        setenv("PGUSER", role_.c_str(), 1);
        setenv("PGPASSWORD", password_.c_str(), 1);
        setenv("PGDATABASE", database_.c_str(), 1);
        // psql sessions search public, unlike kOptions, because the SQL files create and use the
        // register's objects there.
        setenv("PGOPTIONS", "-c search_path=public -c client_min_messages=warning", 1);
        setenv("PGAPPNAME", "rolvana-db", 1);
        // These are unset so a service file or password file cannot override the values set above.
        unsetenv("PGSERVICE");
        unsetenv("PGPASSFILE");
        // Only stdout is silenced; stderr stays, so psql's errors still show.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        // -X skips psqlrc, and ON_ERROR_STOP=1 makes psql exit non-zero at the first error.
        std::vector<std::string> all{"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // The child exits with 127 when psql cannot be started.
        _exit(127);
    }
    int status = 0;
    // waitpid is retried while a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The result is true only for a normal exit with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace dbadmin
