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

class QObject;

namespace platform::db {

class Query;

// Runs reopen; when it throws, closes every list, runs cleared and lets the
// error go on.
void followMasterRow(const std::vector<Query *> &lists, const std::function<void()> &reopen,
                     const std::function<void()> &cleared = {});

// What a window shows beside a list's rows (a count in its footer, sums)
// follows the list: shown runs, for as long as receiver lives, whenever the
// list is opened, re-read or closed, once its controls hear of it (a list
// closed while its controls are quiet tells them when they are enabled). A
// list closed by a failed move so takes its count with it.
void followList(Query *list, QObject *receiver, std::function<void()> shown);

} // namespace platform::db
