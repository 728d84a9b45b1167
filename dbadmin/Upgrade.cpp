#include "dbadmin/Upgrade.h"

#include "dbadmin/Steps.h"
#include "dbadmin/Template.h"
#include "dbadmin/TemplateBuild.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

namespace dbadmin {

namespace fs = std::filesystem;

namespace {

const char *kFacts[] = {"t_schematy", "t_tabele", "t_kolumny", "t_tozsame", "t_sekwencje", "t_ograniczenia", "t_indeksy", "t_kod"};

// A run stopped inside the transaction: nothing of it stays.
[[noreturn]] void abortRun(const std::string &db, const std::string &what, const DbError &e)
{
    throw Failure(what + ": " + e.what() + "\nAktualizacja bazy danych " + db
                  + " przerwana: baza pozostała bez zmian. Nic nie zmieniono.");
}

class Run {
public:
    explicit Run(const Settings &s) : s_(s), db_(s.database), own_(ownerRole(s.database)), steps_(s.steps) {}
    int go();

private:
    // Statements of the owner role's: in its own session, or in a database
    // its administrator owned whole (no other role's object in it, checked)
    // as that role, which this run made.
    template <typename F> void asOwner(F f)
    {
        if (who_.adminOwned)
            o_->run("set role " + own_ + ";");
        f();
        if (who_.adminOwned)
            o_->run("reset role;");
    }
    // The owner's session searches its own schema public after pg_catalog,
    // as its code expects; the administrator's, pg_catalog alone.
    void settings(Connection &c) { c.run("reset all;\n" + sqlText("owner.sql", "settings")); }
    void adminSettings(Connection &c) { c.run("reset all;\n" + sqlText("serwer.sql", "settings")); }
    void step(const std::string &what, const std::function<void()> &f)
    {
        try {
            f();
        } catch (const DbError &e) {
            abortRun(db_, what, e);
        }
    }
    void lockRun();
    void readVersion();
    void sessions();
    void loadFacts(const TemplateParts &t);
    void adminPart(Connection &a, const TemplateParts &t);
    void commit(const TemplateParts &t);
    void adminAgain(const TemplateParts &t);
    void finish();
    void closeLargeObjects();
    std::string versionNow(Connection &c);

