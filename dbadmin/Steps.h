// The upgrade steps (sql/upgrade/NNNN_name.sql, with an administrator's
// part in admin/ where a step has one), numbered 1, 2, ... each once.
#pragma once

#include <map>
#include <string>

namespace dbadmin {

class Connection;

class Steps {
public:
    explicit Steps(const std::string &dir);
    int last() const { return last_; }
    // The step's file (empty when none), its administrator's part.
    std::string file(int step) const;
    std::string adminFile(int step) const;
    std::string fileName(int step) const;
    // Its checksum: md5 of its file and its administrator's part.
    std::string sum(Connection &c, int step) const;

private:
    std::string dir_;
    std::map<int, std::string> files_, adminFiles_;
    int last_ = 0;
};

} // namespace dbadmin
