#pragma once
// The seeded random walk of the clerks' model test: clerks of one office,
// each with his own login and connection, open register changes, write rows
// of parcels, holders, usage groups, remarks, a marriage and a group in them
// and outside them, move stamps, end and abandon their changes, lose their
// sessions and reconnect; an administrator switches registration groups; and
// now and then one clerk keeps his transaction open across another's
// statement. Every committed write goes into the model with its change, and
// after every step the register must equal the model's replay, no row or
// history version may carry an abandoned change, no version of kept work may
// be lost, and every refusal must be a clerk's Polish message. Each statement
// is judged by the model before it counts: one that must run and is refused,
// or must be refused and runs, fails the walk. One clerk works in two
// sessions, each with a change of its own; sessions are killed between
// steps, in the middle of a transaction and while a statement waits.

#include "tests/sql/ClerkModel.h"
#include "tests/sql/ClerkSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace clerkmodel {

// What a clerk sends: the statement, what the rules say of it (judged on
// the model as the statement finds the register), and what it did once it
// ran (rows of its RETURNING clause or its result), recorded into the model.
struct Action {
    std::string sql;
    std::function<void(const Result &)> done;
    std::function<Verdict()> judge;
};

class Walk {
public:
    struct Options {
        unsigned seed = 0;
        int steps = 0;
        // kinds of failure only logged: "message", "history", "stamps",
        // "refused" (a statement the rules allow was refused), "ran" (one
        // they refuse ran), "register"
        std::set<std::string> ignored;
    };

    Walk(Options o, const platform::db::ConnectionParams &owner, const std::vector<platform::db::ConnectionParams> &clerks,
         const platform::db::ConnectionParams &administrator);

    // Runs the steps; the failure (with seed, step and the log's tail), or
    // empty when the register kept to the model throughout.
    std::string run();
    std::vector<std::string> noted; // failures of ignored kinds
    std::map<std::string, std::pair<int, int>> tally; // statement -> ran, refused
    int stepsRun() const { return step_ - 1; }

private:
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

    void walk();
    // The steps.
    void openChange(int k);
    void endChange(int k);
    void abandonChange(int k);
    void changeKeys(int k);
    void killSession(int k);
    void heldTransaction();
    void switchGroups();
    void plainStep(int k);
    void endAndLearn(int k);
    void reconnect(int k);
    void kill(Session &s);

    // Statements a clerk may send in a step, aimed at a row (a row of the
    // given change preferred when one is given).
    Action writeContents(int k, bool inChange, int ofChange = -1);
    Action stampRow(int k, int ofChange = -1);
    Action insertRow(int k);
    Action closeRow(int k, int ofChange = -1);
    Action deleteRow(int k, int ofChange = -1);
    Action saveMarriage(int k);
    Action abandonAction(int k);
    Action randomWrite(int k, int ofChange, bool second = false);
    Action addressLink(int k);
    Action linkDocument(int k);
    Action instalmentOrLease(int k, int holder = -1);
    Action deleteInstalmentOrLease(int k);
    Action landRegisterRow(int k);
    Action updateRow(int k, const Target &t, const Row &asked);

    // Sends a statement of clerk k and takes its answer: recorded when it
    // ran, its message checked when refused. True when it ran.
    bool perform(int k, const Action &a);
    // verdict: judged already (the statement ran before the model moved on),
    // or to be judged now when not given.
    void answered(int k, const Action &a, const Result &r, std::optional<Verdict> verdict = {});
    // Records an effect now, or at the commit of the clerk's transaction.
    void record(int k, std::function<void()> effect);
    void commitWrite(int change, const std::string &table, int kod, Kind kind, Row values);

    // The checks after a step.
    void verify();
    std::string messageFault(int k, const Result &r) const;
    void fail(const std::string &kind, const std::string &what);

    // Helpers.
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
    Register readRegister();

    Options options_;
    std::mt19937 rng_;
    Session owner_;
    Session admin_;
    std::vector<Actor> actors_;
    Model model_;
    std::map<std::string, int> history_; // "table kod kz kz1" -> versions
    std::deque<std::string> log_;
    std::string failure_;
    std::set<std::string> notedOnce_;
    int step_ = 0;
    Target lastTarget_;          // the row the last statement was aimed at
    std::optional<Target> aim_;  // the row the next statement is to be aimed at
};

} // namespace clerkmodel
