#pragma once
// The model of the register that the clerks' model test keeps: every write
// that committed, with the change it was made in (or none), applied in
// commit order over the register as the fixture left it. An abandoned
// change's writes drop out of the replay; writes outside any change always
// count. Rows are maps column -> value of the columns the test writes.

#include "tests/sql/ClerkSession.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace clerkmodel {

using Row = std::map<std::string, Value>;
using Table = std::map<int, Row>;            // kod -> row
using Register = std::map<std::string, Table>; // table -> rows

struct TableInfo {
    std::string name;
    std::vector<std::string> columns; // without kod
    bool history;                     // has an s_ table of superseded versions
};

inline const std::vector<TableInfo> &registerTables()
{
    static const std::vector<TableInfo> t = {
        {"m_dzialka", {"numer", "pow", "kz", "kz1", "kz2"}, true},
        {"m_podmiot", {"obiekt", "ul", "um", "grupa", "grupa_wybor", "kz", "kz1", "kz2"}, true},
        {"m_dz_rgr", {"kd", "pow", "kz", "kz1", "kz2"}, true},
        {"m_uwagi", {"obiekt", "tresc", "kz", "kz1", "kz2"}, false},
        {"m_grupa", {"kgr", "osoba", "kz", "kz1", "kz2"}, false},
    };
    return t;
}

enum class Kind { Update, Insert, Delete };

struct Write {
    int change; // index into Model::changes, -1 outside any change
    std::string table;
    int kod;
    Kind kind;
    Row values;
};

struct Change {
    int key;
    int clerk;
    int state; // 0, 1 open; 2 ended; 11 abandoned
};

class Model {
public:
    void setBase(Register base)
    {
        base_ = std::move(base);
        state_ = base_;
    }
    const Register &expected() const { return state_; }

    int addChange(int key, int clerk, int state)
    {
        changes.push_back({key, clerk, state});
        return static_cast<int>(changes.size()) - 1;
    }
    // The latest change with this key, -1 when none.
    int changeOfKey(int key) const
    {
        for (int i = static_cast<int>(changes.size()) - 1; i >= 0; --i)
            if (changes[i].key == key)
                return i;
        return -1;
    }

    // The open change a row is written in when a write leaves its kz2 as it
    // is: the one its kz2 names, or its kz for a row the change closed; -1
    // when neither is an open change.
    int openChangeOfRow(const std::string &table, int kod) const
    {
        const auto t = state_.find(table);
        if (t == state_.end() || !t->second.count(kod))
            return -1;
        const Row &row = t->second.at(kod);
        for (const char *column : {"kz2", "kz"}) {
            const auto v = row.find(column);
            if (v == row.end() || !v->second)
                continue;
            const int c = changeOfKey(std::stoi(*v->second));
            if (c >= 0 && changes[c].state <= 1)
                return c;
        }
        return -1;
    }

    void commit(const Write &w)
    {
        log_.push_back(w);
        apply(state_, w);
    }
    void abandon(int change)
    {
        changes[change].state = 11;
        state_ = base_;
        for (const Write &w : log_)
            if (w.change < 0 || changes[w.change].state != 11)
                apply(state_, w);
    }
    // Keys of abandoned changes that no live change carries as well.
    std::set<int> abandonedKeys() const
    {
        std::set<int> out, live;
        for (const Change &c : changes)
            (c.state == 11 ? out : live).insert(c.key);
        for (int k : live)
            out.erase(k);
        return out;
    }

    std::vector<Change> changes;

private:
    static void apply(Register &r, const Write &w)
    {
        Table &t = r[w.table];
        switch (w.kind) {
        case Kind::Insert:
            t[w.kod] = w.values;
            break;
        case Kind::Delete:
            t.erase(w.kod);
            break;
        case Kind::Update:
            if (auto it = t.find(w.kod); it != t.end())
                for (const auto &[column, value] : w.values)
                    it->second[column] = value;
            break;
        }
    }

    Register base_;
    Register state_;
    std::vector<Write> log_;
};

inline std::string shown(const Value &v) { return v ? *v : "null"; }

// The first difference between the register read and the model, empty when
// they agree.
inline std::string firstDifference(const Register &expected, const Register &actual)
{
    for (const TableInfo &t : registerTables()) {
        const Table empty;
        const auto e = expected.count(t.name) ? expected.at(t.name) : empty;
        const auto a = actual.count(t.name) ? actual.at(t.name) : empty;
        for (const auto &[kod, row] : e) {
            const auto it = a.find(kod);
            if (it == a.end())
                return t.name + " " + std::to_string(kod) + ": the row is missing";
            for (const auto &[column, value] : row)
                if (it->second.at(column) != value)
                    return t.name + " " + std::to_string(kod) + "." + column + " = " + shown(it->second.at(column))
                           + ", the replay gives " + shown(value);
        }
        for (const auto &[kod, row] : a)
            if (!e.count(kod))
                return t.name + " " + std::to_string(kod) + ": the row is there, the replay has none (kz1 "
                       + shown(row.at("kz1")) + ", kz2 " + shown(row.at("kz2")) + ")";
    }
    return {};
}

} // namespace clerkmodel
