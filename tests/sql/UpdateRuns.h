#pragma once
// The suite of the update runs' tests: each test makes the database of its
// program afresh with the fixture run's register and land register (its
// programs run side by side, each on a database of its own, named by
// UpdateRuns::kBaza in the program), the owner's connection, and the steps
// of a run as the review and the run's window call them.

#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

class UpdateRuns : public ::testing::Test {
protected:
    static const QString kBaza;

    void SetUp() override
    {
        if (!testsupport::serverConfigured())
            GTEST_SKIP() << "no database server";
        admin_ = testsupport::createDatabase(kBaza);
        testsupport::execAsAdmin(kBaza, QString::fromUtf8(kUpdateRunsFixture));
        db.setParams(admin_);
        db.open();
    }

    // The rows of a query as "a:b:c" joined by " | ", in the query's order.
    QString rows(const QString &select)
    {
        return valueOf(db, "select coalesce(string_agg(r, ' | '), '') from (" + select + ") x(r)")
            .toString();
    }

    int otworz() { return intOf(db, "select IMP_OTWORZ('Aktualizacja testowa')"); }
    // Marks what the review lets the clerk mark, as its "Zaznacz wszystkie"
    // does: each list, and the holder lists parcel by parcel.
    void zaznaczWszystko(int kop)
    {
        exec(db, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, l, true) from unnest(array['QFZ', 'QPZ', 'QDU']) l;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPN', true, d.kd) from IMP_DZIALKA d "
                         " where d.kop = %1 and d.jest is null;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ1', true, d.kd), "
                         "       IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ2', true, d.kd, d.kd1) from IMP_DZIALKA d "
                         " where d.kop = %1 and d.jest = 1;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPU', true, u.kdM) from IMP_DZIALKA_USUN u "
                         " where u.kop = %1;").arg(kop));
    }

    // A run opened, started, everything marked and its persons written: it
    // waits for the parcel step.
    int osobyZapisane()
    {
        const int kop = otworz();
        exec(db, QString("select IMP_START(%1)").arg(kop));
        zaznaczWszystko(kop);
        exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
        return kop;
    }

    ConnectionParams admin_;
    Connection db;
};

} // namespace
