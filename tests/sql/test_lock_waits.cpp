// Where a clerk's save meets other sessions, through the program's own
// connection, each other session holding its transaction open across the
// save: the clerk is told who holds the row he waited for, by the server's
// record, and nobody else; a save waits for others' locks at most the
// program's limit in all, however many rows it waits for, and writes
// nothing then; an operator who lifts the idle limit for himself, or calls a
// save's lock on its own, holds nothing that stalls the others.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;

namespace {

class LockWaits : public sqltest::SqlSuite<LockWaits> {
public:
    static QString databaseName() { return "t_sql_lock_waits"; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        program.setParams(urzednik("lw_program"));
        program.open();
        dzialki = {intOf(owner, "select min(kod) from M_DZIALKA where kz is null")};
        for (int i = 0; i < 2; ++i)
            dzialki.push_back(intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1")
                                               .arg(dzialki.back())));
    }

    static platform::db::ConnectionParams urzednik(const QString &login) { return clerkParams(login); }

    // The parcel as the clerk knows it, and since when the transaction of
    // login's session runs, as the wait message writes them.
    QString opis(int kod)
    {
        return sqltest::valueOf(owner, QString("select opis_wiersza('m_dzialka', to_jsonb(d)) from M_DZIALKA d "
                                               "where d.kod = %1").arg(kod)).toString();
    }
    QString odKiedy(const QString &login)
    {
        return sqltest::valueOf(owner, QString("select to_char(xact_start, 'HH24:MI:SS') from pg_stat_activity "
                                               "where usename = '%1' and xact_start is not null").arg(login))
            .toString();
    }
    static std::string ok(const clerkmodel::Result &r) { return r.ok ? std::string() : r.sqlstate + " " + r.message; }

    Connection program;
    std::vector<int> dzialki;
};

// Four sessions: B holds the parcel, C waits for it before the program, R
// has only read the parcels in an open transaction. The program's save is
// told after its wait that B holds the parcel, named as the clerk knows it,
// and neither the reader nor the clerk queued ahead of it.
TEST_F(LockWaits, AWaitNamesTheSessionHoldingTheRowAndNobodyElse)
{
    const int kod = dzialki[0];
    clerkmodel::Session czytajacy(urzednik("lw_czytajacy"));
    clerkmodel::Session trzymajacy(urzednik("lw_trzymajacy"));
    clerkmodel::Session kolejka(urzednik("lw_kolejka"), "set lock_timeout = '30s'");
    ASSERT_EQ(ok(czytajacy.run("begin; select count(*) from M_DZIALKA")), "");
    ASSERT_EQ(ok(trzymajacy.run(QString("begin; select 1 from M_DZIALKA where kod = %1 for update").arg(kod).toStdString())), "");
    kolejka.send(QString("update M_DZIALKA set karta_inw = 'K' where kod = %1").arg(kod).toStdString());
    ASSERT_TRUE(sqltest::waitsForLock(owner, kolejka.pid()));

    const QString blad = errorOf(program, QString("update M_DZIALKA set karta_inw = 'P' where kod = %1").arg(kod));
    const QString oczekiwane = QString("Zapis czekał ponad 5 s na dane, które trzyma inna sesja: %1: operator "
                                       "lw_trzymajacy (transakcja od %2, sesja %3). ")
                                   .arg(opis(kod), odKiedy("lw_trzymajacy"))
                                   .arg(trzymajacy.pid());
    EXPECT_TRUE(blad.startsWith(oczekiwane)) << blad.toStdString() << "\n" << oczekiwane.toStdString();
    EXPECT_FALSE(blad.contains("lw_czytajacy") || blad.contains("lw_kolejka")) << blad.toStdString();

    trzymajacy.run("rollback");
    EXPECT_EQ(ok(kolejka.take()), "");
    kolejka.run("rollback");
    czytajacy.run("rollback");
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZIALKA where kod = %1 and karta_inw = 'P'").arg(kod)), 0);
}

