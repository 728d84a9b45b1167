#include "dbadmin/TemplateBuild.h"

#include "dbadmin/Run.h"
#include "dbadmin/Steps.h"

#include <chrono>
#include <thread>

namespace dbadmin {


namespace {

// A statement the server wrote (format('%I')), run.
void runFormatted(Connection &c, const std::string &name, const std::vector<Param> &params)
{
    c.run(c.exec(sqlText("create.sql", name), params).value());
}

} // namespace

void ensureRoles(Connection &admin, const std::string &db, RolesOf kind)
{
    const std::string role = ownerRole(db);
    const std::string groups = kind == RolesOf::Template ? std::string() : groupRoles(db);
    const std::string dbs = kind == RolesOf::Template ? db + " " + db + "_build" : std::string();
    // (an upgrade's own login, given after, takes away one a killed run left)
    if (kind != RolesOf::Existing) {
        const std::string stale = admin.exec(sqlText("create.sql", "stale_login"), {db, role}).value();
        if (!stale.empty())
            admin.run(stale);
    }
    admin.exec(sqlText("admin.sql", "roles_settings"), {role, groups, db, kind == RolesOf::Existing ? "0" : "1", dbs});
    admin.run(sqlText("admin.sql", "roles"));
}

std::string TemplateBuild::templateName(Connection &admin)
{
    return admin.exec(sqlText("create.sql", "template_name")).value();
}

TemplateBuild::TemplateBuild(Connection &admin, const std::string &sqlHash)
    : admin_(admin), hash_(sqlHash), name_(templateName(admin))
{
    // Made once, by whichever run comes first; another run's creation at
    // the same moment is no error. Only its owner (a superuser's: any
    // superuser) connects to it.
    const std::string lockDb = name_ + "_lock";
    if (admin_.exec(sqlText("create.sql", "exists"), {lockDb}).value() == "0") {
        try {
            runFormatted(admin_, "create_database", {lockDb, "template0", std::nullopt});
        } catch (const DbError &e) {
            if (!e.duplicateDatabase())
                throw;
        }
    }
    refuseForeign(lockDb);
    // Closed to everyone, then opened (by the run that made it, or by a
    // later one when that run was killed between); two runs writing its
    // catalogue row at once: the loser tries again.
    for (int i = 0; admin_.exec(sqlText("create.sql", "lock_open"), {lockDb}).value() != "t"; ++i) {
        try {
            runFormatted(admin_, "close_database", {lockDb});
            runFormatted(admin_, "open_database", {lockDb});
        } catch (const DbError &e) {
            if (!e.concurrentCatalogUpdate() || i >= 50)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    lock_ = adminSession(lockDb);
    lock_->exec(sqlText("create.sql", "lock"));
}

std::string TemplateBuild::owned(const std::string &database)
{
    return admin_.exec(sqlText("create.sql", "owned"), {database}).value();
}

// A name of the administrator's that another login took first is refused,
// never used or dropped.
void TemplateBuild::refuseForeign(const std::string &database)
{
    const std::string who = owned(database);
    if (!who.empty() && who != "ok")
        throw Failure("Baza danych " + database + " należy do roli " + who + ", nie do administratora "
                      + admin_.exec("select current_user::text").value()
                      + ", który buduje szablon: nie zostanie użyta ani usunięta. Administrator serwera musi ją usunąć "
                        "(to nazwa zastrzeżona dla szablonu).");
}

bool TemplateBuild::current()
{
    if (owned(name_) != "ok" || admin_.exec(sqlText("create.sql", "comment"), {name_}).value() != hash_)
        return false;
    return adminSession(name_)->exec(sqlText("create.sql", "foreign_objects"), {ownerRole(name_)}).value() == "0";
}

void TemplateBuild::ensure()
{
    refuseForeign(name_);
    // What a build that was killed left: nobody else builds now.
    if (owned(name_ + "_build") == "ok")
        runFormatted(admin_, "drop_database", {name_ + "_build"});
    if (current()) {
        runFormatted(admin_, "close_database", {name_});
        return;
    }
    build();
}

// Each file in a session of its own, as the administrator.
void TemplateBuild::runFiles(const std::string &database, const std::string &dir, const std::string &options)
{
    for (const auto &f : sqlFiles(dir)) {
        try {
            Connection c({{"dbname", database}, {"options", options}, {"application_name", "rolvana-db"}});
            c.run(readFile(f));
        } catch (const DbError &e) {
            try {
                runFormatted(admin_, "drop_database", {database});
            } catch (const DbError &) {
                // The next build drops it.
            }
            throw Failure("Błąd w pliku " + f + ": " + e.what());
        }
    }
}

// Built from template0 (template1 is every login's to write in: a large
// object, a default privilege or a function put there would reach every
// database), in a database the administrator owns under a name whose owner
// is checked, which nobody but he reaches. The template's owner role may
// create in it while it is built, as it takes the objects, and nothing more.
// A build killed midway leaves its database, which the next one drops.
void TemplateBuild::build()
{
    const std::string tmp = name_ + "_build", owner = ownerRole(name_);
    refuseForeign(tmp);
    ensureRoles(admin_, name_, RolesOf::Template);
    runFormatted(admin_, "drop_database", {tmp});
    runFormatted(admin_, "create_database", {tmp, "template0", std::nullopt});
    refuseForeign(tmp);
    runFormatted(admin_, "close_database", {tmp});
    runFormatted(admin_, "grant_create_database", {tmp, owner, "true"});
    runFormatted(admin_, "open_database", {tmp});
    const std::string root = sourceRoot();
    // The project's files search public, the administrator's pg_catalog alone.
    runFiles(tmp, root + "/sql", "-c search_path=public -c client_min_messages=warning");
    runFiles(tmp, root + "/sql/admin", "-c search_path=pg_catalog,pg_temp -c client_min_messages=warning");
    {
        auto b = adminSession(tmp);
        b->exec(sqlText("create.sql", "version_row"), {std::to_string(Steps(root + "/sql/upgrade").last()), hash_});
        runFormatted(*b, "grant_create_public", {owner, "true"});
        b->exec("select pg_catalog.set_config('rolvana.wlasciciel', $1, false)", {owner});
        b->run(sqlText("create.sql", "move_objects"));
        runFormatted(*b, "grant_create_public", {owner, "false"});
    }
    runFormatted(admin_, "grant_create_database", {tmp, owner, "false"});
    if (owned(name_) == "ok") {
        // A template of an earlier version was one in the server's sense.
        runFormatted(admin_, "no_template", {name_});
        runFormatted(admin_, "drop_database", {name_});
    }
    try {
        runFormatted(admin_, "rename_database", {tmp, name_});
    } catch (const DbError &e) {
        if (e.duplicateDatabase())
            refuseForeign(name_);
        throw;
    }
    refuseForeign(name_);
    runFormatted(admin_, "comment_database", {name_, hash_});
}

} // namespace dbadmin
