#pragma once
// The model of the register that the clerks' model test keeps: every write
// that committed, with the change it was made in (or none), applied in
// commit order over the register as the fixture left it. An abandoned
// change's writes drop out of the replay; writes outside any change always
// count. Rows are maps column -> value of the columns the test writes.
//
// It also says, from who holds which row in which open change, whether a
// statement must run or be refused (the judge* functions): a row an open
// change created, modified or closed is that change's until it ends, written
// only by its opener in it; a clerk stamps rows only with his own open
// change; abandoning succeeds unless a table without change stamps refers to
// a row the change made. Where the rules leave the outcome open (a session
// writing in its clerk's change that another of his sessions holds) the
// verdict is Either.

#include "tests/sql/ClerkSession.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace clerkmodel {

using Row = std::map<std::string, Value>;
using Table = std::map<int, Row>;            // kod -> row
using Register = std::map<std::string, Table>; // table -> rows

struct TableInfo {
    std::string name;
    std::vector<std::string> columns; // without kod
    bool history;                     // has an s_ table of superseded versions
    bool has(const std::string &column) const
    {
        for (const std::string &c : columns)
            if (c == column)
                return true;
        return false;
    }
};

// The register tables the clerks write, the address table M_kod_adresu
// fills (kz and kz1 only), and instalments and leases, which carry no change
// stamps and refer to holders.
inline const std::vector<TableInfo> &registerTables()
{
    static const std::vector<TableInfo> t = {
        {"m_dzialka", {"numer", "pow", "kz", "kz1", "kz2"}, true},
        {"m_podmiot", {"obiekt", "osoba", "ul", "um", "grupa", "grupa_wybor", "kz", "kz1", "kz2"}, true},
        {"m_dz_rgr", {"kd", "pow", "kz", "kz1", "kz2"}, true},
        {"m_uwagi", {"obiekt", "tresc", "kz", "kz1", "kz2"}, false},
        {"m_grupa", {"kgr", "osoba", "kz", "kz1", "kz2"}, false},
        {"m_dz_adr", {"kd", "ka", "kz", "kz1", "kz2"}, false},
        {"m_adres", {"ku", "nrd", "kz", "kz1"}, false},
        {"m_osf", {"kz", "kz1", "kz2"}, false},
        {"m_dokument_obiekt", {"kdok", "obiekt", "obiekt_rodzaj", "podstawa", "kz", "kz1", "kz2"}, false},
        {"m_raty", {"kodp"}, false},
        {"m_dzierzawa", {"kodp"}, false},
        {"m_adres_koresp", {"obiekt", "nrd"}, false},
        {"m_files", {"file_id", "file_name"}, false},
    };
    return t;
}

inline const TableInfo &tableInfo(const std::string &name)
{
    for (const TableInfo &t : registerTables())
        if (t.name == name)
            return t;
    throw std::runtime_error("no table " + name);
}

// References among the tables: child table, column, parent table; by a
// foreign key or, for a holder's parcel and person and a remark's parcel,
// by a column alone.
struct Reference {
    std::string table, column, parent;
};
inline const std::vector<Reference> &references()
{
    static const std::vector<Reference> r = {
        {"m_dz_rgr", "kd", "m_dzialka"},   {"m_dz_adr", "kd", "m_dzialka"},    {"m_dz_adr", "ka", "m_adres"},
        {"m_raty", "kodp", "m_podmiot"},   {"m_dzierzawa", "kodp", "m_podmiot"}, {"m_podmiot", "obiekt", "m_dzialka"},
        {"m_uwagi", "obiekt", "m_dzialka"}, {"m_podmiot", "osoba", "m_osf"},
        {"m_dokument_obiekt", "obiekt", "m_dzialka"}, {"m_adres_koresp", "obiekt", "m_osf"},
    };
    return r;
}

