// What every part of the administrator's program shares: the run's
// settings, its failures with their exit codes, and the owner's session.
#pragma once

#include "dbadmin/Pg.h"

#include <memory>
#include <string>
#include <vector>

namespace dbadmin {

// A run that stops: the message as the administrator reads it and the
// program's exit code.
class Failure : public std::runtime_error {
public:
    Failure(const std::string &message, int code = 1) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

struct Settings {
    std::string database;      // NAME
    std::string sqlHash;       // what sql/ makes now
    std::string sqlHashDemo;   // the same with the demo rows
    std::string steps;         // sql/upgrade/ or the tests' copy
    bool endSessions = false;
    bool check = false;
    // Making a database (NAME empty: the template alone)
    bool replace = false;
    bool demo = false;
    std::string demoPassword;  // read on standard input, never a command line
    std::string volume;        // parcels of the volume data, empty: none
};

std::string ownerRole(const std::string &database);
// The database's group roles, NAME_ and each of its access role and its
// operators' rights: "NAME_dostep,NAME_m_adm,...".
std::string groupRoles(const std::string &database);
// The operators' rights alone, as a text[] value: "{m_adm,...}".
std::string operatorRights();

// The administrator's session on a database of the server (postgres by
// default), searching pg_catalog alone.
std::unique_ptr<Connection> adminSession(const std::string &database = "postgres");

// A session of the database's owner role in the database, through a login
// that lives for this run only: a random password set as a SCRAM verifier
// computed here, valid for a short time, removed when the run ends (and at
// the start of every run, from a run that was killed).
class OwnerLogin {
public:
    OwnerLogin(Connection &admin, const std::string &database);
    ~OwnerLogin();
    OwnerLogin(const OwnerLogin &) = delete;
    OwnerLogin &operator=(const OwnerLogin &) = delete;
    std::unique_ptr<Connection> connect() const;
    // psql with ARGS (files of the project that use its commands: \ir,
    // \gset) in the owner's session, searching public; the password in its
    // environment, never on a command line. False when it failed.
    bool psql(const std::vector<std::string> &args) const;
    static void clear(Connection &admin, const std::string &role);

private:
    Connection &admin_;
    std::string database_, role_, password_, host_, port_;
};

} // namespace dbadmin
