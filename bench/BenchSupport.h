#pragma once
// What the benchmarks against libpq share: the best of alternating runs, the
// report line, and a plain statement through libpq.

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>

namespace bench {

// The best of several runs of each, taken in turns so that the load of the
// shared machine weighs on both alike.
inline void bestOfBoth(int runs, const std::function<double()> &a, double *bestA,
                       const std::function<double()> &b, double *bestB)
{
    *bestA = *bestB = 1e300;
    for (int i = 0; i < runs; ++i) {
        *bestA = std::min(*bestA, a());
        *bestB = std::min(*bestB, b());
    }
}

// One line: name ours floor ratio.
inline void report(const char *name, double ours, double floor)
{
    std::printf("%-18s %10.1f %10.1f %6.2f\n", name, ours, floor, floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

// Runs a statement; ends the program with the server's message when it fails.
inline PGresult *plainExec(PGconn *conn, const QString &sql)
{
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return result;
}

} // namespace bench
