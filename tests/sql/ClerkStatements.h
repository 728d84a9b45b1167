#pragma once
// The statements the clerks of the model test send, each with the rules'
// verdict on it and what it does to the model once it ran: writes of rows
// in a change and outside one, stamps moved by hand, closes and deletes, the
// marriage save, addresses, document links, a parcel's land-register rows,
// instalments and leases, and abandonments. Aimed at rows of the model: of a
// given change, or the row another clerk's statement wrote last.

#include "tests/sql/ClerkModel.h"
#include "tests/sql/ClerkSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace clerkmodel {

// What a clerk sends: the statement, what the rules say of it (judged on
// the model as the statement finds the register), and what it did once it
// ran (rows of its RETURNING clause or its result), recorded into the model.
struct Action {
    std::string sql;
    std::function<void(const Result &)> done;
    std::function<Verdict()> judge;
};

// One session of a clerk.
struct Actor {
    int clerk = 0;
    std::unique_ptr<Session> session;
    int change = -1; // the model's change this session holds, -1 none (may have ended meanwhile)
    std::vector<std::function<void()>> pending; // effects of its open transaction
};

struct Target {
    std::string table;
    int kod = -1;
};

inline std::string literal(const Value &v)
{
    if (!v)
        return "null";
    std::string out = "'";
    for (char c : *v)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

inline Value num(int n) { return std::to_string(n); }

class Statements {
public:
    explicit Statements(unsigned seed);

protected:
    // Statements a clerk's session k may send, aimed at a row (a row of the
    // given change preferred when one is given).
    Action writeContents(int k, bool inChange, int ofChange = -1);
    Action stampRow(int k, int ofChange = -1);
    Action insertRow(int k);
    Action closeRow(int k, int ofChange = -1);
    Action deleteRow(int k, int ofChange = -1);
    Action saveMarriage(int k);
    Action abandonAction(int k);
    // second: sent while another session's transaction is open.
    Action randomWrite(int k, int ofChange, bool second = false);
    Action addressLink(int k);
    Action savePerson(int k);
    Action writeAddress(int k);
    Action twoChanges(int k);
    Action linkDocument(int k);
    Action instalmentOrLease(int k, int holder = -1);
    Action deleteInstalmentOrLease(int k);
    Action storeFile(int k);
    Action writeCorrespondence(int k);
    // What a session alone at work holding change `held` may write in a
    // table without stamps: not a row another open change wrote.
    Verdict sessionWrite(int held, const std::string &table, int kod) const;
    Action landRegisterRow(int k);
    Action updateRow(int k, const Target &t, const Row &asked);

    // Records an effect now, or at the commit of the session's transaction.
    void record(int k, std::function<void()> effect);
    void commitWrite(int change, const std::string &table, int kod, Kind kind, Row values);

    Target pickRow(const std::string &table, int ofChange, bool createdOnly = false);
    std::string pickTable();
    int openKeyOf(int k) const { return actors_[k].change < 0 ? 0 : model_.changes[actors_[k].change].key; }
    int otherOpenChange(int k);
    bool heldByAnother(int k, int change) const;
    int clerkOf(int k) const { return actors_[k].clerk; }
    std::string who(int k) const;
    int rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return rand(100) < percent; }
    void note(const std::string &line);

    std::mt19937 rng_;
    std::vector<Actor> actors_;
    Model model_;
    std::deque<std::string> log_; // the last steps, for a failure's report
    int step_ = 0;
    Target lastTarget_;          // the row the last statement was aimed at
    std::optional<Target> aim_;  // the row the next statement is to be aimed at
    std::vector<std::pair<int, int>> released_; // sessions and the changes they abandoned, to let go of
};

} // namespace clerkmodel
