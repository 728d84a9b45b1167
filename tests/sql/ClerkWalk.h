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
// be lost, and every refusal must be a clerk's Polish message.

#include "tests/sql/ClerkModel.h"
#include "tests/sql/ClerkSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace clerkmodel {

// What a clerk sends: the statement, and what it did once it ran (rows of
// its RETURNING clause or its result), recorded into the model.
struct Action {
    std::string sql;
    std::function<void(const Result &)> done;
};

class Walk {
public:
    struct Options {
        unsigned seed = 0;
        int steps = 0;
        std::set<std::string> ignored; // kinds of failure only logged: "message", "history", "stamps"
    };

    Walk(Options o, const platform::db::ConnectionParams &owner, const std::vector<platform::db::ConnectionParams> &clerks,
         const platform::db::ConnectionParams &administrator);

    // Runs the steps; the failure (with seed, step and the log's tail), or
    // empty when the register kept to the model throughout.
    std::string run();
    std::vector<std::string> noted; // failures of ignored kinds
    int stepsRun() const { return step_ - 1; }

private:
    struct Clerk {
        std::unique_ptr<Session> session;
        int change = -1; // the model's change he has open, -1 none
        std::vector<std::function<void()>> pending; // effects of his open transaction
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

    // Statements a clerk may send in a step, aimed at a row (a row of the
    // given change preferred when one is given).
    Action writeContents(int k, bool inChange, int ofChange = -1);
    Action stampRow(int k, int ofChange = -1);
    Action insertRow(int k);
    Action closeRow(int k, int ofChange = -1);
    Action deleteRow(int k, int ofChange = -1);
    Action saveMarriage(int k);
    Action abandonAction(int k);
    Action randomWrite(int k, int ofChange);
    Action updateRow(int k, int change, const Target &t, const Row &values);

    // Sends a statement of clerk k and takes its answer: recorded when it
    // ran, its message checked when refused. True when it ran.
    bool perform(int k, const Action &a);
    void answered(int k, const Action &a, const Result &r);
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
    int openKeyOf(int k) const { return clerks_[k].change < 0 ? 0 : model_.changes[clerks_[k].change].key; }
    int otherOpenChange(int k);
    int rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return rand(100) < percent; }
    void note(const std::string &line);
    Register readRegister();

    Options options_;
    std::mt19937 rng_;
    Session owner_;
    Session admin_;
    std::vector<Clerk> clerks_;
    Model model_;
    std::map<std::string, int> history_; // "table kod kz kz1" -> versions
    std::deque<std::string> log_;
    std::string failure_;
    int step_ = 0;
    Target lastTarget_;          // the row the last statement was aimed at
    std::optional<Target> aim_;  // the row the next statement is to be aimed at
};

} // namespace clerkmodel
