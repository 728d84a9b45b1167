#pragma once
// A clerk's write and the abandonment of the change whose row it meets, each
// side first in turn, between two sessions: the second waits for the first's
// open transaction until it commits.

#include "platform/db/Connection.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"

#include <gtest/gtest.h>
#include <string>

namespace sqltest {

// write in session zapis and "select M_porzuc_zmiane(kz)" in porzucenie, the
// one that goes first holding its transaction open while the other is seen
// waiting for it (from observer). Write first: both go through. Abandonment
// first: the write is refused because its row is gone, at once or, with
// atCommit, at the latest at its commit (a key checked there). Leaves zapis
// outside a transaction. Call it within ASSERT_NO_FATAL_FAILURE.
inline void writeMeetsAbandonment(platform::db::Connection &observer, clerkmodel::Session &zapis,
                                  clerkmodel::Session &porzucenie, const std::string &write, int kz,
                                  bool writeFirst, bool atCommit = false)
{
    const std::string porzuc = "select M_porzuc_zmiane(" + std::to_string(kz) + ")";
    ASSERT_TRUE(zapis.run("begin").ok);
    if (writeFirst) {
        const auto w = zapis.run(write);
        ASSERT_TRUE(w.ok) << w.message;
        porzucenie.send(porzuc);
        EXPECT_TRUE(waitsForLock(observer, porzucenie.pid()));
        EXPECT_TRUE(zapis.run("commit").ok);
        const auto wynik = porzucenie.take();
        EXPECT_TRUE(wynik.ok) << wynik.message;
    } else {
        ASSERT_TRUE(porzucenie.run("begin").ok);
        ASSERT_TRUE(porzucenie.run(porzuc).ok);
        zapis.send(write);
        EXPECT_TRUE(waitsForLock(observer, zapis.pid()));
        EXPECT_TRUE(porzucenie.run("commit").ok);
        auto w = zapis.take();
        if (atCommit && w.ok)
            w = zapis.run("commit");
        EXPECT_FALSE(w.ok);
        EXPECT_NE(w.message.find("już nie ma"), std::string::npos) << w.message;
        zapis.run("rollback");
    }
}

} // namespace sqltest
