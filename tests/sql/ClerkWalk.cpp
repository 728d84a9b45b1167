#include "tests/sql/ClerkWalk.h"

#include <algorithm>
#include <cstdlib>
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

// What a statement does, for the tally: "update m_dzialka", "M_porzuc_zmiane".
std::string label(const std::string &sql)
{
    if (const auto at = sql.find("M_"); sql.rfind("select", 0) == 0 && at != std::string::npos)
        return sql.substr(at, sql.find('(', at) - at);
    std::istringstream in(sql);
    std::string verb, word, table;
    in >> verb >> word;
    table = word == "into" || word == "from" ? (in >> table, table) : word;
    return verb + " " + table;
}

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
    for (size_t i = 0; i < clerks.size(); ++i)
        actors_.push_back({static_cast<int>(i), std::make_unique<Session>(clerks[i], kClerkSettings), -1, {}});
    // The first clerk works in a second session (a second program, or psql
    // beside it) too, with a change of its own.
    actors_.push_back({0, std::make_unique<Session>(clerks[0], kClerkSettings), -1, {}});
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
        const int k = rand(static_cast<int>(actors_.size()));
        const int r = rand(100);
        if (r < 7)
            openChange(k);
        else if (r < 10)
            endChange(k);
        else if (r < 16)
            abandonChange(k);
        else if (r < 18)
            changeKeys(k);
        else if (r < 20)
            killSession(k);
        else if (r < 22)
            switchGroups();
        else if (r < 35)
            heldTransaction();
        else
            plainStep(k);
        if (failure_.empty())
            verify();
    }
}

std::string Walk::who(int k) const
{
    return "clerk " + actors_[k].session->login() + (k >= static_cast<int>(actors_.size()) - 1 ? " (2nd session)" : "");
}

bool Walk::heldByAnother(int k, int change) const
{
    for (int i = 0; i < static_cast<int>(actors_.size()); ++i)
        if (i != k && actors_[i].change == change)
            return true;
    return false;
}

// A session whose change ended or was abandoned in another session learns
// it (the program clears its change) before it opens or ends one.
void Walk::endAndLearn(int k)
{
    Actor &a = actors_[k];
    if (a.change >= 0 && !model_.isOpen(a.change)) {
        note(who(k) + ": its change " + model_.keyOf(a.change) + " is no longer open");
        a.change = -1;
    }
}

// ---- the steps -------------------------------------------------------------

void Walk::openChange(int k)
{
    endAndLearn(k);
    Actor &c = actors_[k];
    if (c.change >= 0)
        return plainStep(k);
    perform(k, {"insert into M_ZMIANA (stan, opis) values (0, 'Zmiana modelu') returning kod",
                [this, k](const Result &r) {
                    const int key = std::stoi(*r.first());
                    record(k, [this, k, key] { actors_[k].change = model_.addChange(key, clerkOf(k), 0); });
                },
                [] { return succeeds(); }});
    if (c.change < 0)
        return;
    const std::string key = std::to_string(openKeyOf(k));
    const int change = c.change;
    perform(k, {"update M_ZMIANA set stan = 1 where kod = " + key + " returning kod",
                [this, k, change](const Result &r) {
                    if (!r.rows.empty())
                        record(k, [this, change] { model_.changes[change].state = 1; });
                },
                [] { return succeeds(); }});
    perform(k, {"select M_trzymaj_zmiane(" + key + ")", {}, [] { return succeeds(); }});
}

// The session ends its change; or, in the clerk's other session, ends the
// change this one holds, which then writes on as if it were open.
void Walk::endChange(int k)
{
    endAndLearn(k);
    int change = actors_[k].change;
    bool other = false;
    for (int i = 0; i < static_cast<int>(actors_.size()); ++i)
        if (i != k && clerkOf(i) == clerkOf(k) && actors_[i].change >= 0 && model_.isOpen(actors_[i].change)
            && (change < 0 || chance(30))) {
            change = actors_[i].change;
            other = true;
        }
    if (change < 0)
        return openChange(k);
    const std::string key = model_.keyOf(change);
    const bool ended = perform(k, {"update M_ZMIANA set stan = 2 where kod = " + key + " returning kod",
                                   [this, k, change, other](const Result &r) {
                                       if (!r.rows.empty())
                                           record(k, [this, k, change, other] {
                                               model_.changes[change].state = 2;
                                               if (!other)
                                                   actors_[k].change = -1;
                                           });
                                   },
                                   [] { return succeeds(); }});
    if (ended && !other)
        perform(k, {"select M_trzymaj_zmiane(" + key + ", false)", {}, [] { return succeeds(); }});
}

