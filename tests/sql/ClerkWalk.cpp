#include "tests/sql/ClerkWalk.h"

#include <algorithm>
#include <thread>

namespace clerkmodel {

namespace {

// Each clerk's session refuses rather than waits for long: a statement that
// waits for another's transaction ends as a refusal, never as a hung test.
const char *const kClerkSettings = "set lock_timeout = '3s'; set statement_timeout = '15s'";

std::string literal(const Value &v)
{
    if (!v)
        return "null";
    std::string out = "'";
    for (char c : *v)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string assignments(const Row &values)
{
    std::string out;
    for (const auto &[column, value] : values)
        out += (out.empty() ? "" : ", ") + column + " = " + literal(value);
    return out;
}

Value num(int n) { return std::to_string(n); }

const std::vector<std::string> &historyTables()
{
    static const std::vector<std::string> t = {"s_dzialka", "s_podmiot", "s_dz_rgr"};
    return t;
}

std::string keyArray(const std::set<int> &keys)
{
    std::string out = "'{";
    for (int k : keys)
        out += (out.size() > 2 ? "," : "") + std::to_string(k);
    return out + "}'::integer[]";
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string asciiLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

Walk::Walk(Options o, const platform::db::ConnectionParams &owner,
           const std::vector<platform::db::ConnectionParams> &clerks, const platform::db::ConnectionParams &administrator)
    : options_(std::move(o)), rng_(options_.seed), owner_(owner), admin_(administrator, kClerkSettings)
{
    for (const auto &p : clerks)
        clerks_.push_back({std::make_unique<Session>(p, kClerkSettings), -1, {}});
    model_.setBase(readRegister());
}

std::string Walk::run()
{
    try {
        walk();
    } catch (const std::exception &e) {
        fail("error", e.what());
    }
    return failure_;
}

void Walk::walk()
{
    verify();
    for (step_ = 1; step_ <= options_.steps && failure_.empty(); ++step_) {
        const int k = rand(static_cast<int>(clerks_.size()));
        const int r = rand(100);
        if (r < 8)
            openChange(k);
        else if (r < 12)
            endChange(k);
        else if (r < 18)
            abandonChange(k);
        else if (r < 20)
            changeKeys(k);
        else if (r < 22)
            killSession(k);
        else if (r < 25)
            switchGroups();
        else if (r < 38)
            heldTransaction();
        else
            plainStep(k);
        if (failure_.empty())
            verify();
    }
}

// ---- the steps -------------------------------------------------------------

void Walk::openChange(int k)
{
    Clerk &c = clerks_[k];
    if (c.change >= 0)
        return plainStep(k);
    perform(k, {"insert into M_ZMIANA (stan, opis) values (0, 'Zmiana modelu') returning kod", [this, k](const Result &r) {
                    const int key = std::stoi(*r.first());
                    record(k, [this, k, key] { clerks_[k].change = model_.addChange(key, k, 0); });
                }});
    if (c.change < 0)
        return;
    const std::string key = std::to_string(openKeyOf(k));
    const int change = c.change;
    perform(k, {"update M_ZMIANA set stan = 1 where kod = " + key + " returning kod",
                [this, k, change](const Result &r) {
                    if (!r.rows.empty())
                        record(k, [this, change] { model_.changes[change].state = 1; });
                }});
    perform(k, {"select M_trzymaj_zmiane(" + key + ")", {}});
}

void Walk::endChange(int k)
{
    if (clerks_[k].change < 0)
        return openChange(k);
    const int change = clerks_[k].change;
    const std::string key = std::to_string(openKeyOf(k));
    const bool ended = perform(k, {"update M_ZMIANA set stan = 2 where kod = " + key + " returning kod",
                                   [this, k, change](const Result &r) {
                                       if (!r.rows.empty())
                                           record(k, [this, k, change] {
                                               model_.changes[change].state = 2;
                                               clerks_[k].change = -1;
                                           });
                                   }});
    if (ended)
        perform(k, {"select M_trzymaj_zmiane(" + key + ", false)", {}});
}

void Walk::abandonChange(int k)
{
    if (clerks_[k].change < 0)
        return openChange(k);
    perform(k, abandonAction(k));
}

Action Walk::abandonAction(int k)
{
    const int change = clerks_[k].change;
    return {"select M_porzuc_zmiane(" + std::to_string(openKeyOf(k)) + ")", [this, k, change](const Result &r) {
                if (r.first() == Value("0"))
                    record(k, [this, k, change] {
                        model_.abandon(change);
                        if (clerks_[k].change == change)
                            clerks_[k].change = -1;
                    });
            }};
}

// A clerk with psql tries the keys of changes: renumbering his open change,
// deleting his ended change and opening another under its key, or taking
// the key the next change of the sequence would get.
void Walk::changeKeys(int k)
{
    Clerk &c = clerks_[k];
    const int variant = rand(3);
    if (variant == 0 && c.change >= 0) {
        const int change = c.change;
        perform(k, {"update M_ZMIANA set kod = kod + 5000 where kod = " + std::to_string(openKeyOf(k)) + " returning kod",
                    [this, k, change](const Result &r) {
                        if (!r.rows.empty()) {
                            const int key = std::stoi(*r.first());
                            record(k, [this, change, key] { model_.changes[change].key = key; });
                        }
                    }});
        return;
    }
    if (variant == 1) {
        int ended = -1;
        for (int i = 0; i < static_cast<int>(model_.changes.size()); ++i)
            if (model_.changes[i].clerk == k && model_.changes[i].state == 2 && model_.changeOfKey(model_.changes[i].key) == i)
                ended = i;
        if (ended < 0 || c.change >= 0)
            return plainStep(k);
        const std::string key = std::to_string(model_.changes[ended].key);
        if (!perform(k, {"delete from M_ZMIANA where kod = " + key + " returning kod", {}}))
            return;
        perform(k, {"insert into M_ZMIANA (kod, stan, opis) values (" + key + ", 1, 'Ta sama') returning kod",
                    [this, k](const Result &r) {
                        const int key = std::stoi(*r.first());
                        record(k, [this, k, key] { clerks_[k].change = model_.addChange(key, k, 1); });
                    }});
        if (c.change >= 0)
            perform(k, {"select M_trzymaj_zmiane(" + key + ")", {}});
        return;
    }
    perform(k, {"insert into M_ZMIANA (kod, stan, opis) select coalesce(max(kod), 1) + " + std::to_string(1 + rand(2))
                    + ", 0, 'Na zapas' from M_ZMIANA returning kod",
                [this, k](const Result &r) {
                    const int key = std::stoi(*r.first());
                    record(k, [this, k, key] { model_.addChange(key, k, 0); });
                }});
}

// The server ends a clerk's session; his program connects again and takes
// its open change back before it writes.
void Walk::killSession(int k)
{
    Clerk &c = clerks_[k];
    const int pid = c.session->pid();
    owner_.run("select pg_terminate_backend(" + std::to_string(pid) + ")");
    for (int i = 0; i < 200 && owner_.run("select 1 from pg_stat_activity where pid = " + std::to_string(pid)).rows.size();
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    note("clerk " + c.session->login() + ": session " + std::to_string(pid) + " killed, connects again");
    c.pending.clear();
    c.session->connect();
    if (c.change >= 0)
        perform(k, {"select M_trzymaj_zmiane(" + std::to_string(openKeyOf(k)) + ")", {}});
}

// The administrator switches a registration group of holders off or on.
void Walk::switchGroups()
{
    const std::string group = rand(2) ? "60" : "61", choice = rand(2) ? "1" : "0";
    const std::string sql = "select M_grupy_przelacz(array[" + group + "], array[" + choice + "]::smallint[])";
    const Result r = admin_.run(sql);
    note("administrator: " + sql + (r.ok ? " -> " + shown(r.first()) : " -> refused: " + r.message));
    if (!r.ok) {
        if (const std::string f = messageFault(-1, r); !f.empty())
            fail("message", f);
        return;
    }
    for (const auto &row : owner_.run("select kod from m_podmiot where kz is null and grupa = " + group
                                      + " and grupa_wybor = " + choice)
                               .rows) {
        const int kod = std::stoi(*row[0]);
        const auto &rows = model_.expected().at("m_podmiot");
        if (rows.count(kod) && rows.at(kod).at("grupa_wybor") != Value(choice))
            commitWrite(-1, "m_podmiot", kod, Kind::Update, {{"grupa_wybor", choice}});
    }
}

void Walk::plainStep(int k) { perform(k, randomWrite(k, otherOpenChange(k))); }

Action Walk::randomWrite(int k, int ofChange)
{
    const int r = rand(100);
    if (r < 30)
        return writeContents(k, clerks_[k].change >= 0, ofChange);
    if (r < 42)
        return writeContents(k, false, ofChange);
    if (r < 52)
        return stampRow(k, ofChange);
    if (r < 70)
        return insertRow(k);
    if (r < 82)
        return closeRow(k, ofChange);
    if (r < 92)
        return deleteRow(k, ofChange);
    return saveMarriage(k);
}

// One clerk writes in a transaction and keeps it open while another's
// statement on the same rows (or his abandonment) is sent; the first then
// commits or rolls back, and the second's answer is taken.
void Walk::heldTransaction()
{
    const int n = static_cast<int>(clerks_.size());
    const int x = rand(n), y = (x + 1 + rand(n - 1)) % n;
    Clerk &cx = clerks_[x];
    cx.session->run("begin");
    note("clerk " + cx.session->login() + ": begin");
    for (int i = 0, m = 1 + rand(2); i < m; ++i) {
        const Action a = (cx.change >= 0 && chance(10)) ? abandonAction(x) : randomWrite(x, clerks_[y].change);
        if (!perform(x, a)) {
            cx.session->run("rollback");
            cx.pending.clear();
            note("clerk " + cx.session->login() + ": rollback");
            return;
        }
    }
    // The other one's statement: his abandonment, the administrator's group
    // switch, or a write aimed at the rows of the first one's change.
    Action b;
    bool byAdministrator = false;
    if (clerks_[y].change >= 0 && chance(35))
        b = abandonAction(y);
    else if (chance(10)) {
        byAdministrator = true;
        b = {"select M_grupy_przelacz(array[60, 61], array[" + std::string(rand(2) ? "1" : "0") + ", 1]::smallint[])", {}};
    } else {
        // At the row the first one wrote last, while he holds it.
        aim_ = lastTarget_;
        b = randomWrite(y, cx.change);
        aim_.reset();
    }
    Session &sy = byAdministrator ? admin_ : *clerks_[y].session;
    note((byAdministrator ? "administrator" : "clerk " + sy.login()) + " sends: " + b.sql);
    sy.send(b.sql);
    // Answered at once, or waiting for a lock (of the first one's rows), or
    // still at work after a second: the first one ends his transaction then.
    bool answeredFirst = sy.ready(10);
    for (int i = 0; i < 50 && !answeredFirst; ++i) {
        if (owner_.run("select 1 from pg_stat_activity where wait_event_type = 'Lock' and pid = " + std::to_string(sy.pid()))
                .rows.size())
            break;
        answeredFirst = sy.ready(20);
    }
    auto takeSecond = [&] {
        const Result r = sy.take();
        if (byAdministrator) {
            note("administrator: " + (r.ok ? "-> " + shown(r.first()) : "refused: " + r.message));
            if (r.ok) {
                // What the switch wrote, as the group switch step reads it.
                for (const auto &row : owner_.run("select kod, grupa_wybor from m_podmiot where kz is null and grupa in (60, 61)").rows) {
                    const int kod = std::stoi(*row[0]);
                    const auto &rows = model_.expected().at("m_podmiot");
                    if (rows.count(kod) && rows.at(kod).at("grupa_wybor") != row[1])
                        commitWrite(-1, "m_podmiot", kod, Kind::Update, {{"grupa_wybor", row[1]}});
                }
            } else if (const std::string f = messageFault(-1, r); !f.empty())
                fail("message", f);
        } else
            answered(y, b, r);
    };
    if (answeredFirst)
        takeSecond();
    const bool commit = chance(85);
    const Result end = cx.session->run(commit ? "commit" : "rollback");
    note("clerk " + cx.session->login() + (commit ? ": commit" : ": rollback") + (end.ok ? "" : " refused: " + end.message));
    if (commit && end.ok)
        for (auto &effect : cx.pending)
            effect();
    else if (!end.ok)
        if (const std::string f = messageFault(x, end); !f.empty())
            fail("message", f);
    cx.pending.clear();
    if (!answeredFirst)
        takeSecond();
}

// ---- statements ------------------------------------------------------------

Action Walk::writeContents(int k, bool inChange, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    Row values;
    if (table == "m_dzialka") {
        static const char *const numbers[] = {"1", "2A", "17B", "5/1", "8", "12/3"};
        values["numer"] = std::string(numbers[rand(6)]) + (chance(50) ? "" : std::to_string(rand(9)));
        values["pow"] = num(rand(9999));
    } else if (table == "m_podmiot") {
        const int ul = 1 + rand(3);
        values["ul"] = num(ul);
        values["um"] = num(ul + rand(3));
    } else if (table == "m_dz_rgr") {
        values["pow"] = num(rand(9999));
    } else if (table == "m_uwagi") {
        values["tresc"] = "Uwaga " + std::to_string(rand(1000));
    } else {
        values["osoba"] = num(11 + rand(4));
    }
    // Areas as the server shows numeric(12,4).
    if (values.count("pow")) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0.%04d", std::stoi(*values["pow"]));
        values["pow"] = std::string(buf);
    }
    int change = -1;
    if (inChange) {
        values["kz2"] = num(openKeyOf(k));
        change = clerks_[k].change;
    } else {
        // Outside a change: the editors' kz2 = 1, or 0, null, or the stamp left alone.
        const int s = rand(4);
        if (s < 3)
            values["kz2"] = s == 2 ? Value() : num(1 - s);
    }
    return updateRow(k, change, t, values);
}

Action Walk::stampRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    static const char *const columns[] = {"kz", "kz1", "kz2"};
    const std::string column = columns[rand(3)];
    std::vector<Value> stamps = {Value(), num(0), num(1)};
    if (openKeyOf(k))
        stamps.push_back(num(openKeyOf(k)));
    if (const int other = otherOpenChange(k); other >= 0)
        stamps.push_back(num(model_.changes[other].key));
    const Value stamp = stamps[rand(static_cast<int>(stamps.size()))];
    const int key = stamp ? std::stoi(*stamp) : 0;
    return updateRow(k, key > 1 ? model_.changeOfKey(key) : -1, t, {{column, stamp}});
}

// An update of one row, written in the model for each row it returns.
Action Walk::updateRow(int k, int change, const Target &t, const Row &values)
{
    return {"update " + t.table + " set " + assignments(values) + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, change, table = t.table, values](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, change, table, kod = std::stoi(*row[0]), values] {
                        // A write that leaves kz2 alone stays in the open
                        // change the row carries (the server let its opener
                        // write it only so).
                        const int in = change < 0 && !values.count("kz2") ? model_.openChangeOfRow(table, kod) : change;
                        commitWrite(in, table, kod, Kind::Update, values);
                    });
            }};
}