// Three clerks hold three parcels and let go of them after 2, 4 and 6 s:
// no single wait reaches the limit, all of them do. The save, one statement
// or three in one transaction, is stopped at the limit, told whom it waited
// for last, and nothing of it is written.
TEST_F(LockWaits, ASaveWaitsAtMostTheLimitInAll)
{
    const QString lista = QString("%1, %2, %3").arg(dzialki[0]).arg(dzialki[1]).arg(dzialki[2]);
    struct Przypadek {
        const char *nazwa;
        std::function<void()> zapis;
    } const przypadki[] = {
        {"one statement over the three rows",
         [&] {
             exec(program, "select count(*) from (select 1 from M_DZIALKA where kod in (" + lista +
                               ") order by kod for update) x");
             exec(program, "update M_DZIALKA set karta_inw = 'W' where kod in (" + lista + ")");
         }},
        {"a save of three statements",
         [&] {
             platform::db::TransactionGuard transakcja(&program);
             for (const int kod : dzialki)
                 exec(program, QString("update M_DZIALKA set karta_inw = 'W' where kod = %1").arg(kod));
             transakcja.commit();
         }},
    };
    std::vector<std::unique_ptr<clerkmodel::Session>> trzymajacy;
    for (int i = 0; i < 3; ++i)
        trzymajacy.push_back(std::make_unique<clerkmodel::Session>(urzednik(QString("lw_trzyma_%1").arg(i + 1))));
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(ok(trzymajacy[size_t(i)]->run(
                          QString("begin; select 1 from M_DZIALKA where kod = %1 for update").arg(dzialki[size_t(i)]).toStdString())),
                      "");
            trzymajacy[size_t(i)]->send(QString("select pg_sleep(%1); rollback").arg(2 * (i + 1)).toStdString());
        }
        QString blad;
        try {
            p.zapis();
        } catch (const platform::db::DbError &e) {
            blad = e.message();
        }
        for (auto &s : trzymajacy)
            s->take();
        EXPECT_TRUE(blad.startsWith("Zapis czekał ponad 5 s na dane, które trzyma inna sesja: " + opis(dzialki[2]) +
                                    ": operator lw_trzyma_3 ("))
            << blad.toStdString();
        EXPECT_EQ(intOf(owner, "select count(*) from M_DZIALKA where karta_inw = 'W'"), 0);
    }
}

// An operator with psql who lifts or lengthens the idle limit for himself
// writes and locks no register row while the program's save of it goes
// through; the lock of an address or instalment save is the owner's code's
// alone: called on its own or through code of his own it is refused by the
// server's rights and holds nothing, and the saves' own parts refuse a
// session past the limit. Put back, his session locks as any.
TEST_F(LockWaits, LimitsThatProtectOthersHoldForEveryOperator)
{
    const int kod = dzialki[0];
    clerkmodel::Session psql(urzednik("lw_psql"));
    const std::string zmieniony = "Ta sesja ma zmieniony limit bezczynności w otwartej transakcji";
    const std::string tylkoZapis; // the server's own refusal of a function not granted
    const std::string wiersz = QString::number(kod).toStdString();
    struct Przypadek {
        const char *ustawienie;
        std::string polecenie;
        std::string odmowa;
    } const przypadki[] = {
        {"0", "select 1 from M_DZIALKA where kod = " + wiersz + " for update", zmieniony},
        {"'1h'", "select 1 from M_DZIALKA where kod = " + wiersz + " for key share", zmieniony},
        {"0", "update M_DZIALKA set karta_inw = 'X' where kod = " + wiersz, zmieniony},
        {"default", "select adres_zablokuj(1)", tylkoZapis},
        {"default", "select raty_zablokuj(1)", tylkoZapis},
        {"default", "select pg_temp.m_kod_adresu(1)", tylkoZapis},
        // A statement's text that writes the save's line into the stack.
        {"default", "do $$ begin perform public.adres_zablokuj(1) /*\nfunction m_kod_adresu(integer) line 1 */; end $$",
         tylkoZapis},
        {"0", "select M_kod_adresu(1, '17')", zmieniony},
        {"0", "select adres_znajdz(1, '17', null)", zmieniony},
        {"'1h'", "select raty_znajdz(1, 1, 1, 2024, 2024)", zmieniony},
    };
    ASSERT_EQ(ok(psql.run("create function pg_temp.m_kod_adresu(k integer) returns void language sql "
                          "as 'select public.adres_zablokuj(k)'")),
              "");
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.polecenie + " with the limit " + p.ustawienie);
        ASSERT_EQ(ok(psql.run(std::string("set idle_in_transaction_session_timeout = ") + p.ustawienie)), "");
        const clerkmodel::Result r = psql.run("begin; " + p.polecenie);
        EXPECT_EQ(r.sqlstate, "42501") << ok(r);
        EXPECT_EQ(r.message.rfind(p.odmowa, 0), 0u) << ok(r);
        // His transaction still open: the program's saves go through at once.
        EXPECT_EQ(errorOf(program, QString("update M_DZIALKA set karta_inw = 'P' where kod = %1").arg(kod)).toStdString(), "");
        EXPECT_EQ(errorOf(program, "select M_kod_adresu(1, '17')").toStdString(), "");
        psql.run("rollback");
    }
    ASSERT_EQ(ok(psql.run("reset idle_in_transaction_session_timeout")), "");
    EXPECT_EQ(ok(psql.run("begin; select M_kod_adresu(1, '18'); select 1 from M_DZIALKA where kod = " + wiersz +
                          " for update")),
              "");
    EXPECT_EQ(ok(psql.run("rollback")), "");
}

