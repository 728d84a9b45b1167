/*
 * Reads the template for one target database. Queries in an administrator's session there give its
 * facts and its serwer functions. Then pg_dump writes the schema into a private temporary
 * directory, pg_restore is filtered down to the owner's code with the template's owner role
 * renamed to the target's, and the listed tables' rows are dumped behind deletes. External
 * programs run through runProgram, which captures their standard output.
 */
#include "dbadmin/Template.h"

#include "dbadmin/Run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbadmin {

namespace fs = std::filesystem;

std::string runProgram(const std::vector<std::string> &args)
{
    int out[2];
    if (pipe(out) != 0)
        throw Failure("Nie można uruchomić " + args[0] + ".");
    const pid_t pid = fork();
    if (pid < 0)
        throw Failure("Nie można uruchomić " + args[0] + ".");
    // In the child, standard output goes into the pipe. Both original ends are closed so that the
    // parent's read sees end of file once the child exits.
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // If exec fails, the child leaves with 127 through _exit, so the parent reports a failure
        // and none of the parent's exit handlers run twice.
        _exit(127);
    }
    // Without closing its own write end, the parent's read would never return 0.
    close(out[1]);
    std::string text;
    char buf[65536];
    ssize_t n;
    // The output is read to its end before waitpid, so a child filling the pipe is never left
    // blocked.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal or any nonzero exit becomes a Failure naming the last argument, which is the
    // template or the dump.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure("Odczyt szablonu " + args.back() + " programem " + args[0] + " nie powiódł się.");
    return text;
}