void Walk::abandonChange(int k)
{
    endAndLearn(k);
    if (actors_[k].change < 0)
        return openChange(k);
    perform(k, abandonAction(k));
}

// Abandoning the session's change, or now and then another change of the
// clerk or of another clerk, which is refused.
Action Walk::abandonAction(int k)
{
    int change = actors_[k].change;
    if (chance(8) || change < 0)
        if (const int other = otherOpenChange(k); other >= 0)
            change = other;
    if (change < 0)
        return randomWrite(k, -1, true);
    return {"select M_porzuc_zmiane(" + model_.keyOf(change) + ")",
            [this, k, change](const Result &r) {
                if (r.first() == Value("0"))
                    record(k, [this, k, change] {
                        model_.abandon(change);
                        if (actors_[k].change == change)
                            actors_[k].change = -1;
                    });
            },
            [this, k, change] {
                return model_.judgeAbandon(clerkOf(k), actors_[k].change, change, heldByAnother(k, change));
            }};
}

// A clerk with psql tries the keys of changes: renumbering his open change,
// deleting his ended change and opening another under its key, or taking
// the key the next change of the sequence would get. All refused.
void Walk::changeKeys(int k)
{
    endAndLearn(k);
    Actor &c = actors_[k];
    const int variant = rand(3);
    const auto refusedAlways = [] { return refused("a change's key is the server's"); };
    if (variant == 0 && c.change >= 0) {
        perform(k, {"update M_ZMIANA set kod = kod + 5000 where kod = " + std::to_string(openKeyOf(k)) + " returning kod",
                    {}, refusedAlways});
        return;
    }
    if (variant == 1) {
        int ended = -1;
        for (int i = 0; i < static_cast<int>(model_.changes.size()); ++i)
            if (model_.changes[i].clerk == clerkOf(k) && model_.changes[i].state == 2
                && model_.changeOfKey(model_.changes[i].key) == i)
                ended = i;
        if (ended < 0)
            return plainStep(k);
        perform(k, {"delete from M_ZMIANA where kod = " + model_.keyOf(ended) + " returning kod", {}, refusedAlways});
        return;
    }
    perform(k, {"insert into M_ZMIANA (kod, stan, opis) select coalesce(max(kod), 1) + " + std::to_string(1 + rand(2))
                    + ", 0, 'Na zapas' from M_ZMIANA returning kod",
                {}, refusedAlways});
}

void Walk::kill(Session &s)
{
    const int pid = s.pid();
    owner_.run("select pg_terminate_backend(" + std::to_string(pid) + ")");
    for (int i = 0; i < 400 && owner_.run("select 1 from pg_stat_activity where pid = " + std::to_string(pid)).rows.size();
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A lost session's program connects again and takes its open change back
// before it writes.
void Walk::reconnect(int k)
{
    Actor &c = actors_[k];
    c.pending.clear();
    c.session->connect();
    endAndLearn(k);
    if (c.change >= 0)
        perform(k, {"select M_trzymaj_zmiane(" + std::to_string(openKeyOf(k)) + ")", {}, [] { return succeeds(); }});
}

// The server ends a clerk's session between his statements.
void Walk::killSession(int k)
{
    note(who(k) + ": session " + std::to_string(actors_[k].session->pid()) + " killed, connects again");
    kill(*actors_[k].session);
    reconnect(k);
}

// The administrator switches a registration group of holders off or on:
// never a row an open change holds.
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
        const Row *old = model_.row("m_podmiot", kod);
        if (!old || Model::get(*old, "grupa_wybor") == Value(choice))
            continue;
        if (!model_.holders(*old).empty())
            fail("ran", "the group switch wrote m_podmiot " + std::to_string(kod) + ", a row of open change "
                            + model_.keyOf(model_.holders(*old)[0]));
        commitWrite(-1, "m_podmiot", kod, Kind::Update, {{"grupa_wybor", choice}});
    }
}

void Walk::plainStep(int k) { perform(k, randomWrite(k, chance(50) ? otherOpenChange(k) : actors_[k].change)); }

Action Walk::randomWrite(int k, int ofChange, bool second)
{
    const int r = rand(100);
    if (r < 25)
        return writeContents(k, actors_[k].change >= 0, ofChange);
    if (r < 35)
        return writeContents(k, false, ofChange);
    if (r < 43)
        return stampRow(k, ofChange);
    if (r < 55)
        return insertRow(k);
    if (r < 60)
        return landRegisterRow(k);
    if (r < 70)
        return closeRow(k, ofChange);
    if (r < 78)
        return deleteRow(k, ofChange);
    if (r < 86)
        return saveMarriage(k);
    if (r < 91)
        return addressLink(k);
    // Instalments and leases only from a session alone at work: another's
    // delete of the holder meanwhile ends in the foreign key's own message.
    if (second)
        return insertRow(k);
    return r < 97 ? instalmentOrLease(k) : deleteInstalmentOrLease(k);
}

