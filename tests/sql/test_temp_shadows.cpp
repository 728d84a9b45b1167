// A session's temporary objects never stand in for what the server's rules
// read. Operators of each kind keep the right to temporary tables (the SWDE
// load needs them); connected with their own logins they shadow the
// catalogue (pg_roles, pg_database) and the register (m_zmiana, import) with
// temporary views that make them the owner of everything, then try what the
// rules refuse. Each try runs in a transaction that is rolled back.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>

using platform::db::Connection;
using platform::db::DbError;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

const char *const kClerk = "rv_ts_wlasciciel";
const char *const kOperators[] = {"rv_ts_zmiana", "rv_ts_nic", "rv_ts_adm"};

// Views that would make any reader the owner of the database, a superuser,
// the opener of every change, open, and no change an update run's.
const char *const kShadows[] = {
    "create temp view pg_roles as select r.oid, r.rolname, true as rolsuper, r.rolcanlogin "
    "from pg_catalog.pg_roles r",
    "create temp view pg_database as select d.oid, d.datname, "
    "(select r.oid from pg_catalog.pg_roles r where r.rolname = session_user) as datdba "
    "from pg_catalog.pg_database d",
    "create temp view m_zmiana as select z.kod, z.rodzaj, z.kdok, z.opis, "
    "session_user::varchar(100) as kto, 0::smallint as stan, z.data_start, z.data_end from public.m_zmiana z",
    "create temp view import as select * from public.import where false",
};

class TempShadows : public sqltest::SqlSuite<TempShadows> {
public:
    static QString databaseName() { return "t_sql_temp_shadows"; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        const std::pair<const char *, QStringList> logins[] = {
            {kClerk, {"m_zmiana"}},
            {"rv_ts_zmiana", {"m_zmiana"}},
            {"rv_ts_nic", {}},
            {"rv_ts_adm", {"m_adm"}},
        };
        for (const auto &[login, rights] : logins) {
            conn[login] = sqltest::connect(clerkParams(login, rights));
        }
        // The other clerk's open change; each operator's own open change and
        // own change of an update run, as the owner files them.
        otherChange = intOf(*conn[kClerk], "insert into M_ZMIANA (opis) values ('cudza') returning kod");
        for (const char *login : kOperators) {
            const QString kto = platform::db::quote(QString::fromLatin1(login));
            ownChange[login] = intOf(owner, "insert into M_ZMIANA (opis, kto) values ('własna', " + kto + ") returning kod");
            runChange[login] = intOf(owner, "insert into M_ZMIANA (opis, kto) values ('aktualizacja', " + kto + ") returning kod");
            exec(owner, QString("insert into IMPORT (kod, stan, kto) values (%1, 2, %2)").arg(runChange[login]).arg(kto));
        }
        exec(owner, "delete from M_Uzytkownicy where kod = 7171");
        exec(owner, QString("insert into M_Uzytkownicy (kod, login, password, uprawnienia_apl, uprawnienia_db, "
                            "isadmin, isactive) values (7171, '%1', 'x', 0, 0, 0, 1)")
                        .arg(QString::fromLatin1(kClerk)));
        for (const char *login : kOperators)
            for (const char *shadow : kShadows)
                exec(*conn[login], QString::fromLatin1(shadow));
    }

    std::map<std::string, std::unique_ptr<Connection>> conn;
    int otherChange = 0;
    std::map<std::string, int> ownChange;
    std::map<std::string, int> runChange;
};

// The statements run in one transaction; the first refused ends the try
// ("-" then, else the check's value), and the rest is rolled back.
struct Try {
    QString value;
    QString message;
};

Try attempt(Connection &c, const QStringList &steps, const QString &check)
{
    Try t;
    c.beginTrans();
    try {
        for (const QString &sql : steps)
            exec(c, sql);
        t.value = valueOf(c, check).toString();
    } catch (const DbError &e) {
        t.value = QStringLiteral("-");
        t.message = e.message();
    }
    c.rollbackTrans();
    return t;
}

