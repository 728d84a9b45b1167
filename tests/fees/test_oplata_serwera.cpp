// The annual fee rule on the server (M_wylicz_oplate, used by the fee update
// after share changes) gives the holder list's fee (fees::OplataRoczna) for a
// table of holder rows: rates and VAT as dictionary texts, own and default
// values, parcels in and out of a real estate, general and own discounts,
// typed fees, shares with zero and odd parts, and an override of the value.
#include "fees/rules/OplataRoczna.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/FeeRows.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using fees::FeeInputs;
using platform::db::Connection;
using platform::db::Decimal;
using platform::db::Query;
using testsupport::decimalOf;

namespace {

class OplataSerwera : public testsupport::DatabaseSuite<OplataSerwera> {
public:
    static QString databaseName() { return "t_fees_oplata_serwera"; }
    static void prepareDatabase()
    {
        // Every combination of the fee columns over the four parcels.
        sql(testsupport::feeRuleTable(1));
    }
};

TEST_F(OplataSerwera, ServerFeeEqualsTheHolderListsFeeForEveryRow)
{
    Connection db;
    db.setParams(admin());
    db.open();
    // The holder list's inputs as the parcel editor fills them: the default
    // value of a parcel in a real estate is the real estate's, and then the
    // parcel's general discount is not passed.
    Query q(&db);
    q.setSql(QStringLiteral("select p.kod, ") + testsupport::kFeeInputColumns
             + ",    s.ul as nowy_ul, s.um as nowy_um, s.wartosc as nadpisana, "
               "       M_wylicz_oplate(p.kod, s.ul, s.um, s.wartosc) as serwer "
               "  from M_PODMIOT p "
             + testsupport::kFeeInputJoins
             + " cross join (values (1, 3, null::numeric), (5, 0, null), (0, 4, 90000.01), "
             "                    (3, 1, 0), (7, 9, null)) s(ul, um, wartosc) "
             " order by p.kod, s.ul");
    q.open();
    int wiersze = 0;
    for (; !q.eof(); q.next(), ++wiersze) {
        FeeInputs in = testsupport::feeInputs(q, "nowy_ul", "nowy_um");
        in.wartoscNadpisana = decimalOf(q.value("nadpisana"));
        const Decimal klient = fees::OplataRoczna(in).oplata;
        const Decimal serwer = decimalOf(q.value("serwer"));
        ASSERT_TRUE(klient == serwer)
            << "holder " << q.value("kod").toInt() << " share " << in.ul << "/" << in.um << ": client "
            << klient.toString(4).toStdString() << ", server " << serwer.toString(4).toStdString();
    }
    EXPECT_GT(wiersze, 5000);
}

} // namespace