// One session writes in a transaction and keeps it open while another's
// statement on the same rows (or an abandonment) is sent; the first then
// commits, rolls back or is killed (the second's statement perhaps killed
// while it waits), and the second's answer is taken and judged on the
// register as the second found it.
void Walk::heldTransaction()
{
    const int n = static_cast<int>(actors_.size());
    const int x = rand(n), y = (x + 1 + rand(n - 1)) % n;
    endAndLearn(x);
    endAndLearn(y);
    Actor &cx = actors_[x];
    cx.session->run("begin");
    note(who(x) + ": begin");
    // An instalment for a holder the other one's change made, which his
    // abandonment must then find.
    int madeHolder = -1;
    if (actors_[y].change >= 0 && chance(25))
        for (const auto &[kod, row] : model_.expected().at("m_podmiot"))
            if (Model::get(row, "kz1") == Value(model_.keyOf(actors_[y].change)))
                madeHolder = kod;
    Action a = madeHolder >= 0 ? instalmentOrLease(x, madeHolder)
               : (cx.change >= 0 && chance(10)) ? abandonAction(x)
                                                : randomWrite(x, actors_[y].change, true);
    if (!perform(x, a)) {
        cx.session->run("rollback");
        cx.pending.clear();
        note(who(x) + ": rollback");
        return;
    }
    // Now and then the same row again in the change, in the same transaction.
    if (cx.change >= 0 && model_.isOpen(cx.change) && cx.pending.size() == 1 && a.sql.find("M_porzuc") == std::string::npos
        && lastTarget_.kod >= 0 && lastTarget_.table != "m_raty"
        && lastTarget_.table != "m_dzierzawa" && lastTarget_.table != "m_adres" && chance(30)) {
        aim_ = lastTarget_;
        const Action again = writeContents(x, true);
        aim_.reset();
        if (!perform(x, again)) {
            cx.session->run("rollback");
            cx.pending.clear();
            note(who(x) + ": rollback");
            return;
        }
    }
    // The other one's statement: his abandonment, the administrator's group
    // switch, or a write aimed at the row the first one wrote last.
    Action b;
    bool byAdministrator = false;
    if (actors_[y].change >= 0 && (madeHolder >= 0 || chance(30)))
        b = abandonAction(y);
    else if (chance(8)) {
        byAdministrator = true;
        b = {"select M_grupy_przelacz(array[60, 61], array[" + std::string(rand(2) ? "1" : "0") + ", 1]::smallint[])", {}, {}};
    } else {
        aim_ = lastTarget_;
        b = randomWrite(y, cx.change, true);
        aim_.reset();
    }
    Session &sy = byAdministrator ? admin_ : *actors_[y].session;
    note((byAdministrator ? "administrator" : who(y)) + " sends: " + b.sql);
    sy.send(b.sql);
    // Answered at once, or waiting for a lock (of the first one's rows), or
    // still at work after a second: the first one ends his transaction then.
    bool answeredFirst = sy.ready(10);
    bool waits = false;
    for (int i = 0; i < 50 && !answeredFirst && !waits; ++i) {
        waits = !owner_.run("select 1 from pg_stat_activity where wait_event_type = 'Lock' and pid = "
                            + std::to_string(sy.pid()))
                     .rows.empty();
        if (!waits)
            answeredFirst = sy.ready(20);
    }
    // The one who waits is killed now and then: his statement (an
    // abandonment, say) ends with his session.
    bool killedSecond = false;
    if (waits && !byAdministrator && chance(15)) {
        note(who(y) + ": killed while its statement waits");
        kill(sy);
        killedSecond = true;
    }
    auto takeSecond = [&](std::optional<Verdict> verdict) {
        const Result r = sy.take();
        if (killedSecond) {
            note(who(y) + ": " + (r.ok ? "ran" : "ended: " + r.message));
            reconnect(y);
            return;
        }
        if (byAdministrator) {
            note("administrator: " + (r.ok ? "-> " + shown(r.first()) : "refused: " + r.message));
            if (r.ok) {
                // What the switch wrote, as the group switch step reads it.
                for (const auto &row : owner_.run("select kod, grupa_wybor from m_podmiot where kz is null and grupa in (60, 61)").rows) {
                    const int kod = std::stoi(*row[0]);
                    const Row *old = model_.row("m_podmiot", kod);
                    if (!old || Model::get(*old, "grupa_wybor") == row[1])
                        continue;
                    if (!model_.holders(*old).empty())
                        fail("ran", "the group switch wrote m_podmiot " + std::to_string(kod) + ", a row of open change "
                                        + model_.keyOf(model_.holders(*old)[0]));
                    commitWrite(-1, "m_podmiot", kod, Kind::Update, {{"grupa_wybor", row[1]}});
                }
            } else if (const std::string f = messageFault(-1, r); !f.empty())
                fail("message", f);
        } else
            answered(y, b, r, verdict);
    };
    if (answeredFirst)
        takeSecond({});
    const int end = rand(100);
    if (end < 12) {
        note(who(x) + ": killed in its transaction");
        kill(*cx.session);
        reconnect(x);
    } else {
        const bool commit = end >= 22;
        const Result e = cx.session->run(commit ? "commit" : "rollback");
        note(who(x) + (commit ? ": commit" : ": rollback") + (e.ok ? "" : " refused: " + e.message));
        if (commit && e.ok)
            for (auto &effect : cx.pending)
                effect();
        else if (!e.ok)
            if (const std::string f = messageFault(x, e); !f.empty())
                fail("message", f);
        cx.pending.clear();
    }
    // A statement that waited for the first one's locks ran on what he left;
    // one merely slow may have run before or after: not judged.
    if (!answeredFirst)
        takeSecond(waits ? std::optional<Verdict>() : std::optional<Verdict>(either("ran while another ended")));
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
    } else if (table == "m_grupa") {
        values["osoba"] = num(11 + rand(4));
    } else if (table == "m_dokument_obiekt") {
        values["podstawa"] = num(rand(2));
    }
    // Areas as the server shows numeric(12,4).
    if (values.count("pow")) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0.%04d", std::stoi(*values["pow"]));
        values["pow"] = std::string(buf);
    }
    if (inChange) {
        values["kz2"] = num(openKeyOf(k));
    } else {
        // Outside a change: the editors' kz2 = 1, or 0, null, or the stamp left alone.
        const int s = rand(4);
        if (s < 3 || values.empty())
            values["kz2"] = s == 2 ? Value() : num(1 - s % 2);
    }
    return updateRow(k, t, values);
}