    const Settings &s_;
    std::string db_, own_;
    Steps steps_;
    Ownership who_;
    std::unique_ptr<Connection> admin_, inside_, ownerConn_;
    std::unique_ptr<OwnerLogin> login_;
    Connection *o_ = nullptr;  // the owner's statements
    Connection *a_ = nullptr;  // the administrator's own, in NAME
    int have_ = 0;
    // The version's record of sql/ until both parts went in: this run's own.
    std::string mark_;
    bool finishing_ = false;
    std::vector<int> ran_;
};

void Run::lockRun()
{
    o_->run("begin;");
    settings(*o_);
    o_->run("set lock_timeout = '3s';");
    const std::string table = o_->exec(sqlText("owner.sql", "run_table")).value();
    // (one of two fixed names)
    try {
        o_->run("lock table " + table + " in exclusive mode;");
    } catch (const DbError &e) {
        if (!e.lockTimeout())
            throw Failure("Nie można zacząć aktualizacji bazy danych " + db_ + ": " + e.what() + " Nic nie zmieniono.");
        o_->run("rollback; begin;");
        const std::string holders = o_->exec(sqlText("owner.sql", "run_holders"), {table}).value();
        if (!holders.empty())
            throw Failure("Aktualizacja bazy danych " + db_ + " już trwa (sesja " + holders + "): ta nie zaczęła się.");
        throw Failure("Tabelę " + table + " bazy danych " + db_ + " trzyma inna sesja: aktualizacja nie zaczęła się. Nic nie zmieniono.");
    }
}

void Run::readVersion()
{
    const std::string current = std::to_string(steps_.last());
    std::string have, files;
    try {
        const Result t = o_->exec(sqlText("owner.sql", "has_version_table"));
        if (t.text(0, 0) == "t") {
            const Result v = o_->exec(sqlText("owner.sql", "version"));
            if (v.rows() > 0) {
                have = v.text(0, 0);
                files = v.null(0, 1) ? std::string() : v.text(0, 1);
            }
        }
        if (have.empty())
            have = o_->exec(readFile(sourceRoot() + "/sql/upgrade/fingerprint.sql")).value();
        if (!std::regex_match(have, std::regex("^[0-9]{1,6}$")))
            throw Failure("Nie rozpoznano wersji schematu bazy danych " + db_
                          + ": nie została utworzona przez żadną ze znanych wersji programu. Nic nie zmieniono.");
        have_ = std::stoi(have);
        if (have_ > steps_.last())
            throw Failure("Baza danych " + db_ + " ma wersję schematu " + have + ", nowszą niż ten program (wersja " + current
                          + "): zaktualizuj program. Nic nie zmieniono.");
        // A step edited after it ran here is refused: the database went
        // through another one than this program has.
        if (t.text(0, 1) == "t") {
            const Result h = o_->exec(sqlText("owner.sql", "history"));
            for (int i = 0; i < h.rows(); ++i) {
                const int v = std::stoi(h.text(i, 0));
                char n[8];
                std::snprintf(n, sizeof n, "%04d", v % 10000);
                if (steps_.file(v).empty())
                    throw Failure("Baza danych " + db_ + " przeszła krok aktualizacji " + n
                                  + ", którego ten program nie ma. Nic nie zmieniono.");
                if (steps_.sum(*admin_, v) != h.text(i, 1))
                    throw Failure("Krok aktualizacji " + steps_.fileName(v) + " zmieniono po tym, jak przeszła go baza danych "
                                  + db_ + " (inna suma kontrolna): przywróć go. Nic nie zmieniono.");
            }
        }
    } catch (const DbError &e) {
        throw Failure("Nie można odczytać wersji schematu ani historii aktualizacji bazy danych " + db_ + ": " + e.what()
                      + " Nic nie zmieniono.");
    }
    if (have_ == steps_.last() && !files.empty() && (files == s_.sqlHash || files == s_.sqlHashDemo))
        have_ = -1;
    std::smatch m;
    static const std::regex other("^aktualizacja ([0-9]{1,9}) [0-9]+$");
    finishing_ = std::regex_match(files, m, other) && m[1] != std::to_string(o_->backendPid())
                 && admin_->exec(sqlText("admin.sql", "session_alive"), {m[1].str(), db_}).value() == "t";
}

void Run::sessions()
{
    std::string list, pids;
    std::string mine = "{" + std::to_string(o_->backendPid());
    if (a_ != o_)
        mine += "," + std::to_string(a_->backendPid());
    mine += "}";
    for (int i = 0;; ++i) {
        const Result r = admin_->exec(sqlText("admin.sql", "sessions"), {db_, mine, own_});
        list = r.null(0, 0) ? std::string() : r.text(0, 0);
        pids = r.null(0, 1) ? std::string() : r.text(0, 1);
        if (list.empty() || i >= 10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (list.empty())
        return;
    if (!s_.endSessions)
        throw Failure("Z bazą danych " + db_ + " są połączone sesje: " + list
                      + ". Zamknij programy (albo użyj --end-sessions, by je zakończyć).\nAktualizacja bazy danych " + db_
                      + " przerwana: baza pozostała bez zmian. Nic nie zmieniono.");
    if (admin_->exec(sqlText("admin.sql", "may_end_sessions")).value() != "t")
        throw Failure("Z bazą danych " + db_ + " są połączone sesje: " + list
                      + ". Zakończyć cudze sesje może superużytkownik albo członek roli pg_signal_backend; login " + who_.admin
                      + " nim nie jest. Nic nie zmieniono.");
    std::cout << "Kończę sesje połączone z bazą danych " << db_ << ": " << list << "." << std::endl;
    admin_->exec(sqlText("admin.sql", "end_sessions"), {pids});
}

void Run::loadFacts(const TemplateParts &t)
{
    for (size_t i = 0; i < t.facts.size(); ++i)
        o_->exec(sqlText("owner.sql", kFacts[i]), {t.facts[i]});
    // Code of earlier versions that this one no longer has (the owner's schemas).
    std::ifstream gone(sourceRoot() + "/sql/upgrade/gone");
    static const std::regex line("^(function|view) ([a-z_]+)\\.([a-z0-9_]+)$");
    std::string l;
    std::smatch m;
    while (std::getline(gone, l))
        if (std::regex_match(l, m, line) && m[2] != "serwer")
            o_->exec(sqlText("owner.sql", "t_kod_gone"), {m[1] == "function" ? "f" : "v", m[2].str(), m[3].str()});
}

// The administrator's schema serwer, in his own session (in a transaction
// the caller opened): his functions of earlier versions dropped, sql/admin/
// applied again (each statement safe to run twice), the administrator's
// parts of the steps run here, the owner role's right to call his functions.
// The owner's statements need none of it: they call his functions only when
// the register runs, after both went in.
void Run::adminPart(Connection &a, const TemplateParts &t)
{
    adminSettings(a);
    std::string keep = "{";
    for (const auto &f : t.serwerCode)
        keep += (keep.size() > 1 ? "," : "") + std::string("\"") + f + "\"";
    keep += "}";
    a.exec("select pg_catalog.set_config('rolvana.zostaja', $1, true)", {keep});
    a.run(sqlText("serwer.sql", "drop_gone"));
    std::vector<fs::path> files;
    for (const auto &f : fs::directory_iterator(sourceRoot() + "/sql/admin"))
        if (f.path().extension() == ".sql")
            files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const auto &f : files) {
        a.run(readFile(f.string()));
        adminSettings(a);
    }
    for (int v : ran_)
        if (!steps_.adminFile(v).empty()) {
            try {
                a.run(readFile(steps_.adminFile(v)));
            } catch (const DbError &e) {
                throw DbError(e.sqlState(), "krok aktualizacji admin/" + fs::path(steps_.adminFile(v)).filename().string()
                                                + ": " + e.what());
            }
            adminSettings(a);
        }
    a.exec("select pg_catalog.set_config('rolvana.wlasciciel', $1, true)", {own_});
    a.run(sqlText("serwer.sql", "owner_rights"));
}

// The version and its record of sql/ as committed ("-" with no table of
// the version: a database of a version before it, this run not in).
std::string Run::versionNow(Connection &c)
{
    if (c.exec("select pg_catalog.to_regclass('public.wersja_schematu') is null").value() == "t")
        return "-";
    return c.exec("select w.wersja::pg_catalog.text || ' ' || coalesce(w.pliki, '') from public.wersja_schematu w").value();
}

// Operators make no large objects in the register's database: the functions
// that make them are taken from everyone, in the administrator's own new
// session, once the upgrade went in (a refused one changes nothing).
void Run::closeLargeObjects()
{
    adminSession(db_)->run(readFile(sourceRoot() + "/scripts/large-objects.sql"));
}

// The owner's transaction commits first, the administrator's (left open
// across it) after: a COMMIT refused or lost on the way leaves both undone.
// Only a run stopped between the two leaves the register of this version
// with serwer of the earlier one: the version's record of sql/ is written
// after both (finish), so the next run makes the code and serwer again.
void Run::commit(const TemplateParts &t)
{
    try {
        o_->run("commit;");
    } catch (const DbError &e) {
        if (a_ != o_) {
            try {
                a_->run("rollback;");
            } catch (const DbError &) {
                // Lost with the server: the server rolled it back.
            }
        }
        if (!e.connectionLost())
            abortRun(db_, "Zatwierdzenie aktualizacji bazy danych " + db_ + " nie powiodło się", e);
        // libpq's account of a lost connection runs over lines: its first.
        const std::string why = std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
        // Whether the COMMIT reached the server: its version says.
        std::string now;
        for (int i = 0; i < 60 && now.empty(); ++i) {
            try {
                auto c = who_.adminOwned ? adminSession(db_) : login_->connect();
                now = versionNow(*c);
                if (now.empty())
                    now = "?";
            } catch (const DbError &x) {
                if (!x.connectionLost())
                    throw Failure("Połączenie z bazą danych " + db_ + " zerwało się przy zatwierdzaniu aktualizacji (" + why
                                  + "), a jej wersji nie można odczytać (" + x.what()
                                  + "): nie wiadomo, czy aktualizacja weszła. Sprawdź wersję schematu.");
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        if (now.empty())
            throw Failure("Połączenie z bazą danych " + db_ + " zerwało się przy zatwierdzaniu aktualizacji (" + why
                          + ") i serwer nie odpowiada: nie wiadomo, czy weszła. Sprawdź wersję schematu, gdy serwer wróci.");
        if (now != std::to_string(steps_.last()) + " " + mark_)
            throw Failure("Połączenie z bazą danych " + db_ + " zerwało się przy zatwierdzaniu aktualizacji (" + why
                          + "): aktualizacja nie weszła, baza pozostała bez zmian. Uruchom ją ponownie.");
        std::cout << "Połączenie zerwało się przy zatwierdzaniu, ale aktualizacja weszła." << std::endl;
        adminAgain(t);
        return;
    }
    if (a_ == o_)
        return;
    try {
        a_->run("commit;");
    } catch (const DbError &e) {
        if (!e.connectionLost())
            throw Failure("Rejestr bazy danych " + db_ + " ma już wersję schematu " + std::to_string(steps_.last())
                          + ", ale zatwierdzenie części administratora (schemat serwer) nie powiodło się: " + e.what()
                          + "\nUruchom aktualizację ponownie: zrobi ją na nowo.");
        adminAgain(t);
    }
}

// The administrator's part once more, in a new session: his transaction was
// lost with the connection after the owner's went in.
void Run::adminAgain(const TemplateParts &t)
{
    try {
        auto a = adminSession(db_);
        a->run("begin;");
        adminPart(*a, t);
        a->run("commit;");
    } catch (const DbError &e) {
        throw Failure("Rejestr bazy danych " + db_ + " ma już wersję schematu " + std::to_string(steps_.last())
                      + ", ale części administratora (schemat serwer) nie zapisano: " + e.what()
                      + "\nUruchom aktualizację ponownie: zrobi ją na nowo.");
    }
}

// With both parts in, the version's record of sql/ (a run that finds it
// has nothing to do).
void Run::finish()
{
    try {
        asOwner([&] { o_->exec(sqlText("owner.sql", "version_files"), {std::to_string(steps_.last()), s_.sqlHash}); });
    } catch (const DbError &e) {
        throw Failure("Baza danych " + db_ + " ma wersję schematu " + std::to_string(steps_.last())
                      + ", ale nie zapisano, z których plików sql/ (" + e.what()
                      + "): uruchom aktualizację ponownie, zrobi kod programu na nowo.");
    }
}

int Run::go()
{
    admin_ = adminSession();
    who_ = checkOwnership(*admin_, db_);
    inside_ = adminSession(db_);
    checkDatabase(*inside_, who_, db_);
    a_ = inside_.get();
    if (who_.adminOwned) {
        o_ = inside_.get();
    } else {
        // The database's roles: made where missing, memberships given
        // (role work is the administrator's, on the server).
        try {
            ensureRoles(*admin_, db_, RolesOf::Existing);
        } catch (const DbError &e) {
            throw Failure(std::string(e.what()) + " Nic nie zmieniono.");
        }
        login_ = std::make_unique<OwnerLogin>(*admin_, db_);
        try {
            ownerConn_ = login_->connect();
        } catch (const DbError &e) {
            throw Failure("Nie można połączyć się z bazą danych " + db_ + " jako jej właściciel " + own_ + ": " + e.what()
                          + " Nic nie zmieniono.");
        }
        o_ = ownerConn_.get();
    }
    mark_ = "aktualizacja " + std::to_string(o_->backendPid()) + " " + std::to_string(std::time(nullptr));
    // A run that went in a moment ago and is writing its record of sql/
    // (its session still there): waited for, not made again.
    for (int i = 0;; ++i) {
        lockRun();
        readVersion();
        if (!finishing_ || i >= 100)
            break;
        o_->run("rollback;");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (have_ < 0) {
        o_->run("rollback;");
        std::cout << "Baza danych " << db_ << " ma już bieżącą wersję schematu (" << steps_.last()
                  << "): nie ma czego aktualizować." << std::endl;
        return 0;
    }
    // The template as this checkout's sql/ makes it, read under its lock
    // (held for that alone): no other run rebuilds it meanwhile.
    TemplateParts tpl;
    {
        TemplateBuild t(*admin_, s_.sqlHash);
        t.ensure();
        tpl = readTemplate(t.name(), own_);
    }
    sessions();

    step("Przygotowanie aktualizacji bazy danych " + db_ + " nie powiodło się", [&] {
        o_->run("set lock_timeout = '10s';");
        if (who_.adminOwned) {
            ensureRoles(*o_, db_, RolesOf::Existing);
            o_->run(sqlText("owner.sql", "handover"));
        }
        asOwner([&] {
            o_->run(sqlText("owner.sql", "lock_tables"));
            loadFacts(tpl);
            o_->run(sqlText("owner.sql", "schemas"));
        });
    });
    step("Usunięcie kodu bazy danych " + db_ + " nie powiodło się",
         [&] {
             asOwner([&] {
                 o_->exec("select pg_catalog.set_config('rolvana.grupy', $1, true)", {groupRoles(db_)});
                 o_->run(sqlText("owner.sql", "drop_code"));
             });
         });

    // The steps, against the old shapes, with no trigger and no policy of
    // the old code left.
    for (int v = have_ + 1; v <= steps_.last(); ++v) {
        step("Krok aktualizacji " + steps_.fileName(v) + " nie powiódł się", [&] {
            asOwner([&] {
                o_->run(readFile(steps_.file(v)));
                settings(*o_);
                o_->exec(sqlText("owner.sql", "plan_step"), {steps_.fileName(v)});
            });
        });
        ran_.push_back(v);
    }

    step("Doprowadzenie schematu bazy danych " + db_ + " do tej wersji nie powiodło się", [&] {
        asOwner([&] {
            o_->run(sqlText("owner.sql", "tables_before"));
            o_->run(tpl.rows);
            settings(*o_);
            o_->run(tpl.code);
            settings(*o_);
            o_->run(sqlText("owner.sql", "tables_after"));
        });
    });

    step("Nadanie praw w bazie danych " + db_ + " nie powiodło się", [&] {
        settings(*o_);
        asOwner([&] { o_->exec(sqlText("owner.sql", "setup_access")); });
    });

    std::string plan;
    std::vector<std::string> notes;
    step("Zapis wersji bazy danych " + db_ + " nie powiódł się", [&] {
        asOwner([&] {
            const std::string v = std::to_string(steps_.last());
            o_->exec(sqlText("owner.sql", "version_write"), {v, mark_});
            o_->exec(sqlText("owner.sql", "version_insert"), {v, mark_});
            for (int r : ran_)
                o_->exec(sqlText("owner.sql", "history_write"),
                         {std::to_string(r), steps_.fileName(r), steps_.sum(*admin_, r), who_.admin});
            plan = o_->exec(sqlText("owner.sql", "plan_list")).value();
            const Result n = o_->exec(sqlText("owner.sql", "notes"));
            for (int i = 0; i < n.rows(); ++i)
                notes.push_back(n.text(i, 0));
        });
    });
    // The administrator's part last, his transaction open until the owner's
    // went in.
    step("Część administratora bazy danych " + db_ + " (schemat serwer) nie powiodła się", [&] {
        if (a_ != o_)
            a_->run("begin;");
        adminPart(*a_, tpl);
        if (a_ == o_)
            settings(*o_);
    });
    if (s_.check)
        std::cout << "Zmiany: " << plan << std::endl;
    for (const auto &n : notes)
        std::cout << "Uwaga: " << n << std::endl;

    if (s_.check) {
        o_->run("rollback;");
        if (a_ != o_)
            a_->run("rollback;");
        std::cout << "Sprawdzenie: baza danych " << db_ << " przeszłaby z wersji schematu " << have_ << " do "
                  << steps_.last() << "; wszystko wycofano, nic nie zmieniono." << std::endl;
        return 0;
    }
    commit(tpl);
    finish();
    closeLargeObjects();
    try {
        asOwner([&] { o_->run(sqlText("owner.sql", "analyze")); });
    } catch (const DbError &) {
        // Statistics come with the server's autovacuum too.
    }
    std::cout << "Baza danych " << db_ << " ma wersję schematu " << steps_.last() << " (miała " << have_
              << "); zaktualizowano ją w miejscu, w jednej transakcji." << std::endl;
    std::cout << "Właścicielem bazy danych " << db_ << " i jej obiektów jest rola " << own_
              << " (bez loginu, nie superużytkownik)." << std::endl;
    return 0;
}

} // namespace

int upgrade(const Settings &settings)
{
    return Run(settings).go();
}

} // namespace dbadmin
