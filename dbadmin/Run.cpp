#include "dbadmin/Run.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace dbadmin {

std::string ownerRole(const std::string &database)
{
    return database + "_wlasciciel";
}

namespace {

const char *kOptions = "-c search_path=pg_catalog,pg_temp -c client_min_messages=warning";

std::string randomPassword()
{
    std::ifstream in("/dev/urandom", std::ios::binary);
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

std::unique_ptr<Connection> adminSession(const std::string &database)
{
    return std::make_unique<Connection>(std::map<std::string, std::string>{
        {"dbname", database}, {"options", kOptions}, {"application_name", "rolvana-db"}});
}

void OwnerLogin::clear(Connection &admin, const std::string &role)
{
    const std::string s = admin.exec(sqlText("admin.sql", "close_login"), {role}).value();
    if (!s.empty())
        admin.run(s);
}

OwnerLogin::OwnerLogin(Connection &admin, const std::string &database)
    : admin_(admin), database_(database), role_(ownerRole(database)), password_(randomPassword())
{
    host_ = PQhost(admin.raw()) ? PQhost(admin.raw()) : "";
    port_ = PQport(admin.raw()) ? PQport(admin.raw()) : "";
    clear(admin, role_);
    char *verifier = PQencryptPasswordConn(admin.raw(), password_.c_str(), role_.c_str(), "scram-sha-256");
    if (!verifier)
        throw Failure(std::string("Nie można zaszyfrować hasła: ") + PQerrorMessage(admin.raw()));
    const std::string v = verifier;
    PQfreemem(verifier);
    admin.run(admin.exec(sqlText("admin.sql", "open_login"), {role_, v}).value());
}

OwnerLogin::~OwnerLogin()
{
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

} // namespace dbadmin