enum class Expect { Succeed, Refuse, Either };
struct Verdict {
    Expect expect = Expect::Either;
    std::string why;
};
inline Verdict succeeds(std::string why = {}) { return {Expect::Succeed, std::move(why)}; }
inline Verdict refused(std::string why) { return {Expect::Refuse, std::move(why)}; }
inline Verdict either(std::string why = {}) { return {Expect::Either, std::move(why)}; }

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
        for (const TableInfo &t : registerTables())
            base_[t.name];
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

    bool isOpen(int c) const { return c >= 0 && changes[c].state <= 1; }
    const Row *row(const std::string &table, int kod) const
    {
        const auto t = state_.find(table);
        if (t == state_.end())
            return nullptr;
        const auto r = t->second.find(kod);
        return r == t->second.end() ? nullptr : &r->second;
    }
    static int number(const Value &v) { return v ? std::stoi(*v) : 0; }
    static Value get(const Row &r, const std::string &column)
    {
        const auto it = r.find(column);
        return it == r.end() ? Value() : it->second;
    }
    std::string keyOf(int c) const { return std::to_string(changes[c].key); }

    // The open changes that hold a row (by kz, kz1 or kz2).
    std::vector<int> holders(const Row &r) const
    {
        std::vector<int> out;
        for (const char *column : {"kz", "kz1", "kz2"}) {
            const int v = number(get(r, column));
            if (v <= 1)
                continue;
            const int c = changeOfKey(v);
            if (isOpen(c) && std::find(out.begin(), out.end(), c) == out.end())
                out.push_back(c);
        }
        return out;
    }
    // Whether rows of other tables refer to the row by a foreign key.
    bool referred(const std::string &table, int kod) const
    {
        for (const Reference &f : references())
            if (f.parent == table && state_.count(f.table))
                for (const auto &[k, r] : state_.at(f.table))
                    if (get(r, f.column) == Value(std::to_string(kod)))
                        return true;
        return false;
    }

    // A document's link to an object is unique among current links: the
    // other row of its place (document, object, kind) that is current, or
    // the open change that closed one and holds the place until it ends.
    static bool samePlace(const Row &a, const Row &b)
    {
        return get(a, "kdok") == get(b, "kdok") && get(a, "obiekt") == get(b, "obiekt")
               && get(a, "obiekt_rodzaj") == get(b, "obiekt_rodzaj");
    }
    bool placeTaken(const Row &place, int except = -1) const
    {
        for (const auto &[kod, r] : state_.at("m_dokument_obiekt"))
            if (kod != except && !get(r, "kz") && samePlace(r, place))
                return true;
        return false;
    }
    // The open change, other than the writer's (kz1, kz2 of the row
    // written), that holds the place a row (kod; -1 for a new one) becomes
    // current at: it closed another row there, or keeps another row as it
    // found it current there (it wrote, moved, closed or deleted that row
    // since, whoever wrote it after), which its abandonment puts back.
    int placeHeldBy(const Row &place, int kod, const Value &kz1, const Value &kz2) const
    {
        const auto other = [&](int c) { return isOpen(c) && Value(keyOf(c)) != kz1 && Value(keyOf(c)) != kz2; };
        for (const auto &[k, r] : state_.at("m_dokument_obiekt"))
            if (const int c = changeOfKey(number(get(r, "kz"))); k != kod && number(get(r, "kz")) > 1 && other(c)
                                                                  && samePlace(r, place))
                return c;
        for (const auto &[at, found] : images_)
            if (const auto &[c, table, k] = at; table == "m_dokument_obiekt" && k != kod && other(c)
                                                && !get(found, "kz") && samePlace(found, place))
                return c;
        return -1;
    }

    // A stamp v written by a clerk whose session holds change `held`.
    Verdict judgeStamp(int clerk, int held, const Value &v) const
    {
        const int key = number(v);
        if (key <= 1)
            return succeeds();
        const int c = changeOfKey(key);
        if (c < 0)
            return refused("stamped with change " + *v + ", which does not exist");
        if (changes[c].clerk != clerk)
            return refused("stamped with change " + *v + " of another clerk");
        if (!isOpen(c))
            return refused("stamped with his change " + *v + ", which is no longer open");
        if (c != held)
            return either("stamped with his open change " + *v + " that this session does not hold");
        return succeeds();
    }

    // An update of a row setting the given columns, by a clerk whose
    // session holds change `held` (-1 none; it may have ended meanwhile).
    Verdict judgeUpdate(int clerk, int held, const std::string &table, int kod, const Row &values) const
    {
        const Row *old = row(table, kod);
        if (!old)
            return succeeds("no such row");
        Row now = *old;
        for (const auto &[column, value] : values)
            now[column] = value;
        const std::string what = table + " " + std::to_string(kod);
        if (values.count("kz1") && values.at("kz1") != get(*old, "kz1"))
            return refused(what + ": the change that made the row (kz1) changes");
        Verdict v = succeeds();
        for (const char *column : {"kz", "kz2"}) {
            if (!values.count(column) || values.at(column) == get(*old, column))
                continue;
            const Verdict s = judgeStamp(clerk, held, values.at(column));
            if (s.expect == Expect::Refuse)
                return {s.expect, what + ": " + s.why};
            if (s.expect == Expect::Either)
                v = {s.expect, what + ": " + s.why};
        }
        // A session that still holds a change ended or abandoned meanwhile
        // writes nothing more in it, not even keeping the stamp a row has.
        if (held >= 0 && !isOpen(held))
            for (const char *column : {"kz", "kz1", "kz2"})
                if (get(now, column) == Value(keyOf(held)))
                    return refused(what + ": written into his change " + keyOf(held) + ", which is no longer open");
        const Value oz = get(*old, "kz"), oz2 = get(*old, "kz2"), nz = get(now, "kz"), nz2 = get(now, "kz2");
        for (const int h : holders(*old)) {
            const Value hk = keyOf(h);
            if (changes[h].clerk != clerk)
                return refused(what + " is a row of open change " + *hk + " of another clerk");
            // In the change: kz2 the change, or kept by a close or a reopening
            // in it; kz kept, closing in it or reopening what it closed.
            // (A table without kz2, an address: kz alone says it.)
            const bool reopened = oz == hk && !nz;
            const bool inIt = (!tableInfo(table).has("kz2") || nz2 == hk || (nz2 == oz2 && (nz == hk || reopened)))
                              && (nz == oz || nz == hk || reopened);
            if (!inIt)
                return refused(what + " is a row of his open change " + *hk + ", written outside it");
            // A session that holds a change for a program writes only in it.
            if (held >= 0 && held != h)
                return refused(what + " is a row of his open change " + *hk + ", written by a session holding change "
                               + keyOf(held));
        }
        return v;
    }

    // A delete of a row (none refers to it) by a clerk whose session holds `held`.
    Verdict judgeDelete(int clerk, int held, const std::string &table, int kod) const
    {
        const Row *old = row(table, kod);
        if (!old)
            return succeeds("no such row");
        const std::string what = table + " " + std::to_string(kod);
        if (held >= 0 && !isOpen(held))
            for (const char *column : {"kz", "kz1", "kz2"})
                if (get(*old, column) == Value(keyOf(held)))
                    return refused(what + ": deleted from his change " + keyOf(held) + ", which is no longer open");
        for (const int h : holders(*old)) {
            const Value hk = keyOf(h);
            if (changes[h].clerk != clerk)
                return refused(what + " is a row of open change " + *hk + " of another clerk");
            // Only a row the change made, and in it (or by a session that holds none).
            if (get(*old, "kz1") != hk)
                return refused(what + " is a row his open change " + *hk + " wrote and did not make");
            if (held >= 0 && held != h)
                return refused(what + " is a row of his open change " + *hk + ", deleted by a session holding change "
                               + keyOf(held));
        }
        return succeeds();
    }

    // An insert stamped kz1/kz2.
    Verdict judgeInsert(int clerk, int held, const Row &values) const
    {
        Verdict v = succeeds();
        for (const char *column : {"kz1", "kz2"}) {
            if (!values.count(column))
                continue;
            const Verdict s = judgeStamp(clerk, held, values.at(column));
            if (s.expect == Expect::Refuse)
                return s;
            if (s.expect == Expect::Either)
                v = s;
        }
        return v;
    }

    // Abandoning change c by a clerk whose session holds `held`;
    // heldElsewhere: another live session holds c.
    Verdict judgeAbandon(int clerk, int held, int c, bool heldElsewhere) const
    {
        if (c < 0)
            return refused("no change");
        const std::string key = keyOf(c);
        if (!isOpen(c))
            return refused("change " + key + " is no longer open");
        if (changes[c].clerk != clerk)
            return refused("change " + key + " is another clerk's");
        if (held != c)
            return heldElsewhere ? refused("change " + key + " is held by another session")
                                 : either("change " + key + " is held by no session");
        // (Instalments and leases the change wrote itself go with it.)
        for (const char *table : {"m_raty", "m_dzierzawa"})
            for (const auto &[kod, r] : state_.at(table)) {
                const Row *holder = row("m_podmiot", number(get(r, "kodp")));
                if (holder && get(*holder, "kz1") == Value(key) && !madeIn(table, kod, c))
                    return refused(std::string(table) + " " + std::to_string(kod) + " refers to holder "
                                   + *get(r, "kodp") + " made in change " + key);
                // And, as the holder's copies, to its person and its parcel.
                const Row *person = holder ? row("m_osf", number(get(*holder, "osoba"))) : nullptr;
                const Row *parcel = holder ? row("m_dzialka", number(get(*holder, "obiekt"))) : nullptr;
                for (const Row *made : {person, parcel})
                    if (made && get(*made, "kz1") == Value(key) && !madeIn(table, kod, c))
                        return refused(std::string(table) + " " + std::to_string(kod) + " refers to the person or "
                                       "parcel of holder " + *get(r, "kodp") + ", made in change " + key);
            }
        return succeeds();
    }

    void commit(const Write &w)
    {
        // The row as an open change first found it, kept as the server keeps
        // it for the abandonment: deleted by a session holding the change
        // (one it did not make), or stamped with it (kz2, or kz closing it)
        // when it did not carry it yet. Its place stays the change's.
        if (const Row *r = row(w.table, w.kod); r && w.kind == Kind::Delete && w.change >= 0
                                                && get(*r, "kz1") != Value(keyOf(w.change)))
            images_.emplace(std::make_tuple(w.change, w.table, w.kod), *r);
        else if (r && w.kind == Kind::Update)
            for (const char *column : {"kz2", "kz"})
                if (const auto v = w.values.find(column); v != w.values.end() && number(v->second) > 1) {
                    const int c = changeOfKey(number(v->second));
                    if (isOpen(c) && v->second != get(*r, "kz2") && v->second != get(*r, "kz1")
                        && v->second != get(*r, "kz"))
                        images_.emplace(std::make_tuple(c, w.table, w.kod), *r);
                }
        log_.push_back(w);
        apply(state_, w);
    }
    // Abandoning a change drops its writes from the replay; a row it made
    // that a row of another change or of none refers to (an address M_kod_adresu
    // gave another clerk too) is kept, as made outside a change.
    void abandon(int change)
    {
        const Register before = state_;
        std::set<std::string> touched;
        for (const Write &w : log_)
            if (w.change == change && w.table == "m_grupa")
                if (const Row *r = row("m_grupa", w.kod); r && get(*r, "kgr"))
                    touched.insert(*get(*r, "kgr"));
        // And those of the rows it kept as it found them (a member row it
        // deleted is gone from the register, not from what it kept).
        for (const auto &[at, found] : images_)
            if (std::get<0>(at) == change && std::get<1>(at) == "m_grupa" && get(found, "kgr"))
                touched.insert(*get(found, "kgr"));
        const std::set<std::pair<int, int>> pairs = marriages(before, &touched);
        changes[change].state = 11;
        replay();
        const std::set<std::pair<int, int>> left = marriages(state_);
        for (const auto &p : pairs)
            if (!left.count(p))
                locks.erase(p);
        const Value key = keyOf(change);
        bool kept = false;
        for (Write &w : log_) {
            if (w.change != change || w.kind != Kind::Insert || !before.count(w.table) || !before.at(w.table).count(w.kod))
                continue;
            bool referred = false;
            for (const Reference &f : references())
                if (f.parent == w.table)
                    for (const auto &[kod, r] : state_[f.table])
                        referred = referred || get(r, f.column) == Value(std::to_string(w.kod));
            if (!referred)
                continue;
            Row row = before.at(w.table).at(w.kod);
            row["kz1"] = Value("1");
            if (row.count("kz2") && row["kz2"] == key)
                row["kz2"] = Value("1");
            if (row["kz"] == key)
                row["kz"] = Value();
            w = {-1, w.table, w.kod, Kind::Insert, row};
            kept = true;
        }
        if (kept)
            replay();
        // A row it deleted whose parent went since, outside it, stays gone:
        // that delete is not the change's to undo, and the row would point
        // at nothing (a remark whose parcel another clerk deleted after).
        for (bool again = true; again;) {
            again = false;
            for (Write &w : log_) {
                const Row *r = w.change == change && w.kind == Kind::Delete ? row(w.table, w.kod) : nullptr;
                for (const Reference &f : references())
                    if (r && f.table == w.table && number(get(*r, f.column)) > 0
                        && !row(f.parent, number(get(*r, f.column)))) {
                        w.change = -1;
                        again = true;
                        break;
                    }
            }
            if (again)
                replay();
        }
        // A holder it deleted comes back into its sub-group as the register
        // keeps every group: switched off whole when the administrator
        // switched it off meanwhile.
        for (const auto &[kod, r] : state_["m_podmiot"]) {
            if (before.at("m_podmiot").count(kod) || get(r, "kz") || !get(r, "grupa") || get(r, "grupa_wybor") == Value("0"))
                continue;
            for (const auto &[other, p] : state_["m_podmiot"])
                if (other != kod && !get(p, "kz") && get(p, "grupa") == get(r, "grupa")
                    && get(p, "grupa_wybor") == Value("0")) {
                    log_.push_back({-1, "m_podmiot", kod, Kind::Update, {{"grupa_wybor", Value("0")}}});
                    break;
                }
        }
        replay();
    }
    // The change whose write the row's last insert was, -1 none.
    int writtenIn(const std::string &table, int kod) const
    {
        int c = -1;
        for (const Write &w : log_)
            if (w.table == table && w.kod == kod && w.kind == Kind::Insert)
                c = w.change;
        return c;
    }
    // The open change that wrote the row of a table without stamps (kept
    // by the server as that change's until it ends), -1 none.
    int writerOf(const std::string &table, int kod) const
    {
        for (const Write &w : log_)
            if (w.table == table && w.kod == kod && isOpen(w.change))
                return w.change;
        return -1;
    }
    // Whether change c made the row (its insert is c's write).
    bool madeIn(const std::string &table, int kod, int c) const
    {
        for (const Write &w : log_)
            if (w.table == table && w.kod == kod && w.kind == Kind::Insert)
                return w.change == c;
        return false;
    }
    // The pairs' locks (a < b) of marriage saves: made by every save that
    // committed, the pair it saved and the pair the marriage had; abandoning
    // a change removes those of the marriages it made or changed whose pair
    // no marriage has any more.
    std::set<std::pair<int, int>> locks;
    // Pairs a save found first and then saw change under it (another clerk's
    // save of a member committed while it waited): it may have locked them
    // too, as it locks each pair it finds.
    std::set<std::pair<int, int>> maybeLocks;
    static std::pair<int, int> pairOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }
    // The pairs of the marriages (two member rows, not a group entity's) of
    // all keys; of the keys given, the pairs of any two member rows, as the
    // abandonment gathers them.
    static std::set<std::pair<int, int>> marriages(const Register &r, const std::set<std::string> *keys = nullptr)
    {
        std::map<std::string, std::vector<int>> members;
        for (const auto &[kod, row] : r.at("m_grupa"))
            if (const Value kgr = get(row, "kgr"); kgr && (keys ? keys->count(*kgr) > 0 : *kgr != "21"))
                members[*kgr].push_back(number(get(row, "osoba")));
        std::set<std::pair<int, int>> out;
        for (const auto &[kgr, who] : members)
            if (who.size() == 2)
                out.insert(pairOf(who[0], who[1]));
        return out;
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
    void replay()
    {
        state_ = base_;
        for (const Write &w : log_)
            if (w.change < 0 || changes[w.change].state != 11)
                apply(state_, w);
    }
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
    std::map<std::tuple<int, std::string, int>, Row> images_; // (change, table, kod) -> the row as found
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
                if (Model::get(it->second, column) != value)
                    return t.name + " " + std::to_string(kod) + "." + column + " = " + shown(it->second.at(column))
                           + ", the replay gives " + shown(value);
        }
        for (const auto &[kod, row] : a)
            if (!e.count(kod))
                return t.name + " " + std::to_string(kod) + ": the row is there, the replay has none (kz1 "
                       + shown(Model::get(row, "kz1")) + ", kz2 " + shown(Model::get(row, "kz2")) + ")";
    }
    return {};
}

} // namespace clerkmodel