// A stamp moved by hand: to nothing, 0 or 1, to the session's change, to
// another session's change (of this clerk or another), or kz1 at all.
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
    return updateRow(k, t, {{column, stamp}});
}

// An update of one row, written in the model for each row it returns.
Action Walk::updateRow(int k, const Target &t, const Row &asked)
{
    // A closed document link is made current again only where no other
    // current link stands (else the unique index's own message).
    Row values = asked;
    if (const Row *old = model_.row(t.table, t.kod); t.table == "m_dokument_obiekt" && old && values.count("kz")
                                                       && !values.at("kz") && Model::get(*old, "kz")
                                                       && model_.placeTaken(*old, t.kod)) {
        values.erase("kz");
        values["podstawa"] = num(rand(2));
    }
    return {"update " + t.table + " set " + assignments(values) + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table = t.table, values](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, table, kod = std::stoi(*row[0]), values] {
                        // A write that leaves kz2 alone stays in the open
                        // change the row carries (the server let its opener
                        // write it only so).
                        int in = model_.openChangeOfRow(table, kod);
                        for (const char *column : {"kz", "kz2"})
                            if (values.count(column) && Model::number(values.at(column)) > 1)
                                in = model_.changeOfKey(Model::number(values.at(column)));
                        commitWrite(in, table, kod, Kind::Update, values);
                    });
            },
            [this, k, table = t.table, kod = t.kod, values] {
                const Verdict v = model_.judgeUpdate(clerkOf(k), actors_[k].change, table, kod, values);
                // A link made current again takes its place, which another
                // open change may hold.
                const Row *old = model_.row(table, kod);
                if (v.expect == Expect::Refuse || table != "m_dokument_obiekt" || !old || !values.count("kz")
                    || values.at("kz") || !Model::get(*old, "kz"))
                    return v;
                const int c = model_.placeHeldBy(*old);
                if (c >= 0 && c != actors_[k].change && Model::get(*old, "kz") != Value(model_.keyOf(c)))
                    return model_.changes[c].clerk != clerkOf(k)
                               ? refused("the link's place is held by open change " + model_.keyOf(c) + " of another clerk")
                               : either("the link's place is held by his other change " + model_.keyOf(c));
                return v;
            }};
}

