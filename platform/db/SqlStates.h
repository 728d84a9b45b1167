#pragma once
// The SQLSTATEs of the register's own errors, declared here once for the
// program; sql/0005_error_states.sql declares them once for the server (a
// function per code, named as the function here in snake case), and
// tests/sql/test_error_states.cpp holds the two together.

#include <QString>

namespace platform::db {

// A save refused because another clerk changed or removed the row since it
// was read: final, run again it fails again.
inline QString rowChangedState() { return QStringLiteral("RV001"); }
// A save in a change that is no longer open (ended or abandoned meanwhile).
inline QString changeNotOpenState() { return QStringLiteral("RZ001"); }
// Raised only to undo a block's work on the server and caught there at once:
// a program never meets it.
inline QString blockUndoneState() { return QStringLiteral("RZ100"); }

} // namespace platform::db
