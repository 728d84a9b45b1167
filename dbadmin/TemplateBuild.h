// The administrator's template (his own database built from sql/), checked,
// built and cloned under a lock of the server that only he can take: an
// advisory lock in a small database of his own that nobody else may
// connect to (one in the database postgres would be any login's).
#pragma once

#include "dbadmin/Pg.h"

#include <memory>
#include <string>

namespace dbadmin {

class TemplateBuild {
public:
    // Waits for the lock (another run's build, from any checkout).
    TemplateBuild(Connection &admin, const std::string &sqlHash);
    TemplateBuild(const TemplateBuild &) = delete;
    TemplateBuild &operator=(const TemplateBuild &) = delete;

    const std::string &name() const { return name_; }
    // The template holds what sql/ makes now (its comment, sql/'s hash) and
    // no object of another role; built again when not.
    void ensure();

    static std::string templateName(Connection &admin);

private:
    void refuseForeign(const std::string &database);
    std::string owned(const std::string &database);
    bool current();
    void build();
    void runFiles(const std::string &database, const std::string &dir, const std::string &options);

    Connection &admin_;
    std::string hash_, name_;
    std::unique_ptr<Connection> lock_;
};

// The roles of database DB: its owner role DB_wlasciciel and its group
// roles, made where missing, in the administrator's session ADMIN (in a
// transaction of his when he opened one).
//   Existing  a database's roles, for its upgrade: they keep their members
//   New       a database to be made: roles of these names that exist already
//             are taken only when nothing was put in them (but a database DB
//             of its own owner role, which is being made anew)
//   Template  the template's owner role, no groups: it may hold objects in
//             the administrator's template and build databases only
enum class RolesOf { Existing, New, Template };
void ensureRoles(Connection &admin, const std::string &db, RolesOf kind);

} // namespace dbadmin