// A new row as the editors make it: in a change stamped kz1 (some kz2 too).
// parent: the parcel it belongs to, when not one of the fixture's.
Action Walk::insertRow(int k)
{
    std::string table = pickTable();
    if (table == "m_dz_adr" || table == "m_adres")
        return addressLink(k);
    if (table == "m_dokument_obiekt")
        return linkDocument(k);
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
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
    if (table == "m_podmiot")
        tracked["grupa"] = Value();
    for (const auto &[column, value] : values)
        tracked[column] = value;
    return {"insert into " + table + " (" + columns + ") values (" + literals + ") returning kod",
            [this, k, change, table, tracked](const Result &r) {
                lastTarget_ = {table, std::stoi(*r.first())};
                record(k, [this, change, table, kod = std::stoi(*r.first()), tracked] {
                    commitWrite(change, table, kod, Kind::Insert, tracked);
                });
            },
            [this, k, values] { return model_.judgeInsert(clerkOf(k), actors_[k].change, values); }};
}

// A usage group (land-register row) of a parcel the session's change made,
// in that change; of a fixture parcel when it made none.
Action Walk::landRegisterRow(int k)
{
    const int change = actors_[k].change;
    if (change < 0 || !model_.isOpen(change))
        return insertRow(k);
    const Value key = num(openKeyOf(k));
    std::vector<int> parcels;
    for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
        if (Model::get(row, "kz1") == key && !Model::get(row, "kz"))
            parcels.push_back(kod);
    if (parcels.empty())
        return insertRow(k);
    const Value parcel = num(parcels[rand(static_cast<int>(parcels.size()))]);
    char area[16];
    std::snprintf(area, sizeof area, "0.%04d", rand(9999));
    const Row values = {{"kd", parcel}, {"pow", std::string(area)}, {"kz", Value()}, {"kz1", key}, {"kz2", key}};
    return {"insert into m_dz_rgr (kd, pow, kz1, kz2) values (" + *parcel + ", " + area + ", " + *key + ", " + *key
                + ") returning kod",
            [this, k, change, values](const Result &r) {
                lastTarget_ = {"m_dz_rgr", std::stoi(*r.first())};
                record(k, [this, change, values, kod = std::stoi(*r.first())] {
                    commitWrite(change, "m_dz_rgr", kod, Kind::Insert, values);
                });
            },
            [this, k, values, parcel] {
                // The parcel may have gone meanwhile (then the key's own message).
                if (!model_.row("m_dzialka", std::stoi(*parcel)))
                    return either("the parcel is gone");
                return model_.judgeInsert(clerkOf(k), actors_[k].change, values);
            }};
}

// A document linked to a parcel, at a place (document, parcel) no current
// link takes: refused while an open change of another clerk holds it, having
// closed the link that was there.
Action Walk::linkDocument(int k)
{
    const Row place = {{"kdok", num(1 + rand(2))}, {"obiekt", num(1 + rand(2))}, {"obiekt_rodzaj", num(1)}};
    if (model_.placeTaken(place))
        return writeContents(k, actors_[k].change >= 0, -1);
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz = key ? num(key) : Value();
    Row values = place;
    values.insert({{"podstawa", num(0)}, {"kz", Value()}, {"kz1", kz}, {"kz2", kz}});
    return {"insert into m_dokument_obiekt (kdok, obiekt, obiekt_rodzaj, kz1, kz2) values (" + *place.at("kdok") + ", "
                + *place.at("obiekt") + ", 1, " + literal(kz) + ", " + literal(kz) + ") returning kod",
            [this, k, change, values](const Result &r) {
                lastTarget_ = {"m_dokument_obiekt", std::stoi(*r.first())};
                record(k, [this, change, values, kod = std::stoi(*r.first())] {
                    commitWrite(change, "m_dokument_obiekt", kod, Kind::Insert, values);
                });
            },
            [this, k, place, values] {
                const int held = actors_[k].change;
                if (const int c = model_.placeHeldBy(place); c >= 0 && c != held) {
                    if (model_.changes[c].clerk != clerkOf(k))
                        return refused("the place of the link is held by open change " + model_.keyOf(c)
                                       + " of another clerk, which closed the link there");
                    return either("the place of the link is held by his other change " + model_.keyOf(c));
                }
                return model_.judgeInsert(clerkOf(k), held, values);
            }};
}