// An operator who locks first and lifts his idle limit after, inside the
// same transaction, holds no longer than the database allows: the clerk's
// save that waits for him ends his session once it has been idle past the
// database's limit (as the server would have), his transaction is taken
// back and the save goes through. Within the limit he is named as any, and
// so is a session that is no operator's (the administrator's: an upgrade's,
// say), however long it has been idle.
TEST_F(LockWaits, WhatHoldsPastTheDatabasesIdleLimitIsEndedByTheSaveWaitingForIt)
{
    const int kod = dzialki[0];
    const std::string wiersz = QString::number(kod).toStdString();
    const std::string znosi = "set idle_in_transaction_session_timeout = 0";
    struct Przypadek {
        const char *nazwa;
        const char *limitBazy;
        std::string trzyma; // his transaction left open
        bool administrator;
        bool konczy;
        bool tabela; // the save is told the holder alone, not the parcel
    } const przypadki[] = {
        {"a parcel written", "2s", "begin; update M_DZIALKA set karta_inw = 'A' where kod = " + wiersz + "; " + znosi,
         false, true, false},
        {"the whole table", "2s", "begin; lock table M_DZIALKA in access exclusive mode; " + znosi, false, true, true},
        {"a parcel locked, within the limit", "1min",
         "begin; select 1 from M_DZIALKA where kod = " + wiersz + " for update; " + znosi, false, false, false},
        {"the administrator's table, past the limit", "2s",
         "begin; lock table M_DZIALKA in access exclusive mode; " + znosi, true, false, true},
    };
    sqltest::LimitBazy przywroc{owner, databaseName()};
    const platform::db::ConnectionParams login = urzednik("lw_bezczynny");
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        exec(owner, QString("update M_DZIALKA set karta_inw = null where kod = %1").arg(kod));
        exec(owner, QString("alter database %1 set idle_in_transaction_session_timeout = '%2'")
                        .arg(databaseName(), p.limitBazy));
        clerkmodel::Session psql(p.administrator ? admin() : login);
        psql.run(p.trzyma);
        ASSERT_TRUE(psql.inTransaction());

        const QString blad =
            errorOf(program, QString("update M_DZIALKA set karta_inw = 'P' where kod = %1").arg(kod));
        if (p.konczy) {
            EXPECT_EQ(blad.toStdString(), "");
            psql.run("select 1");
            EXPECT_FALSE(psql.alive());
            EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZIALKA where kod = %1 and karta_inw = 'P'")
                                       .arg(kod)),
                      1);
        } else {
            const QString co = p.tabela ? QString() : opis(kod) + ": ";
            EXPECT_TRUE(blad.startsWith("Zapis czekał ponad 5 s na dane, które trzyma inna sesja: " + co) &&
                        blad.contains(QString("sesja %1)").arg(psql.pid())))
                << blad.toStdString();
            EXPECT_TRUE(psql.run("select 1").ok);
            psql.run("rollback");
        }
    }
}

// What a session took when it connected is not its operator's doing: one
// connected while the database had no limit writes and locks once the
// database has one (as an upgrade sets it), while a limit an operator set
// for his own login, on every database or on this one, is his and refused.
TEST_F(LockWaits, OnlyALimitTheOperatorSetIsHis)
{
    sqltest::LimitBazy przywroc{owner, databaseName()};
    exec(owner, QString("alter database %1 reset idle_in_transaction_session_timeout").arg(databaseName()));
    const std::string wiersz = QString::number(dzialki[0]).toStdString();
    struct Przypadek {
        const char *login;
        std::string swoje; // what he set for his login before connecting again
        bool pisze;
    } const przypadki[] = {
        {"lw_bez_limitu", "", true},
        {"lw_rola", "alter role lw_rola set idle_in_transaction_session_timeout = 0", false},
        {"lw_rola_bazy", "alter role lw_rola_bazy in database t_sql_lock_waits set idle_in_transaction_session_timeout = '1h'",
         false},
    };
    std::vector<std::unique_ptr<clerkmodel::Session>> sesje;
    for (const Przypadek &p : przypadki) {
        sesje.push_back(std::make_unique<clerkmodel::Session>(urzednik(p.login)));
        if (!p.swoje.empty()) {
            ASSERT_EQ(ok(sesje.back()->run(p.swoje)), "");
            sesje.back()->connect();
        }
    }
    exec(owner, "select db_limity_sesji()");
    for (std::size_t i = 0; i < sesje.size(); ++i) {
        SCOPED_TRACE(przypadki[i].login);
        const clerkmodel::Result r =
            sesje[i]->run("begin; select 1 from M_DZIALKA where kod = " + wiersz + " for update; update M_DZIALKA "
                          "set karta_inw = 'B' where kod = " + wiersz);
        if (przypadki[i].pisze) {
            EXPECT_EQ(ok(r), "");
        } else {
            EXPECT_EQ(r.message.rfind("Ta sesja ma zmieniony limit bezczynności w otwartej transakcji", 0), 0u) << ok(r);
        }
        sesje[i]->run("rollback");
    }
}