namespace {

// The directories of runs that were killed (their process gone, a kill
// leaves a dump of the template) go with the next run's.
void clearStale(const fs::path &dir)
{
    static const std::regex name("^rolvana-db\\.([0-9]+)\\.[A-Za-z0-9]{6}$");
    std::error_code e;
    for (const auto &d : fs::directory_iterator(dir, e)) {
        std::smatch m;
        const std::string n = d.path().filename().string();
        struct stat st {};
        // Skipped are names not made by WorkDir, symbolic links (lstat does not follow them),
        // non-directories and other users' entries.
        if (!std::regex_match(n, m, name) || lstat(d.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != getuid())
            continue;
        const long pid = std::stol(m[1]);
        // Signal 0 only probes the pid. Only ESRCH, meaning no such process, removes the
        // directory; EPERM keeps it.
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(d.path(), e);
    }
}

// A private directory of the run, removed with it.
class WorkDir {
public:
    WorkDir()
    {
        clearStale(fs::temp_directory_path());
        // mkdtemp replaces the six X characters in place, which is why the string's own buffer is
        // passed.
        std::string t = (fs::temp_directory_path() / ("rolvana-db." + std::to_string(getpid()) + ".XXXXXX")).string();
        if (!mkdtemp(t.data()))
            throw Failure("Nie można utworzyć katalogu roboczego.");
        path_ = t;
    }
    ~WorkDir()
    {
        std::error_code e;
        fs::remove_all(path_, e);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> fields(const std::string &line)
{
    std::istringstream s(line);
    std::vector<std::string> f;
    std::string w;
    while (s >> w)
        f.push_back(w);
    return f;
}

std::string withoutRestrict(const std::string &sql)
{
    std::istringstream in(sql);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("\\restrict ", 0) != 0 && line.rfind("\\unrestrict ", 0) != 0)
            out += line + '\n';
    return out;
}

// The owner's code of the template's dump: functions, procedures,
// aggregates, views, triggers, policies and rules with their grants and
// comments, but the administrator's schema serwer.
std::string ownerCode(const fs::path &dump, const std::string &ownTemplate, const std::string &owner, const fs::path &dir)
{
    const std::string list = runProgram({"pg_restore", "-l", dump.string()});
    static const std::regex code("^[0-9]+; [0-9]+ [0-9]+ (FUNCTION|PROCEDURE|AGGREGATE|VIEW|TRIGGER|POLICY|RULE) ");
    static const std::regex functionNote("^[0-9]+; 0 0 (ACL|COMMENT) [a-z_]+ (FUNCTION|PROCEDURE|AGGREGATE) ");
    static const std::regex tableNote("^[0-9]+; 0 0 (ACL|COMMENT) [a-z_]+ (TABLE|VIEW) ");
    std::set<std::string> views;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        // In pg_restore's list, fields are "id;", tableoid, oid, type, schema, name, so VIEW
        // entries give view names at f[5].
        const auto f = fields(line);
        if (f.size() > 5 && f[3] == "VIEW")
            views.insert(f[5]);
    }
    std::ostringstream picked;
    in.clear();
    in.str(list);
    while (std::getline(in, line)) {
        const auto f = fields(line);
        // f[4] is the schema, so serwer's entries are dropped. In ACL and COMMENT lines f[5] is
        // the object kind and f[6] its name, so TABLE notes are kept only for names seen as views.
        if (f.size() < 6 || f[4] == "serwer")
            continue;
        if (std::regex_search(line, code) || std::regex_search(line, functionNote)
            || (std::regex_search(line, tableNote) && f.size() > 6 && views.count(f[6])))
            picked << line << '\n';
    }
    const fs::path listFile = dir / "code.list";
    std::ofstream(listFile) << picked.str();
    // Only the listed entries are restored, with no ALTER OWNER, written to standard output.
    const std::string sql = runProgram({"pg_restore", "--no-owner", "-L", listFile.string(), "-f", "-", dump.string()});
    // The role is replaced only as a whole word: the neighbouring characters must not be letters,
    // digits or underscores, and $1 and $2 put them back.
    const std::regex role("(^|[^a-z0-9_])" + ownTemplate + "([^a-z0-9_]|$)");
    return std::regex_replace(withoutRestrict(sql), role, "$1" + owner + "$2");
}

} // namespace

TemplateParts readTemplate(const std::string &templateName, const std::string &owner)
{
    TemplateParts parts;
    const std::string ownTemplate = ownerRole(templateName);
    {
        auto tpl = adminSession(templateName);
        // Columns 0 to 7 are the facts in kFacts' order; column 8 is a JSON array whose objects
        // carry the function under funkcja.
        const Result r = tpl->exec(sqlText("template.sql", "facts"), {ownTemplate});
        for (int c = 0; c < 8; ++c)
            parts.facts.push_back(r.text(0, c));
        // The list of serwer's functions, one regprocedure a line.
        const Result s = tpl->exec("select f->>'funkcja' from pg_catalog.json_array_elements($1::json) f",
                                   {r.text(0, 8)});
        for (int i = 0; i < s.rows(); ++i)
            parts.serwerCode.push_back(s.text(i, 0));
    }
    WorkDir dir;
    const fs::path dump = dir.path() / "template.dump";
    // The custom format is what lets pg_restore list the entries and restore a chosen subset.
    runProgram({"pg_dump", "--schema-only", "-Fc", "-f", dump.string(), templateName});
    parts.code = ownerCode(dump, ownTemplate, owner, dir.path());

    std::vector<std::string> dumpRows{"pg_dump", "--data-only", "--no-owner", "--no-privileges", "--column-inserts"};
    std::ifstream tables(sourceRoot() + "/sql/upgrade/template_tables");
    static const std::regex tableName("^[a-z_]+\\.[a-z_0-9]+$");
    std::string t, deletes;
    // Each line shaped schema.table adds -t and a delete; other lines are ignored.
    while (std::getline(tables, t))
        if (std::regex_match(t, tableName)) {
            dumpRows.push_back("-t");
            dumpRows.push_back(t);
            deletes += "delete from " + t + ";\n";
        }
    dumpRows.push_back(templateName);
    // The deletes come first, so running rows replaces those tables' contents.
    parts.rows = deletes + withoutRestrict(runProgram(dumpRows));
    return parts;
}

} // namespace dbadmin