// An address as the editors get it, M_kod_adresu (made in the session's
// change when there is none), and a parcel's link to it, in one statement.
Action Walk::addressLink(int k)
{
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz = key ? num(key) : Value();
    int parcel = 1 + rand(4);
    for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
        if (kz && Model::get(row, "kz1") == kz && !Model::get(row, "kz") && chance(50))
            parcel = kod;
    const std::string house = std::to_string(1 + rand(40)) + (chance(30) ? "a" : "");
    const std::string sql = "insert into m_dz_adr (kd, ka, kz1, kz2) select " + std::to_string(parcel)
                            + ", M_kod_adresu(1, '" + house + "', '05-220', " + std::to_string(key) + "), "
                            + literal(kz) + ", " + literal(kz) + " returning kod, ka";
    return {sql,
            [this, k, change, parcel, kz, house](const Result &r) {
                const int kod = std::stoi(*r.rows[0][0]), address = std::stoi(*r.rows[0][1]);
                lastTarget_ = {"m_dz_adr", kod};
                record(k, [this, change, parcel, kz, house, kod, address] {
                    if (!model_.row("m_adres", address))
                        commitWrite(change, "m_adres", address, Kind::Insert,
                                    {{"ku", num(1)}, {"nrd", house}, {"kz", Value()}, {"kz1", kz}});
                    commitWrite(change, "m_dz_adr", kod, Kind::Insert,
                                {{"kd", num(parcel)}, {"ka", num(address)}, {"kz", Value()}, {"kz1", kz}, {"kz2", kz}});
                });
            },
            [this, k, parcel, kz] {
                if (!model_.row("m_dzialka", parcel))
                    return either("the parcel is gone");
                return model_.judgeInsert(clerkOf(k), actors_[k].change, {{"kz1", kz}, {"kz2", kz}});
            }};
}

// An instalment or a lease of a holder (one made in an open change
// preferred): tables without change stamps, which abandoning that change
// must then refuse over.
Action Walk::instalmentOrLease(int k, int holder)
{
    if (holder < 0) {
        std::vector<int> made, all;
        for (const auto &[kod, row] : model_.expected().at("m_podmiot")) {
            all.push_back(kod);
            if (!model_.holders(row).empty() && Model::number(Model::get(row, "kz1")) > 1)
                made.push_back(kod);
        }
        const std::vector<int> &from = !made.empty() && chance(80) ? made : all;
        if (from.empty())
            return insertRow(k);
        holder = from[rand(static_cast<int>(from.size()))];
    }
    const std::string table = chance(50) ? "m_raty" : "m_dzierzawa";
    const std::string h = std::to_string(holder);
    const std::string sql = table == "m_raty"
                                ? "insert into m_raty (kod_osoba, kodd, kodp, rata_za_rok, rok_oplaty) select osoba, obiekt, kod, "
                                  "2026, 2026 from m_podmiot where kod = " + h + " returning kod"
                                : "insert into m_dzierzawa (kod_dzialka, kod_osoba, kodp) select obiekt, osoba, kod from m_podmiot "
                                  "where kod = " + h + " returning kod";
    return {sql,
            [this, k, table, h](const Result &r) {
                for (const auto &row : r.rows) {
                    lastTarget_ = {table, std::stoi(*row[0])};
                    record(k, [this, table, h, kod = std::stoi(*row[0])] {
                        commitWrite(-1, table, kod, Kind::Insert, {{"kodp", h}});
                    });
                }
            },
            [] { return succeeds(); }};
}

Action Walk::deleteInstalmentOrLease(int k)
{
    const std::string table = chance(50) ? "m_raty" : "m_dzierzawa";
    const Target t = pickRow(table, -1);
    if (t.kod < 0)
        return instalmentOrLease(k);
    return {"delete from " + table + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, table, kod = std::stoi(*row[0])] { commitWrite(-1, table, kod, Kind::Delete, {}); });
            },
            [] { return succeeds(); }};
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
    const Row *row = model_.row(table, t.kod);
    Row values;
    if (key && row && Model::get(*row, "kz") == num(key))
        values = {{"kz", Value()}, {"kz2", num(key)}};
    else if (key)
        values = {{"kz", num(key)}, {"kz2", num(key)}};
    else
        values = {{"kz", num(1)}};
    return updateRow(k, t, values);
}

// Deleting as the editors do a row made in the change, or, with psql, any
// row (never one of the fixture's parcels, nor a row others refer to): a
// row of no open change only from a session that holds none.
Action Walk::deleteRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const int held = actors_[k].change;
    const bool own = held >= 0 && model_.isOpen(held) && chance(60);
    Target t = pickRow(table, own ? held : ofChange, true);
    if (t.kod < 0)
        return insertRow(k);
    if (const Row *row = model_.row(table, t.kod);
        row && held >= 0 && model_.holders(*row).empty() && !(aim_ && aim_->kod == t.kod))
        return closeRow(k, ofChange);
    return {"delete from " + table + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, k, table, kod = std::stoi(*row[0])] {
                        // The row's change when it has one (a row of no
                        // open change is deleted only outside any).
                        const Row *old = model_.row(table, kod);
                        const std::vector<int> hs = old ? model_.holders(*old) : std::vector<int>();
                        commitWrite(hs.empty() ? -1 : hs[0], table, kod, Kind::Delete, {});
                        (void)k;
                    });
            },
            [this, k, table, kod = t.kod] {
                if (model_.referred(table, kod))
                    return either("rows refer to it");
                return model_.judgeDelete(clerkOf(k), actors_[k].change, table, kod);
            }};
}