Action Walk::insertRow(int k)
{
    const std::string table = pickTable();
    const int key = openKeyOf(k);
    const int change = clerks_[k].change;
    // The editors stamp a new row with the change in kz1, some in kz2 too.
    const Value kz1 = key ? num(key) : Value();
    const Value kz2 = key && chance(50) ? num(key) : Value();
    const Value parcel = num(1 + rand(4));
    Row values = {{"kz", Value()}, {"kz1", kz1}, {"kz2", kz2}};
    Row extra;
    char area[16];
    std::snprintf(area, sizeof area, "0.%04d", rand(9999));
    if (table == "m_dzialka") {
        values["numer"] = "N" + std::to_string(rand(1000));
        values["pow"] = std::string(area);
        extra = {{"ko", num(1)}, {"n1", num(5 + rand(90))}};
    } else if (table == "m_podmiot") {
        values["obiekt"] = parcel;
        values["ul"] = num(1);
        values["um"] = num(1 + rand(4));
        values["grupa_wybor"] = num(1);
        extra = {{"osoba", num(11 + rand(4))}, {"rodzaj_osoby", num(4)}, {"kch", num(1)}};
    } else if (table == "m_dz_rgr") {
        values["kd"] = parcel;
        values["pow"] = std::string(area);
    } else if (table == "m_uwagi") {
        values["obiekt"] = parcel;
        values["tresc"] = "Nowa uwaga " + std::to_string(rand(1000));
    } else {
        values["kgr"] = num(21);
        values["osoba"] = num(11 + rand(4));
        extra = {{"rodzaj_osoby", num(4)}};
    }
    std::string columns, literals;
    for (const Row *r : {&values, &extra})
        for (const auto &[column, value] : *r) {
            columns += (columns.empty() ? "" : ", ") + column;
            literals += (literals.empty() ? "" : ", ") + literal(value);
        }
    Row tracked;
    for (const std::string &column : std::vector<std::string>{"grupa"})
        if (table == "m_podmiot")
            tracked[column] = Value();
    for (const auto &[column, value] : values)
        tracked[column] = value;
    return {"insert into " + table + " (" + columns + ") values (" + literals + ") returning kod",
            [this, k, change, table, tracked](const Result &r) {
                lastTarget_ = {table, std::stoi(*r.first())};
                record(k, [this, change, table, kod = std::stoi(*r.first()), tracked] {
                    commitWrite(change, table, kod, Kind::Insert, tracked);
                });
            }};
}