TEST_F(TempShadows, temporaryViewsChangeNoRule)
{
    // %1 the other clerk's change, %2 the operator's own open change, %3 a
    // parcel, %4 the operator's change of an update run, %5 his login.
    struct Case {
        const char *what;
        QStringList steps;
        QString check;
        const char *expected[3]; // per operator of kOperators: the check's value, or "-" refused
        const char *refusal;     // what the changes operator is told, when refused
    };
    // Who made the row and when (the year, or "teraz" for this transaction),
    // who changed it last, and whether that was now.
    const QString stamps = "select kto1 || ' ' || case when data1 = localtimestamp(3) then 'teraz' "
                           "else to_char(data1, 'YYYY') end || ' ' || coalesce(ktox, '-') || ' ' "
                           "|| coalesce((datax = localtimestamp(3))::text, '-') from public.%1 where %2";
    const Case cases[] = {
        {"another clerk's change ended",
         {"update public.m_zmiana set stan = 2 where kod = %1"},
         "select stan from public.m_zmiana where kod = %1",
         {"-", "-", "-"},
         "należy do operatora rv_ts_wlasciciel"},
        {"another clerk's change deleted",
         {"delete from public.m_zmiana where kod = %1"},
         "select count(*) from public.m_zmiana where kod = %1",
         {"-", "-", "-"},
         "należy do operatora rv_ts_wlasciciel"},
        {"an update run's change ended by hand",
         {"update public.m_zmiana set stan = 2 where kod = %4"},
         "select stan from public.m_zmiana where kod = %4",
         {"-", "-", "-"},
         "należy do aktualizacji"},
        {"a change opened in another's name",
         {"insert into public.m_zmiana (opis, kto) values ('podrobiona', 'rv_ts_wlasciciel')"},
         "select kto from public.m_zmiana where opis = 'podrobiona'",
         {"%5", "-", "-"},
         nullptr},
        {"a parcel's stamps written, the stamps' setting on",
         {"select set_config('rolvana.przenoszenie_kto', 'on', true)",
          "update public.m_dzialka set kz2 = %2, kto1 = 'rv_ts_wlasciciel', data1 = '2001-01-01', "
          "ktox = 'rv_ts_wlasciciel', datax = '2001-01-01' where kod = %3"},
         stamps.arg("m_dzialka", "kod = %3"),
         {"anowicka 2022 %5 true", "-", "-"},
         nullptr},
        {"a remark inserted with stamps of its own",
         {"insert into public.m_uwagi (rodzaj, obiekt, tresc, kz1, kto1, data1, ktox, datax) values "
          "(10, %3, 'podrobiona', %2, 'rv_ts_wlasciciel', '2001-01-01', 'rv_ts_wlasciciel', '2001-01-01')"},
         stamps.arg("m_uwagi", "tresc = 'podrobiona'"),
         {"%5 teraz - -", "-", "-"},
         nullptr},
        {"the stamps' setting on before a function with the owner's rights",
         {"select set_config('rolvana.przenoszenie_kto', 'on', true)",
          "select M_grupy_przelacz(array[94], array[1::smallint])"},
         "select string_agg(distinct ktox, ',') || ' ' || bool_and(datax = localtimestamp(3)) "
         "from public.m_podmiot where grupa = 94 and kz is null",
         {"-", "-", "%5 true"},
         nullptr},
        {"the users table read",
         {},
         "select count(*) from public.m_uzytkownicy where kod = 7171",
         {"0", "0", "1"},
         nullptr},
        {"the rights reported",
         {},
         "select nazwa || ' ' || return_value from M_uprawnienia()",
         {"%5 64", "%5 0", "%5 128"},
         nullptr},
    };
    const int parcel = intOf(*conn[kClerk], "select min(kod) from M_DZIALKA where kz is null and kto1 = 'anowicka' "
                                            "and extract(year from data1) = 2022");
    ASSERT_GT(parcel, 0);
    for (const Case &c : cases) {
        for (int k = 0; k < 3; ++k) {
            const char *login = kOperators[k];
            const auto fill = [&](QString s) {
                return s.replace("%1", QString::number(otherChange))
                    .replace("%2", QString::number(ownChange[login]))
                    .replace("%3", QString::number(parcel))
                    .replace("%4", QString::number(runChange[login]))
                    .replace("%5", QString::fromLatin1(login));
            };
            QStringList steps;
            for (const QString &s : c.steps)
                steps << fill(s);
            SCOPED_TRACE(QString("%1: %2").arg(QString::fromLatin1(login), QString::fromUtf8(c.what)).toStdString());
            const Try t = attempt(*conn[login], steps, fill(c.check));
            EXPECT_EQ(t.value.toStdString(), fill(QString::fromUtf8(c.expected[k])).toStdString())
                << t.message.toStdString();
            if (k == 0 && c.refusal && t.value == "-") {
                EXPECT_TRUE(t.message.contains(QString::fromUtf8(c.refusal))) << t.message.toStdString();
            }
        }
    }
}

// Creating a database refuses a function that a trigger, a policy, a check
// or the owner's rights run without a fixed search_path (pg_temp last), and
// one that a bound body such a function has calls, so that a function added
// later cannot open the way again.
TEST_F(TempShadows, setupRefusesFunctionsTemporaryObjectsCouldFool)
{
    struct Case {
        QStringList definitions;
        const char *offender; // named in the refusal; null: accepted
    };
    const Case cases[] = {
        {{"create function t_bez() returns trigger language plpgsql as $$ begin return new; end $$",
          "create trigger t_bez before update on m_uwagi for each row execute function t_bez()"},
         "t_bez()"},
        {{"create function t_z() returns trigger language plpgsql set search_path = public, pg_temp "
          "as $$ begin return new; end $$",
          "create trigger t_z before update on m_uwagi for each row execute function t_z()"},
         nullptr},
        {{"create function p_bez() returns boolean language sql stable as $$ select exists (select 1 from pg_roles) $$",
          "create policy p_bez on m_uwagi using (p_bez())"},
         "p_bez()"},
        {{"create function c_bez(k integer) returns boolean language plpgsql stable as $$ begin return k > 0; end $$",
          "create function c_zwiazana(k integer) returns boolean language sql stable return c_bez(k)",
          "alter table m_uwagi add constraint c_zwiazana check (c_zwiazana(kod))"},
         "c_bez(integer)"},
        {{"create function c_sama(k integer) returns boolean language sql immutable return k > 0",
          "alter table m_uwagi add constraint c_sama check (c_sama(kod))"},
         nullptr},
        {{"create function s_temp() returns integer language sql security definer "
          "set search_path = pg_temp, public as $$ select 1 $$"},
         "s_temp()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.definitions.join("; ").toStdString());
        owner.beginTrans();
        for (const QString &sql : c.definitions)
            exec(owner, sql);
        try {
            exec(owner, "select db_setup_access()");
            EXPECT_EQ(c.offender, nullptr) << "accepted";
        } catch (const DbError &e) {
            ASSERT_NE(c.offender, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("Funkcje bez ustalonej ścieżki search_path")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.offender))) << e.message().toStdString();
        }
        owner.rollbackTrans();
    }
}

} // namespace