// The marriage (its two member rows) saved with two persons, in the
// session's change or outside it (kz 1): only rows whose person changes are
// written, kz2 with the change. When its rows are gone, a new marriage of
// two persons is made the same way.
Action Walk::saveMarriage(int k)
{
    const int of1 = 11 + rand(4), of2 = 11 + (of1 - 11 + 1 + rand(3)) % 4;
    const int key = openKeyOf(k) && chance(75) ? openKeyOf(k) : 1;
    const int change = key > 1 ? actors_[k].change : -1;
    // The marriage: the latest key with exactly two member rows.
    std::map<int, std::vector<int>> groups;
    for (const auto &[kod, row] : model_.expected().at("m_grupa"))
        if (const int kgr = Model::number(Model::get(row, "kgr")); kgr != 21)
            groups[kgr].push_back(kod);
    int km = 0;
    for (const auto &[kgr, rows] : groups)
        if (rows.size() == 2)
            km = kgr;
    if (!km) {
        const std::string sql = "select M_zapisz_malzenstwo(0, " + std::to_string(of1) + ", " + std::to_string(of2)
                                + ", 0, 0, " + std::to_string(key) + "); select kod, osoba from m_grupa where kgr = "
                                  "currval('seq_osoba')::integer order by kod";
        return {sql,
                [this, k, change, key](const Result &r) {
                    const int kgr = std::stoi(*r.first());
                    for (size_t i = 1; i < r.rows.size(); ++i)
                        record(k, [this, change, key, kgr, kod = std::stoi(*r.rows[i][0]), osoba = r.rows[i][1]] {
                            commitWrite(change, "m_grupa", kod, Kind::Insert,
                                        {{"kgr", num(kgr)}, {"osoba", osoba}, {"kz", Value()},
                                         {"kz1", key > 1 ? num(key) : Value()}, {"kz2", Value()}});
                        });
                },
                [this, k, key] { return model_.judgeInsert(clerkOf(k), actors_[k].change, {{"kz1", num(key)}}); }};
    }
    const int kod1 = groups[km][0], kod2 = groups[km][1];
    return {"select M_zapisz_malzenstwo(" + std::to_string(km) + ", " + std::to_string(of1) + ", " + std::to_string(of2)
                + ", " + std::to_string(kod1) + ", " + std::to_string(kod2) + ", " + std::to_string(key) + ")",
            [this, k, of1, of2, key, change, kod1, kod2](const Result &) {
                record(k, [this, of1, of2, key, change, kod1, kod2] {
                    for (const auto &[kod, person] : {std::pair{kod1, of1}, std::pair{kod2, of2}}) {
                        const Row *row = model_.row("m_grupa", kod);
                        if (!row || Model::get(*row, "osoba") == num(person))
                            continue;
                        Row values = {{"osoba", num(person)}};
                        if (key > 1)
                            values["kz2"] = num(key);
                        else if (!model_.holders(*row).empty())
                            values["kz2"] = num(1);
                        commitWrite(change, "m_grupa", kod, Kind::Update, values);
                    }
                });
            },
            [this, k, of1, of2, key, km, kod1, kod2] {
                // Its rows as the save finds them: another marriage meanwhile is refused.
                std::vector<int> rows;
                for (const auto &[kod, row] : model_.expected().at("m_grupa"))
                    if (Model::get(row, "kgr") == num(km))
                        rows.push_back(kod);
                if (rows != std::vector<int>{kod1, kod2})
                    return refused("the marriage's rows changed meanwhile");
                Verdict v = succeeds();
                for (const auto &[kod, person] : {std::pair{kod1, of1}, std::pair{kod2, of2}}) {
                    const Row &row = *model_.row("m_grupa", kod);
                    if (Model::get(row, "osoba") == num(person))
                        continue;
                    // Outside a change the save keeps kz2, or 1 for an open change's.
                    Row values = {{"osoba", num(person)}};
                    values["kz2"] = key > 1 ? num(key) : model_.holders(row).empty() ? Model::get(row, "kz2") : num(1);
                    const Verdict w = model_.judgeUpdate(clerkOf(k), actors_[k].change, "m_grupa", kod, values);
                    if (w.expect == Expect::Refuse)
                        return w;
                    if (w.expect == Expect::Either)
                        v = w;
                }
                return v;
            }};
}

