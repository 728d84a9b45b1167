#include "dbadmin/Create.h"

#include "dbadmin/TemplateBuild.h"
#include "dbadmin/Upgrade.h"

#include <chrono>
#include <iostream>

namespace dbadmin {


namespace {

void runFormatted(Connection &c, const std::string &name, const std::vector<Param> &params)
{
    c.run(c.exec(sqlText("create.sql", name), params).value());
}

// What the administrator lacks to make and run a database, told before anything.
void checkAdminRights(Connection &admin)
{
    const std::string missing = admin.exec(readFile(sourceRoot() + "/scripts/admin-rights.sql")).value();
    if (!missing.empty())
        throw Failure(missing);
}

// The files of DIR (sql/demo, sql/volume), each run by psql in a session
// and a transaction of its own, as its temporary objects expect.
bool psqlFiles(const OwnerLogin &login, const std::string &dir, const std::vector<std::string> &args = {})
{
    for (const auto &f : sqlFiles(dir)) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-1", "-f", f});
        if (!login.psql(a))
            return false;
    }
    return true;
}

class Making {
public:
    explicit Making(const Settings &s) : s_(s), db_(s.database), own_(ownerRole(s.database)) {}
    int go();

private:
    bool replaceCheck();
    void make();
    void handOver();
    void demo(const OwnerLogin &login, Connection &owner);
    void volume(const OwnerLogin &login, Connection &owner);

    const Settings &s_;
    std::string db_, own_, template_;
    std::unique_ptr<Connection> admin_, inside_;
};

// An existing database is the office's: never dropped unless told so, and
// then only one that is the register's of this server, by the upgrade's
// own checks.
bool Making::replaceCheck()
{
    if (admin_->exec(sqlText("create.sql", "exists"), {db_}).value() == "0")
        return false;
    if (!s_.replace)
        throw Failure("Baza danych " + db_ + " już istnieje: nic nie zmieniono. Do nowej wersji programu przenosi ją "
                      "scripts/db-create " + db_ + " --upgrade; usunąć ją i zrobić od nowa (tracąc jej dane) każe --replace.");
    const Ownership who = checkOwnership(*admin_, db_, Purpose::Replace);
    // A new database takes no connections until it is closed to operators:
    // one that takes none and is its owner role's (only the server's
    // administrators are that role's members) is one a run killed there
    // left half made, nothing to look into.
    if (admin_->exec(sqlText("create.sql", "takes_connections"), {db_}).value() == "f") {
        if (who.adminOwned)
            throw Failure("Baza danych " + db_ + " nie przyjmuje połączeń, więc nie można sprawdzić, czy jest bazą "
                          "rejestru: tej bazy ten program nie usuwa ani nie zastępuje. Nic nie zmieniono.");
        return true;
    }
    checkDatabase(*adminSession(db_), who, db_, Purpose::Replace);
    return true;
}

// The roles, the old database dropped and the new one cloned and handed
// over, under the template's lock: the database is made from this
// checkout's template, and the template's owner role holds nothing in it
// when another checkout's build looks.
void Making::make()
{
    TemplateBuild t(*admin_, s_.sqlHash);
    t.ensure();
    template_ = t.name();
    // Checked again: only a database checked is dropped (one another login
    // made meanwhile makes the creation fail).
    const bool replaced = replaceCheck();
    ensureRoles(*admin_, db_, RolesOf::New);
    if (replaced)
        runFormatted(*admin_, "drop_database", {db_});
    runFormatted(*admin_, "create_database", {db_, template_, own_});
    runFormatted(*admin_, "close_database", {db_});
    runFormatted(*admin_, "open_database", {db_});
    handOver();
}

// The administrator's part in the new database: catalogue and his schema
// serwer only (ownership, the owner role's right to his functions).
void Making::handOver()
{
    inside_ = adminSession(db_);
    inside_->exec("select pg_catalog.set_config('rolvana.szablon', $1, false), "
                  "pg_catalog.set_config('rolvana.wlasciciel', $2, false)",
                  {ownerRole(template_), own_});
    inside_->run(sqlText("create.sql", "hand_over"));
    inside_->run(sqlText("serwer.sql", "owner_rights"));
}

// The login demo is one role of the server, its password the server's one
// (scripts/db-create keeps it): made again, it never breaks the printed
// password of another demo database.
void Making::demo(const OwnerLogin &login, Connection &owner)
{
    if (!psqlFiles(login, sourceRoot() + "/sql/demo"))
        throw Failure("Wczytanie danych demonstracyjnych (sql/demo/) do bazy danych " + db_ + " nie powiodło się.");
    inside_->exec(sqlText("create.sql", "demo_operator"), {s_.demoPassword, operatorRights()});
    owner.exec(sqlText("owner.sql", "files_write"), {s_.sqlHashDemo});
    std::cout << "Operator demonstracyjny: login demo, hasło " << s_.demoPassword << std::endl;
}

// N parcels and proportionate persons, holders and history, generated on
// the server by sql/volume/ (for benchmarks), with the planner's statistics.
void Making::volume(const OwnerLogin &login, Connection &owner)
{
    const auto start = std::chrono::steady_clock::now();
    if (!psqlFiles(login, sourceRoot() + "/sql/volume", {"-v", "n=" + s_.volume}))
        throw Failure("Wczytanie danych objętościowych (sql/volume/) do bazy danych " + db_ + " nie powiodło się.");
    owner.run(sqlText("owner.sql", "analyze"));
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "Dane objętościowe: " << s_.volume << " działek (" << s << " s)" << std::endl;
}

int Making::go()
{
    admin_ = adminSession();
    checkAdminRights(*admin_);
    if (db_.empty()) {
        TemplateBuild t(*admin_, s_.sqlHash);
        t.ensure();
        return 0;
    }
    replaceCheck();
    try {
        make();
        OwnerLogin login(*admin_, db_);
        auto owner = login.connect();
        owner->run(sqlText("owner.sql", "settings"));
        // The rights of its operators: the owner role's db_setup_access.
        owner->exec(sqlText("owner.sql", "setup_access"));
        inside_->run(readFile(sourceRoot() + "/scripts/large-objects.sql"));
        std::cout << "Właścicielem bazy danych " << db_ << " i jej obiektów jest rola " << own_
                  << " (bez loginu, nie superużytkownik)." << std::endl;
        if (s_.demo)
            demo(login, *owner);
        if (!s_.volume.empty())
            volume(login, *owner);
    } catch (const DbError &e) {
        throw Failure("Tworzenie bazy danych " + db_ + " nie powiodło się: " + e.what());
    }
    return 0;
}

} // namespace

int create(const Settings &settings)
{
    return Making(settings).go();
}

} // namespace dbadmin