// Closing as the editors do: in a change kz and kz2 get it (a row the change
// closed is opened again the same way), outside one kz = 1.
Action Walk::closeRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    const int key = openKeyOf(k);
    // (A row another clerk has just made, not committed yet, is no row of the model.)
    const Table &rows = model_.expected().at(table);
    Row values;
    if (key && rows.count(t.kod) && rows.at(t.kod).at("kz") == num(key))
        values = {{"kz", Value()}, {"kz2", num(key)}};
    else if (key)
        values = {{"kz", num(key)}, {"kz2", num(key)}};
    else
        values = {{"kz", num(1)}};
    const int change = key ? clerks_[k].change : -1;
    return updateRow(k, change, t, values);
}

// Deleting as the editors do a row made in the change, or, with psql, any
// row (never one of the fixture's parcels, which other rows refer to).
Action Walk::deleteRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const bool own = clerks_[k].change >= 0 && chance(50);
    Target t = pickRow(table, own ? clerks_[k].change : ofChange, true);
    if (t.kod < 0)
        return insertRow(k);
    // A delete carries no stamp: it is the change's own only for a row the
    // change made, as the editors delete; any other delete is outside a change.
    const int change = clerks_[k].change;
    const Value key = change >= 0 ? num(openKeyOf(k)) : Value();
    return {"delete from " + table + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, change, key, table](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, change, key, table, kod = std::stoi(*row[0])] {
                        const auto &rows = model_.expected().at(table);
                        const bool made = key && rows.count(kod) && rows.at(kod).at("kz1") == key;
                        commitWrite(made ? change : -1, table, kod, Kind::Delete, {});
                    });
            }};
}