// ---- running and recording -------------------------------------------------

bool Walk::perform(int k, const Action &a)
{
    Actor &c = actors_[k];
    if (!c.session->alive())
        reconnect(k);
    const Result r = c.session->run(a.sql);
    answered(k, a, r);
    return r.ok;
}

void Walk::answered(int k, const Action &a, const Result &r, std::optional<Verdict> verdict)
{
    note(who(k) + ": " + a.sql
         + (r.ok ? " -> " + (r.rows.empty() ? std::string("0 rows") : shown(r.first())) : " -> refused: " + r.message));
    const Verdict v = verdict ? *verdict : a.judge ? a.judge() : either();
    auto &[ran, refusals] = tally[label(a.sql)];
    ++(r.ok ? ran : refusals);
    if (r.ok) {
        if (v.expect == Expect::Refuse)
            fail("ran", "the statement ran, the rules refuse it (" + v.why + "): " + a.sql);
        if (a.done)
            a.done(r);
    } else {
        if (const std::string f = messageFault(clerkOf(k), r); !f.empty())
            fail("message", f);
        if (v.expect == Expect::Succeed && !r.byTimeoutOrKill())
            fail("refused", "the statement was refused, the rules let it run" + (v.why.empty() ? "" : " (" + v.why + ")")
                                + ": " + a.sql + " -> " + r.message);
        // A program told its change is no longer open drops it.
        endAndLearn(k);
    }
}

void Walk::record(int k, std::function<void()> effect)
{
    if (actors_[k].session->inTransaction())
        actors_[k].pending.push_back(std::move(effect));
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
        std::vector<std::pair<std::string, bool>> all; // table, has kz2
        for (const TableInfo &t : registerTables())
            if (t.has("kz1"))
                all.push_back({t.name, t.has("kz2")});
        for (const std::string &t : historyTables())
            all.push_back({t, true});
        for (const auto &[t, kz2] : all)
            sql += (sql.empty() ? "" : " union all ")
                   + ("(select '" + t + "', kod, kz, kz1, " + (kz2 ? "kz2" : "null::integer") + " from " + t
                      + " where kz = any(" + keys + ") or kz1 = any(" + keys + ")"
                      + (kz2 ? " or kz2 = any(" + keys + ")" : "") + " limit 1)");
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
        if (!notedOnce_.insert(kind + what).second)
            return;
        std::string tail;
        for (const std::string &line : log_)
            tail += "  " + line + "\n";
        noted.push_back(head + (std::getenv("ROLVANA_MODEL_TAIL") ? "\n" + tail : ""));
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
    if (aim_ && aim_->kod >= 0 && tableInfo(aim_->table).has("kz2"))
        return aim_->table;
    static const char *const tables[] = {"m_dzialka", "m_podmiot", "m_dz_rgr", "m_uwagi",
                                         "m_grupa",   "m_dz_adr",  "m_dokument_obiekt"};
    return tables[rand(7)];
}

// A row of the table: of the given change (made, written or closed by it)
// when one is asked for and it has such rows, else any. Never a fixture
// parcel when the row is to be deleted.
Walk::Target Walk::pickRow(const std::string &table, int ofChange, bool createdOnly)
{
    const auto deletable = [&](int kod) {
        return !createdOnly || ((table != "m_dzialka" || kod > 4) && !model_.referred(table, kod));
    };
    if (aim_ && aim_->table == table && aim_->kod >= 0 && deletable(aim_->kod))
        return lastTarget_ = *aim_;
    std::vector<int> all, ofIt;
    const Value key = ofChange >= 0 ? num(model_.changes[ofChange].key) : Value("none");
    for (const auto &[kod, row] : model_.expected().at(table)) {
        if (!deletable(kod))
            continue;
        all.push_back(kod);
        if (Model::get(row, "kz") == key || Model::get(row, "kz1") == key || Model::get(row, "kz2") == key)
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
    for (int i = 0; i < static_cast<int>(actors_.size()); ++i)
        if (i != k && actors_[i].change >= 0 && model_.isOpen(actors_[i].change))
            open.push_back(actors_[i].change);
    return open.empty() ? -1 : open[rand(static_cast<int>(open.size()))];
}

void Walk::note(const std::string &line)
{
    log_.push_back(std::to_string(step_) + ": " + line);
    if (log_.size() > 40)
        log_.pop_front();
}

} // namespace clerkmodel
