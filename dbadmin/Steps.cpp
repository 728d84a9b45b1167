/*
 * Finds the numbered upgrade steps in a directory and in its admin/ subdirectory, keyed by their
 * four-digit prefix, and checks that the main ones run 1, 2, 3 with no gap or repeat. A step's
 * checksum is computed by the server over its file's bytes followed by its administrator's part.
 */
#include "dbadmin/Steps.h"

#include "dbadmin/Run.h"

#include <filesystem>
#include <regex>
#include <set>

namespace dbadmin {

namespace fs = std::filesystem;

namespace {

std::map<int, std::string> stepFiles(const fs::path &dir, std::set<std::string> *names = nullptr)
{
    static const std::regex name("^([0-9]{4})_.*\\.sql$");
    std::map<int, std::string> files;
    std::error_code e;
    for (const auto &f : fs::directory_iterator(dir, e)) {
        std::smatch m;
        const std::string n = f.path().filename().string();
        if (std::regex_match(n, m, name)) {
            // The prefix "0012" gives key 12. A missing directory yields an empty map, because its
            // error goes into e instead of being thrown.
            files[std::stoi(m[1])] = f.path().string();
            if (names)
                names->insert(n);
        }
    }
    return files;
}

} // namespace

Steps::Steps(const std::string &dir) : dir_(dir)
{
    std::set<std::string> names;
    files_ = stepFiles(dir, &names);
    adminFiles_ = stepFiles(fs::path(dir) / "admin");
    int n = 0;
    // The set is sorted by name, and the zero-padded prefix makes that numeric order. So 0001,
    // 0002, 0004 fails at 0004 (4 is not 2 + 1), and two files numbered 0002 fail at the second.
    // No files leave last_ at 0.
    for (const auto &f : names) {
        const int k = std::stoi(f.substr(0, 4));
        if (k != n + 1)
            throw Failure("Kroki aktualizacji w " + dir + " nie są numerowane kolejno od 0001 (po " + std::to_string(n)
                          + ": " + f + ").");
        n = k;
    }
    last_ = n;
}

std::string Steps::file(int step) const
{
    const auto f = files_.find(step);
    return f == files_.end() ? std::string() : f->second;
}

std::string Steps::adminFile(int step) const
{
    const auto f = adminFiles_.find(step);
    return f == adminFiles_.end() ? std::string() : f->second;
}

std::string Steps::fileName(int step) const
{
    return fs::path(file(step)).filename().string();
}

std::string Steps::sum(Connection &c, int step) const
{
    std::string bytes = readFile(file(step));
    if (!adminFile(step).empty())
        bytes += readFile(adminFile(step));
    static const char digits[] = "0123456789abcdef";
    // The bytes are sent as bytea hex text, so that any byte, zero included, reaches the server:
    // byte 0xA7 becomes a7.
    std::string hex = "\\x";
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return c.exec(sqlText("admin.sql", "md5"), {hex}).value();
}

} // namespace dbadmin