// The marriage 31 (member rows 1 and 2) saved with two persons, in the
// clerk's change or outside it (kz 1): only rows whose person changes are
// written, kz2 with the change.
Action Walk::saveMarriage(int k)
{
    const int of1 = 11 + rand(4), of2 = 11 + (of1 - 11 + 1 + rand(3)) % 4;
    const int key = openKeyOf(k) && chance(75) ? openKeyOf(k) : 1;
    const int change = key > 1 ? clerks_[k].change : -1;
    return {"select M_zapisz_malzenstwo(31, " + std::to_string(of1) + ", " + std::to_string(of2) + ", 1, 2, "
                + std::to_string(key) + ")",
            [this, k, of1, of2, key, change](const Result &) {
                record(k, [this, of1, of2, key, change] {
                    const auto &members = model_.expected().at("m_grupa");
                    for (const auto &[kod, person] : {std::pair{1, of1}, std::pair{2, of2}}) {
                        if (!members.count(kod) || members.at(kod).at("osoba") == num(person))
                            continue;
                        Row values = {{"osoba", num(person)}};
                        if (key > 1)
                            values["kz2"] = num(key);
                        commitWrite(change, "m_grupa", kod, Kind::Update, values);
                    }
                });
            }};
}

// ---- running and recording -------------------------------------------------

