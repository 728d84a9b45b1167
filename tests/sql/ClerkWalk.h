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

#include "tests/sql/ClerkStatements.h"

#include <sstream>

namespace clerkmodel {

class Walk : public Statements {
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
    // Another session's abandonment of this change, sent and not answered
    // yet: taking the change back after a kill may come after it (either).
    int abandoning_ = -1;
    void kill(Session &s);

    // Sends a statement of clerk k and takes its answer: recorded when it
    // ran, its message checked when refused. True when it ran.
    bool perform(int k, const Action &a);
    // verdict: judged already (the statement ran before the model moved on),
    // or to be judged now when not given.
    void answered(int k, const Action &a, const Result &r, std::optional<Verdict> verdict = {});

    // The checks after a step.
    void verify();
    std::string messageFault(int k, const Result &r) const;
    void fail(const std::string &kind, const std::string &what);

    // Helpers.
    Register readRegister();

    Options options_;
    Session owner_;
    Session admin_;
    std::map<std::string, int> history_; // "table kod kz kz1" -> versions
    std::string failure_;
    std::set<std::string> notedOnce_;
};

} // namespace clerkmodel
