#include "tests/sql/ClerkWalk.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace clerkmodel {

namespace {

// Each clerk's session refuses rather than waits for long: a statement that
// waits for another's transaction ends as a refusal, never as a hung test.
const char *const kClerkSettings = "set lock_timeout = '3s'; set statement_timeout = '15s'";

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
    : Statements(o.seed), options_(std::move(o)), owner_(owner), admin_(administrator, kClerkSettings)
{
    for (size_t i = 0; i < clerks.size(); ++i)
        actors_.push_back({static_cast<int>(i), std::make_unique<Session>(clerks[i], kClerkSettings), -1, {}});
    // The first clerk works in a second session (a second program, or psql
    // beside it) too, with a change of its own.
    actors_.push_back({0, std::make_unique<Session>(clerks[0], kClerkSettings), -1, {}});
    model_.setBase(readRegister());
    for (const auto &row : owner_.run("select osoba1, osoba2 from malzenstwo_blokada").rows)
        model_.locks.insert({std::stoi(*row[0]), std::stoi(*row[1])});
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
        for (const auto &[k2, change] : released_)
            if (!actors_[k2].session->inTransaction())
                perform(k2, {"select M_trzymaj_zmiane(" + model_.keyOf(change) + ", false)", {}, [] { return succeeds(); }});
        released_.clear();
        if (failure_.empty())
            verify();
    }
}