bool Walk::perform(int k, const Action &a)
{
    Clerk &c = clerks_[k];
    if (!c.session->alive())
        c.session->connect();
    const Result r = c.session->run(a.sql);
    answered(k, a, r);
    return r.ok;
}

void Walk::answered(int k, const Action &a, const Result &r)
{
    note("clerk " + clerks_[k].session->login() + ": " + a.sql
         + (r.ok ? " -> " + (r.rows.empty() ? std::string("0 rows") : shown(r.first())) : " -> refused: " + r.message));
    if (r.ok) {
        if (a.done)
            a.done(r);
    } else if (const std::string f = messageFault(k, r); !f.empty()) {
        fail("message", f);
    }
}

void Walk::record(int k, std::function<void()> effect)
{
    if (clerks_[k].session->inTransaction())
        clerks_[k].pending.push_back(std::move(effect));
    else
        effect();
}

void Walk::commitWrite(int change, const std::string &table, int kod, Kind kind, Row values)
{
    model_.commit({change, table, kod, kind, std::move(values)});
}

// ---- checks ----------------------------------------------------------------

Register Walk::readRegister()
{
    Register r;
    for (const TableInfo &t : registerTables()) {
        std::string columns;
        for (const std::string &c : t.columns)
            columns += ", " + c;
        for (const auto &row : owner_.run("select kod" + columns + " from " + t.name).rows) {
            Row values;
            for (size_t i = 0; i < t.columns.size(); ++i)
                values[t.columns[i]] = row[i + 1];
            r[t.name][std::stoi(*row[0])] = values;
        }
    }
    return r;
}

