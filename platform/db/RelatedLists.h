#pragma once
// The lists a window keeps on one master row (a parcel's addresses, usage
// groups and holders; a holder's documents): moving them to another row is
// one step. When reading any of them fails (a lost server, a refused
// statement), every one of them is closed before the error goes on, so that
// the window shows the new row with none of the old row's lines under it.
//
//     followMasterRow(lists, [&] { /* reopen each list for the row */ },
//                     [&] { /* clear what the window shows beside them */ });

#include <functional>
#include <vector>

namespace platform::db {

class Query;

// Runs reopen; when it throws, closes every list, runs cleared and lets the
// error go on.
void followMasterRow(const std::vector<Query *> &lists, const std::function<void()> &reopen,
                     const std::function<void()> &cleared = {});

} // namespace platform::db