// A session whose change ended or was abandoned in another session learns
// it (the program clears its change) before it opens or ends one.
void Walk::endAndLearn(int k)
{
    Actor &a = actors_[k];
    if (a.change >= 0 && !model_.isOpen(a.change)) {
        const int gone = a.change;
        note(who(k) + ": its change " + model_.keyOf(gone) + " is no longer open");
        a.change = -1;
        // Its program lets go of it.
        if (!a.session->inTransaction())
            perform(k, {"select M_trzymaj_zmiane(" + model_.keyOf(gone) + ", false)", {}, [] { return succeeds(); }});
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
        perform(k, {"select M_trzymaj_zmiane(" + std::to_string(openKeyOf(k)) + ")", {}, [this, c = c.change] {
                        return c == abandoning_ ? either("its abandonment, sent elsewhere, may have run")
                                                : succeeds();
                    }});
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
        ++tally[b.sql.find("M_porzuc") != std::string::npos ? "(killed while its abandonment waits)"
                                                            : "(killed while its statement waits)"]
              .first;
        kill(sy);
        killedSecond = true;
    }
    auto takeSecond = [&](std::optional<Verdict> verdict) {
        const Result r = sy.take();
        if (killedSecond) {
            note(who(y) + ": " + (r.ok ? "ran" : "ended: " + r.message));
            // An abandonment killed while it waited may have run before the
            // kill came: either is right, and the model takes what the server did.
            if (const auto at = b.sql.find("M_porzuc_zmiane("); at != std::string::npos) {
                const std::string key = b.sql.substr(at + 16, b.sql.find(')', at) - at - 16);
                const int c = model_.changeOfKey(std::stoi(key));
                if (model_.isOpen(c) && owner_.run("select stan from M_ZMIANA where kod = " + key).first() == Value("11")) {
                    note("change " + key + " was abandoned before the kill");
                    model_.abandon(c);
                    if (actors_[y].change == c)
                        actors_[y].change = -1;
                }
            }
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
    // Killed now and then, more often in the middle of an abandonment.
    const bool abandoning = a.sql.find("M_porzuc") != std::string::npos;
    bool holderKilled = false; // the session holding the change the waiting abandonment is for
    const int end = rand(100);
    if (end < (abandoning ? 35 : 12)) {
        note(who(x) + ": killed in its transaction");
        if (!answeredFirst && b.sql.find("M_porzuc_zmiane(") != std::string::npos && cx.change >= 0
            && b.sql.find("M_porzuc_zmiane(" + model_.keyOf(cx.change) + ")") != std::string::npos)
            abandoning_ = cx.change, holderKilled = true;
        ++tally[abandoning ? "(killed in its transaction, abandoning)" : "(killed in its transaction)"].first;
        kill(*cx.session);
        reconnect(x);
        abandoning_ = -1;
    } else {
        const bool commit = end >= (abandoning ? 40 : 22);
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
        takeSecond(holderKilled ? std::optional<Verdict>(either("the session holding the change was killed meanwhile"))
                   : waits      ? std::optional<Verdict>()
                                : std::optional<Verdict>(either("ran while another ended")));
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
    ++tally[v.expect == Expect::Succeed ? "(judged: must run)" : v.expect == Expect::Refuse ? "(judged: must be refused)"
                                                                                          : "(judged: either)"]
          .first;
    if (r.ok) {
        // An update or delete that found no row the model has: the register went its own way.
        if (v.expect == Expect::Refuse && r.rows.empty() && a.sql.rfind("select", 0) != 0
            && a.sql.rfind("insert", 0) != 0)
            fail("register", "the statement found no row, the model has it (" + v.why + "): " + a.sql);
        else if (v.expect == Expect::Refuse)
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
    // Nothing points at a row that is gone, by any reference the register
    // keeps without a foreign key (written out here, not read from the schema).
    if (const Value d = owner_.run(R"(
with osoby as (select kod from m_osf union select kod from m_osp union select kgr from m_grupa)
select string_agg(x.w, ', ' order by x.w) from (
  select 'm_podmiot ' || r.kod || '.osoba' as w from m_podmiot r where r.osoba not in (select kod from osoby)
  union all select 'm_podmiot ' || r.kod || '.obiekt' from m_podmiot r
   where r.rodzaj_obiekt = 1 and not exists (select 1 from m_dzialka d where d.kod = r.obiekt)
  union all select 'm_grupa ' || r.kod || '.osoba' from m_grupa r where r.osoba not in (select kod from osoby)
  union all select 'm_uwagi ' || r.kod || '.obiekt' from m_uwagi r
   where r.rodzaj in (0, 1, 10) and not exists (select 1 from m_dzialka d where d.kod = r.obiekt)
  union all select 'm_raty ' || r.kod from m_raty r
   where r.kod_osoba not in (select kod from osoby) or not exists (select 1 from m_dzialka d where d.kod = r.kodd)
  union all select 'm_dzierzawa ' || r.kod from m_dzierzawa r
   where r.kod_osoba not in (select kod from osoby)
      or not exists (select 1 from m_dzialka d where d.kod = r.kod_dzialka)
  union all select 'm_dokument_obiekt ' || r.kod || '.obiekt' from m_dokument_obiekt r
   where r.obiekt_rodzaj in (1, 8) and not exists (select 1 from m_dzialka d where d.kod = r.obiekt)
  union all select 'm_adres_koresp ' || r.kod || '.obiekt' from m_adres_koresp r
   where r.rodzaj_obiekt = 1 and not exists (select 1 from m_osf f where f.kod = r.obiekt)) x)")
                              .first())
        return fail("register", "rows refer to rows that are gone: " + *d);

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

    // The pairs' locks of marriage saves, as the model keeps them.
    std::set<std::pair<int, int>> locks;
    for (const auto &row : owner_.run("select osoba1, osoba2 from malzenstwo_blokada").rows)
        locks.insert({std::stoi(*row[0]), std::stoi(*row[1])});
    for (const auto &p : locks)
        if (!model_.locks.count(p) && !model_.maybeLocks.count(p))
            return fail("register", "the lock of the pair " + std::to_string(p.first) + ", " + std::to_string(p.second)
                                        + " stays, though no save that stays made it or no marriage has the pair");
    for (const auto &p : model_.locks)
        if (!locks.count(p))
            return fail("register", "the lock of the pair " + std::to_string(p.first) + ", " + std::to_string(p.second)
                                        + " is gone");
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






} // namespace clerkmodel