void Walk::verify()
{
    if (const std::string d = firstDifference(model_.expected(), readRegister()); !d.empty())
        return fail("register", "the register differs from the replay of the committed writes: " + d);

    const std::set<int> abandoned = model_.abandonedKeys();
    const std::string keys = keyArray(abandoned);
    if (!abandoned.empty()) {
        std::string sql;
        std::vector<std::string> all;
        for (const TableInfo &t : registerTables())
            all.push_back(t.name);
        all.insert(all.end(), historyTables().begin(), historyTables().end());
        for (const std::string &t : all)
            sql += (sql.empty() ? "" : " union all ") + ("(select '" + t + "', kod, kz, kz1, kz2 from " + t
                                                         + " where kz = any(" + keys + ") or kz1 = any(" + keys
                                                         + ") or kz2 = any(" + keys + ") limit 1)");
        const Result r = owner_.run(sql);
        if (!r.rows.empty()) {
            const auto &row = r.rows[0];
            fail("stamps", *row[0] + " " + *row[1] + " carries an abandoned change: kz " + shown(row[2]) + ", kz1 "
                               + shown(row[3]) + ", kz2 " + shown(row[4]));
        }
    }

    // Versions of work that is kept (not of an abandoned change's) never go.
    std::string sql;
    for (const std::string &t : historyTables())
        sql += (sql.empty() ? "" : " union all ")
               + ("select '" + t + "', kod, coalesce(kz, 0), coalesce(kz1, 0), count(*) from " + t
                  + " where not coalesce(kz, 0) = any(" + keys + ") and not coalesce(kz1, 0) = any(" + keys
                  + ") group by 2, 3, 4");
    std::map<std::string, int> now;
    for (const auto &row : owner_.run(sql).rows)
        now[*row[0] + " " + *row[1] + " kz " + *row[2] + " kz1 " + *row[3]] = std::stoi(*row[4]);
    for (const auto &[version, count] : history_) {
        std::istringstream in(version);
        std::string table, kz, kz1;
        int kod = 0, vkz = 0, vkz1 = 0;
        in >> table >> kod >> kz >> vkz >> kz1 >> vkz1;
        if (abandoned.count(vkz) || abandoned.count(vkz1))
            continue;
        if (now[version] < count) {
            fail("history", "history versions lost: " + version + " had " + std::to_string(count) + ", has "
                                + std::to_string(now[version]));
            break;
        }
    }
    history_ = std::move(now);
}

