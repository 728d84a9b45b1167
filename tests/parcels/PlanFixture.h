#pragma once
// A small register for the spatial-plan tests: two cadastral units, three
// precincts (one numbering its parcels per sheet), parcels with and without a
// land-register key, plan entries with quotes, a backslash and a repeated
// symbol in their texts, and two kinds of planned use.

#include "app/Globals.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QString>

namespace plantest {

constexpr int kZmiana = 7; // the change open in the cases that have one
constexpr int kInna = 5;   // a change that ended

inline const char *daneRejestru()
{
    return "insert into M_JE (kod, teryt, nazwa) overriding system value values "
           "(1, '1412011', 'Miasto'), (2, '1412022', 'Wieś');"
           "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
           "(1, 1, 'M', '0001', 'Centrum', 0), (2, 1, null, '0002', 'Zachód', 1), "
           "(3, 2, null, '0010', 'Lipowo', 0);"
           "insert into M_DZIALKA (kod, kodSIT, ko, n1, numer, arkusz, pow) overriding system value values "
           "(1, 5001, 1, 10, '10', null, 0.1), (2, 5002, 1, 11, '11', null, 0.2), "
           "(3, null, 2, 5, '5', '3', 0.3), (4, 5004, 3, 7, '7', null, 0.4);"
           "insert into M_SLOWNIK (kod, typ, opis) values (9801, 28, 'ZABUDOWA'), (9802, 28, 'ROLNICZE');"
           "insert into M_PLAN (kod, kje, symbol, ustalenia, zalecenia, kz1) overriding system value values "
           "(1, 1, 'MN', 'Zabudowa mieszkaniowa jednorodzinna', 'Dachy dwuspadowe', 3), "
           "(2, 1, 'MN/U', 'Zabudowa mieszkaniowo-usługowa', null, null), "
           "(3, 2, 'MN', 'Zabudowa zagrodowa', null, null), "
           "(4, 1, 'U''1', 'Usługi \"pod klucz\"', 'Zieleń 50% działki', null), "
           "(5, 1, 'R\\1', 'Rolnicze', null, null), "
           "(6, 1, 'ZP', 'Zieleń parkowa', null, null), (7, 1, 'ZP', 'Zieleń urządzona', null, null);"
           "alter table M_PLAN alter column kod restart with 100;"
           "alter table M_DZIALKA alter column kod restart with 100;";
}

// Fixture of a suite on its own database with the register above; the
// globals of a change are cleared around each test.
template <class Suite>
class PlanSuite : public testsupport::AppDatabaseSuite<Suite> {
public:
    static void prepareDatabase() { Suite::sql(QString::fromUtf8(daneRejestru())); }

protected:
    void SetUp() override
    {
        testsupport::AppDatabaseSuite<Suite>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        KodZmiany = 0;
        WybranyKod = 0;
        BazaLogin = QStringLiteral("urzednik");
        Suite::sql(QStringLiteral("delete from M_DZ_PLAN; delete from M_DZ_PLAN_WYK; "
                                  "delete from M_PLAN where kod >= 100"));
    }
    void TearDown() override
    {
        KodZmiany = 0;
        WybranyKod = 0;
        testsupport::AppDatabaseSuite<Suite>::TearDown();
    }
    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*this->dm->ADO, sql); }
    int liczba(const QString &sql) { return wartosc(sql).toInt(); }
    // An assignment of a parcel to an entry in a given state.
    int przypisanie(int kp, int kd, const QString &kz = QStringLiteral("null"),
                    const QString &kz1 = QStringLiteral("null"))
    {
        return liczba(QStringLiteral("insert into M_DZ_PLAN (kp, kd, kz, kz1) values (%1, %2, %3, %4) "
                                     "returning kod")
                          .arg(kp)
                          .arg(kd)
                          .arg(kz, kz1));
    }
};

} // namespace plantest