// The office's own idle limit is the one every rule reads: with 30 or 5
// minutes set for the database, an operator keeping it writes and locks,
// one who set himself a longer one is refused and told the database's, and
// the code's remake (db_setup_access, as every upgrade runs it) keeps it.
TEST_F(LockWaits, TheDatabasesOwnIdleLimitIsTheOneLimit)
{
    sqltest::LimitBazy przywroc{owner, databaseName()};
    const std::string wiersz = QString::number(dzialki[0]).toStdString();
    struct Przypadek {
        const char *limitBazy;
        const char *sesja; // the operator's own, or empty: the database's
        bool pisze;
        const char *podany; // as the refusal names the database's limit
    } const przypadki[] = {
        {"30min", "", true, ""},        {"30min", "20min", true, ""},  {"30min", "45min", false, "30 min"},
        {"300000", "", true, ""},       {"5min", "10min", false, "5 min"}, {"90s", "", true, ""},
        {"90s", "2min", false, "90 s"},
    };
    const platform::db::ConnectionParams login = urzednik("lw_biuro");
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(std::string(p.limitBazy) + " / " + p.sesja);
        exec(owner, QString("alter database %1 set idle_in_transaction_session_timeout = '%2'")
                        .arg(databaseName(), p.limitBazy));
        exec(owner, "select db_limity_sesji()"); // as every remake of the code runs it
        EXPECT_EQ(sqltest::valueOf(owner, "select c from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase, "
                                          "unnest(s.setconfig) c where d.datname = current_database() and s.setrole = 0 "
                                          "and c like 'idle_in_transaction_session_timeout=%'")
                      .toString()
                      .toStdString(),
                  std::string("idle_in_transaction_session_timeout=") + p.limitBazy);
        clerkmodel::Session psql(login);
        if (*p.sesja) {
            ASSERT_EQ(ok(psql.run(std::string("set idle_in_transaction_session_timeout = '") + p.sesja + "'")), "");
        }
        const clerkmodel::Result r =
            psql.run("begin; select 1 from M_DZIALKA where kod = " + wiersz + " for update; update M_DZIALKA "
                     "set karta_inw = 'B' where kod = " + wiersz);
        if (p.pisze) {
            EXPECT_EQ(ok(r), "");
        } else {
            EXPECT_EQ(r.message.rfind("Ta sesja ma zmieniony limit bezczynności w otwartej transakcji", 0), 0u) << ok(r);
            EXPECT_NE(r.message.find(std::string("a baza danych ustala ") + p.podany + ")"), std::string::npos)
                << r.message;
        }
        psql.run("rollback");
    }
}

// A look at the wait that fails is told as an error, at once, never taken
// for "not waiting": the save that waits is stopped and the clerk is told
// why, in Polish, with nothing written.
TEST_F(LockWaits, ALookThatFailsStopsTheWaitingSaveAndSaysWhy)
{
    const int kod = dzialki[0];
    const QString definicja =
        sqltest::valueOf(owner, "select pg_get_functiondef('public.m_czekanie(integer)'::regprocedure)").toString();
    struct Przywroc {
        Connection &owner;
        QString definicja;
        ~Przywroc()
        {
            try {
                exec(owner, definicja);
            } catch (...) {
                ADD_FAILURE() << "m_czekanie not put back";
            }
        }
    } przywroc{owner, definicja};
    exec(owner, "create or replace function public.m_czekanie(p_pid integer) returns table (sesje integer[], "
                "czeka_ms double precision, tabela oid, wiersz tid, aktualizacja integer) language plpgsql "
                "volatile security definer set search_path = pg_catalog, pg_temp as "
                "$$ begin raise exception 'Zepsute sprawdzanie'; end $$");
    clerkmodel::Session trzymajacy(urzednik("lw_zepsute"));
    ASSERT_EQ(ok(trzymajacy.run(QString("begin; select 1 from M_DZIALKA where kod = %1 for update").arg(kod).toStdString())),
              "");
    const auto start = std::chrono::steady_clock::now();
    const QString blad = errorOf(program, QString("update M_DZIALKA set karta_inw = 'Z' where kod = %1").arg(kod));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(blad.startsWith("Nie udało się sprawdzić, na co czeka zapis: Zepsute sprawdzanie. Zapis, który czekał "
                                "na dane innej sesji, przerwano; nic nie zapisano."))
        << blad.toStdString();
    EXPECT_LT(ms, 3000);
    trzymajacy.run("rollback");
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZIALKA where kod = %1 and karta_inw = 'Z'").arg(kod)), 0);
}

} // namespace