// A refusal must be a clerk's message: Polish, not the server's own words
// about constraints and rights, naming no raw table, and sending him to
// abandon only a change he can abandon.
std::string Walk::messageFault(int k, const Result &r) const
{
    if (r.byTimeoutOrKill())
        return {};
    const std::string m = r.message, lower = asciiLower(m);
    static const char *const raw[] = {"violates", "duplicate key", "permission denied", "null value", "syntax error",
                                      "narusza ograniczenie", "podwójna wartość klucza", "odmowa dostępu",
                                      "wartość null", "błąd składni"};
    for (const char *phrase : raw)
        if (contains(lower, phrase))
            return "a raw server message: " + m;
    static const char *const polish[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "Ł", "Ś", "Ż", " nie ", "zmian"};
    if (std::none_of(std::begin(polish), std::end(polish), [&](const char *p) { return contains(m, p); }))
        return "not a Polish message: " + m;
    for (const TableInfo &t : registerTables())
        if (contains(lower, t.name + ")") || contains(lower, t.name + " ") || contains(lower, t.name + ","))
            return "the message names the table " + t.name + ": " + m;
    const std::string go = "porzuć zmianę ";
    if (const auto at = m.find(go); at != std::string::npos && k >= 0) {
        const int key = std::atoi(m.c_str() + at + go.size());
        const int c = model_.changeOfKey(key);
        if (c < 0 || model_.changes[c].clerk != k || model_.changes[c].state > 1)
            return "the message sends the clerk to abandon change " + std::to_string(key)
                   + ", which is not an open change of his: " + m;
    }
    return {};
}

void Walk::fail(const std::string &kind, const std::string &what)
{
    const std::string head = "seed " + std::to_string(options_.seed) + ", step " + std::to_string(step_) + " [" + kind
                             + "]: " + what;
    if (options_.ignored.count(kind)) {
        noted.push_back(head);
        note("(noted) " + head);
        return;
    }
    if (!failure_.empty())
        return;
    std::string tail;
    for (const std::string &line : log_)
        tail += "  " + line + "\n";
    failure_ = head + "\nthe last steps:\n" + tail;
}

// ---- helpers ---------------------------------------------------------------

std::string Walk::pickTable()
{
    if (aim_ && aim_->kod >= 0)
        return aim_->table;
    static const char *const tables[] = {"m_dzialka", "m_podmiot", "m_dz_rgr", "m_uwagi", "m_grupa"};
    return tables[rand(5)];
}

// A row of the table: of the given change (made, written or closed by it)
// when one is asked for and it has such rows, else any. Never a fixture
// parcel when the row is to be deleted.
Walk::Target Walk::pickRow(const std::string &table, int ofChange, bool createdOnly)
{
    if (aim_ && aim_->table == table && aim_->kod >= 0 && !(createdOnly && table == "m_dzialka" && aim_->kod <= 4))
        return lastTarget_ = *aim_;
    std::vector<int> all, ofIt;
    const Value key = ofChange >= 0 ? num(model_.changes[ofChange].key) : Value("none");
    for (const auto &[kod, row] : model_.expected().at(table)) {
        if (createdOnly && table == "m_dzialka" && kod <= 4)
            continue;
        all.push_back(kod);
        if (row.at("kz") == key || row.at("kz1") == key || row.at("kz2") == key)
            ofIt.push_back(kod);
    }
    const std::vector<int> &from = !ofIt.empty() && chance(75) ? ofIt : all;
    if (from.empty())
        return {table, -1};
    return lastTarget_ = {table, from[rand(static_cast<int>(from.size()))]};
}

int Walk::otherOpenChange(int k)
{
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(clerks_.size()); ++i)
        if (i != k && clerks_[i].change >= 0)
            open.push_back(clerks_[i].change);
    return open.empty() ? -1 : open[rand(static_cast<int>(open.size()))];
}

void Walk::note(const std::string &line)
{
    log_.push_back(std::to_string(step_) + ": " + line);
    if (log_.size() > 40)
        log_.pop_front();
}

} // namespace clerkmodel
