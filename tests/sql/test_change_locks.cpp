// An operator locks no other operator's change: with his own login and only
// the changes right he neither holds another's M_ZMIANA row (select ... for
// update and the other lock modes) nor, by taking the key of the lock a
// program holds its change with, makes the change look held elsewhere. The
// opener's saves, end and abandonment complete while he keeps his
// transaction open; a wait would end in the opener's lock time-out.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;

namespace {

// A statement tried inside an open transaction: a lock it got is kept, a
// refusal undoes only that statement. The refusal's text, empty when it ran.
QString trySaved(Connection &c, const QString &sql)
{
    c.setSavepoint("s");
    const QString blad = errorOf(c, sql);
    if (blad.isEmpty())
        c.releaseSavepoint("s");
    else
        c.rollbackToSavepoint("s");
    return blad;
}

class ChangeLocks : public sqltest::SqlSuite<ChangeLocks> {
public:
    static QString databaseName() { return "t_sql_change_locks"; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        a = polacz("zl_urzednik_a");
        b = polacz("zl_urzednik_b");
        dzialka = intOf(owner, "select min(kod) from M_DZIALKA where kz is null");
    }

    std::unique_ptr<Connection> polacz(const char *login)
    {
        auto c = sqltest::connect(clerkParams(login));
        // A wait for the intruder's lock fails the opener's statement instead
        // of hanging the test.
        exec(*c, "set lock_timeout = '5s'");
        return c;
    }
    int otworz(Connection &c)
    {
        const int kz = intOf(c, "insert into M_ZMIANA (stan, opis) values (1, 'zmiana') returning kod");
        exec(c, QString("select M_trzymaj_zmiane(%1)").arg(kz));
        return kz;
    }
    // A save in change kz: a parcel and a remark stamped with it.
    QString zapisz(Connection &c, int kz)
    {
        return errorOf(c, QString("update M_DZIALKA set numer = numer || 'z', kz2 = %1 where kod = %2")
                              .arg(kz)
                              .arg(dzialka)) +
               errorOf(c, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'uwaga', %2)")
                              .arg(dzialka)
                              .arg(kz));
    }

    // Another session holds parcel druga; work, on a new connection of
    // clerk A, locks the first parcel and waits for druga; the other then
    // asks for the first: the server breaks the circle by ending A's
    // statement (the other looks for the circle only long after A does, so
    // that A is the victim on a busy machine too). The error work ended
    // with, empty when it went through.
    std::string wDeadlocku(int druga, const std::function<void(Connection &)> &work)
    {
        clerkmodel::Session drugi(admin(), "set deadlock_timeout = '30s'");
        EXPECT_TRUE(drugi.run(QString("begin; select 1 from M_DZIALKA where kod = %1 for update").arg(druga).toStdString()).ok);
        std::string wynik = "?";
        std::thread watek([&] {
            try {
                Connection c;
                c.setParams(a->params());
                c.open();
                work(c);
                wynik.clear();
            } catch (const platform::db::DbError &e) {
                wynik = e.message().toStdString();
            }
        });
        EXPECT_TRUE(sqltest::waitsForLock(owner, "a.usename = 'zl_urzednik_a'"));
        drugi.send(QString("select 1 from M_DZIALKA where kod = %1 for update").arg(dzialka).toStdString());
        const clerkmodel::Result r = drugi.take();
        EXPECT_TRUE(r.ok) << r.sqlstate << " " << r.message;
        drugi.run("commit");
        watek.join();
        return wynik;
    }

    std::unique_ptr<Connection> a, b;
    int dzialka = 0;
};

TEST_F(ChangeLocks, noOperatorHoldsAnothersChangeRowWhileItIsSavedEndedAndAbandoned)
{
    const char *const modes[] = {"for update", "for no key update", "for share", "for key share"};
    for (const char *mode : modes) {
        SCOPED_TRACE(mode);
        // One open change a program: the other in A's second program.
        Connection a2;
        a2.setParams(a->params());
        a2.open();
        const int konczona = otworz(*a);
        const int porzucana = otworz(a2);
        const QString odmowa = "Zmiana %1 należy do operatora zl_urzednik_a: zmienić, zakończyć, porzucić lub "
                               "usunąć ją może tylko on.";
        b->beginTrans();
        const auto sprobuj = [&](const QString &sql) { return trySaved(*b, sql).toStdString(); };
        for (int kz : {konczona, porzucana})
            EXPECT_EQ(sprobuj(QString("select kod from M_ZMIANA where kod = %1 %2").arg(kz).arg(mode)),
                      odmowa.arg(kz).toStdString());
        // Nor all rows at once, nor through a join.
        EXPECT_NE(sprobuj(QString("select z.kod from M_ZMIANA z join M_DZIALKA d on d.kod = %1 %2 of z")
                              .arg(dzialka)
                              .arg(mode)),
                  "");
        // He still reads them, and his transaction stays open.
        EXPECT_EQ(intOf(*b, QString("select count(*) from M_ZMIANA where kod in (%1, %2)").arg(konczona).arg(porzucana)),
                  2);

        EXPECT_EQ(zapisz(*a, konczona).toStdString(), "");
        EXPECT_EQ(errorOf(*a, QString("update M_ZMIANA set stan = 2, opis = 'koniec' where kod = %1").arg(konczona))
                      .toStdString(),
                  "");
        EXPECT_EQ(zapisz(a2, porzucana).toStdString(), "");
        EXPECT_EQ(errorOf(a2, QString("select M_porzuc_zmiane(%1)").arg(porzucana)).toStdString(), "");
        b->rollbackTrans();
    }
    // The opener still locks his own.
    const int wlasna = otworz(*a);
    a->beginTrans();
    EXPECT_EQ(errorOf(*a, QString("select kod from M_ZMIANA where kod = %1 for update").arg(wlasna)).toStdString(), "");
    a->rollbackTrans();
    exec(*a, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(wlasna));
}

// Nor the rows of another's open change, in any lock mode: refused in
// Polish before they are locked. And a document he links to the change
// (whose foreign key check holds the change row for key share) holds up
// neither the opener's save, nor his taking the change back, its end or its
// abandonment, which complete within the opener's wait.
TEST_F(ChangeLocks, noOperatorHoldsTheRowsOfAnothersOpenChangeNorStallsItByADocumentLink)
{
    const char *const modes[] = {"for update", "for no key update", "for share", "for key share"};
    for (const char *mode : modes) {
        for (const bool porzuc : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (porzuc ? ", abandoned" : ", ended"));
            const int kz = otworz(*a);
            ASSERT_EQ(zapisz(*a, kz).toStdString(), "");
            b->beginTrans();
            const auto sprobuj = [&](const QString &sql) { return trySaved(*b, sql); };
            const QString nalezy = QString(" — zmiana %1 operatora zl_urzednik_a. Do jej końca zmienia je, zamyka lub "
                                           "usuwa tylko jej operator w tej zmianie; zapisz to po zakończeniu lub "
                                           "porzuceniu tamtej zmiany.").arg(kz);
            for (const QString &sql : {QString("select kod from M_DZIALKA where kod = %1 %2").arg(dzialka).arg(mode),
                                       QString("select kod from M_UWAGI where kz1 = %1 %2").arg(kz).arg(mode),
                                       QString("select u.kod from M_UWAGI u join M_DZIALKA d on d.kod = u.obiekt "
                                               "where u.kz1 = %1 %2 of d").arg(kz).arg(mode)}) {
                const QString blad = sprobuj(sql);
                EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") && blad.endsWith(nalezy))
                    << sql.toStdString() << " -> " << blad.toStdString();
            }
            // He still reads them; and links a document to the change.
            EXPECT_EQ(intOf(*b, QString("select count(*) from M_UWAGI where kz1 = %1").arg(kz)), 1);
            const int dok = intOf(*b, "insert into M_DOKUMENT (opis) values ('pismo') returning kod");
            EXPECT_EQ(sprobuj(QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 7)")
                                  .arg(dok)
                                  .arg(kz))
                          .toStdString(),
                      "");

            EXPECT_EQ(zapisz(*a, kz).toStdString(), "");
            EXPECT_EQ(errorOf(*a, QString("select M_trzymaj_zmiane(%1, false); select M_trzymaj_zmiane(%1)").arg(kz))
                          .toStdString(),
                      "");
            EXPECT_EQ(errorOf(*a, porzuc ? QString("select M_porzuc_zmiane(%1)").arg(kz)
                                         : QString("update M_ZMIANA set stan = 2 where kod = %1").arg(kz))
                          .toStdString(),
                      "");
            b->rollbackTrans();
        }
    }
}

// A change not yet begun, with a document another operator linked to it
// and committed: its opener's delete is refused in Polish naming the
// document, and goes through once the link is gone.
TEST_F(ChangeLocks, AnUnbegunChangeWithALinkedDocumentIsRefusedDeletingNamingIt)
{
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (0, 'pusta') returning kod");
    const int dok = intOf(*b, "insert into M_DOKUMENT (sygnatura, opis) values ('GN.1', 'pismo') returning kod");
    exec(*b, QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 7)").arg(dok).arg(kz));
    EXPECT_EQ(errorOf(*a, QString("delete from M_ZMIANA where kod = %1").arg(kz)).toStdString(),
              QString("Do zmiany %1 dołączono dokumenty (GN.1): nie można jej usunąć. Najpierw odłącz je "
                      "od zmiany albo zmianę rozpocznij i zakończ.")
                  .arg(kz)
                  .toStdString());
    exec(*b, QString("delete from M_DOKUMENT_OBIEKT where kdok = %1").arg(dok));
    EXPECT_EQ(errorOf(*a, QString("delete from M_ZMIANA where kod = %1").arg(kz)).toStdString(), "");
}

// The lock a marriage's save takes on its member rows, taken by another
// operator and held: a member row of the clerk's open change is only waited
// for, so the clerk's save of it and his abandonment go through.
TEST_F(ChangeLocks, TheMarriageLockHoldsNoMemberRowOfAnothersOpenChange)
{
    const int kgr = intOf(owner, "select min(kgr) from M_GRUPA where kz is null group by kgr having count(*) = 2 "
                                 "order by 1 limit 1");
    const int czlonek = intOf(owner, QString("select min(kod) from M_GRUPA where kgr = %1").arg(kgr));
    const int kz = otworz(*a);
    const QString zapis = QString("update M_GRUPA set rodzaj_osoby = rodzaj_osoby, kz2 = %1 where kod = %2")
                              .arg(kz)
                              .arg(czlonek);
    ASSERT_EQ(errorOf(*a, zapis).toStdString(), "");
    b->beginTrans();
    EXPECT_EQ(trySaved(*b, QString("select grupa_zablokuj(%1)").arg(kgr)).toStdString(), "");
    EXPECT_EQ(errorOf(*a, zapis).toStdString(), "");
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    b->rollbackTrans();
}

// The key of the lock the opener's program holds its change with is readable
// (zmiana_trzymana), but taking it makes nothing: not while the program holds
// it, and after the program lost its session its changes are the opener's
// again at the next attempt, held by his new session only, and saved, ended
// and abandoned there.
TEST_F(ChangeLocks, theHoldingKeyTakenByAnotherNeitherHoldsNorStallsTheChange)
{
    // One open change a program: the other in A's second program.
    auto a3 = std::make_unique<Connection>();
    a3->setParams(a->params());
    a3->open();
    const int konczona = otworz(*a);
    const int porzucana = otworz(*a3);
    std::vector<std::pair<int, int>> klucze;
    for (int kz : {konczona, porzucana}) {
        const auto klucz = [&](const char *kolumna) {
            return intOf(*b, QString("select %1 from zmiana_trzymana where zmiana = %2").arg(kolumna).arg(kz));
        };
        klucze.emplace_back(klucz("klucz1"), klucz("klucz2"));
        EXPECT_FALSE(sqltest::valueOf(*b, QString("select pg_try_advisory_lock(%1, %2)")
                                              .arg(klucze.back().first)
                                              .arg(klucze.back().second))
                         .toBool());
    }

    // The opener's program loses its session; the other operator takes the
    // keys at once, for his session and in an open transaction.
    a->close();
    a3->close();
    Connection a2;
    a2.setParams(testsupport::createOperator(databaseName(), "zl_urzednik_a", "Haslo-zl_urzednik_a",
                                             {"m_przeglad", "m_zmiana"}));
    a2.open();
    exec(a2, "set lock_timeout = '5s'");
    for (const auto &[k1, k2] : klucze)
        exec(*b, QString("select pg_advisory_lock(%1, %2)").arg(k1).arg(k2));
    b->beginTrans();
    for (const auto &[k1, k2] : klucze)
        exec(*b, QString("select pg_advisory_xact_lock(%1, %2)").arg(k1).arg(k2));

    // One at a time: the ended one is let go of when the next is taken.
    const auto wez = [&](int kz) {
        EXPECT_EQ(errorOf(a2, QString("select M_trzymaj_zmiane(%1)").arg(kz)).toStdString(), "");
        EXPECT_EQ(intOf(owner, QString("select zmiana_trzymajacy(%1)").arg(kz)), intOf(a2, "select pg_backend_pid()"));
    };
    wez(konczona);
    EXPECT_EQ(zapisz(a2, konczona).toStdString(), "");
    EXPECT_EQ(errorOf(a2, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(konczona)).toStdString(), "");
    wez(porzucana);
    EXPECT_EQ(zapisz(a2, porzucana).toStdString(), "");
    EXPECT_EQ(errorOf(a2, QString("select M_porzuc_zmiane(%1)").arg(porzucana)).toStdString(), "");
    b->rollbackTrans();
    exec(*b, "select pg_advisory_unlock_all()");
}

// Where two clerks' sessions meet, through the program's own connection:
// a wait for a lock another holds ends after the program's wait with the
// holder named (operator, since when); a statement the server broke out of
// a deadlock is run again once and goes through; every database ends a
// session left idle inside a transaction.
TEST_F(ChangeLocks, ALockWaitNamesItsHolderAndADeadlockIsTriedAgain)
{
    Connection program;
    program.setParams(testsupport::createOperator(databaseName(), "zl_urzednik_a", "Haslo-zl_urzednik_a",
                                                  {"m_przeglad", "m_zmiana"}));
    program.open();
    EXPECT_EQ(sqltest::valueOf(program, "select current_setting('lock_timeout')").toString().toStdString(),
              QString("%1s").arg(platform::db::lockWaitSeconds()).toStdString());
    EXPECT_EQ(sqltest::valueOf(program, "select current_setting('idle_in_transaction_session_timeout')")
                  .toString()
                  .toStdString(),
              "10min");

    const int druga = intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1").arg(dzialka));
    b->beginTrans();
    exec(*b, QString("update M_DZIALKA set karta_inw = 'B' where kod = %1").arg(dzialka));
    const QString blad = errorOf(program, QString("update M_DZIALKA set karta_inw = 'A' where kod = %1").arg(dzialka));
    const QString odKiedy = sqltest::valueOf(owner, QString("select to_char(xact_start, 'HH24:MI:SS') from "
                                                            "pg_stat_activity where usename = 'zl_urzednik_b' "
                                                            "and xact_start is not null"))
                                .toString();
    const QString dzialkaOpis = sqltest::valueOf(owner, QString("select opis_wiersza('m_dzialka', to_jsonb(d)) "
                                                                 "from M_DZIALKA d where d.kod = %1").arg(dzialka))
                                    .toString();
    EXPECT_TRUE(blad.startsWith("Zapis czekał ponad 5 s na dane, które trzyma inna sesja: " + dzialkaOpis +
                                ": operator zl_urzednik_b (transakcja od " + odKiedy + ", sesja "))
        << blad.toStdString();
    b->rollbackTrans();

    // B holds the second parcel; the program's statement locks the first and
    // waits for it; B then asks for the first: the server breaks the circle
    // by ending the program's statement, which the program runs again.
    // B looks for the circle only long after the program does, so that the
    // program's statement is the one the server ends, on a busy machine too.
    EXPECT_EQ(wDeadlocku(druga, [&](Connection &c) {
                  exec(c, QString("select count(*) from (select 1 from M_DZIALKA where kod in (%1, %2) "
                                  "order by kod for update) x").arg(dzialka).arg(druga));
              }),
              "");
}

// A whole save of two rows that the server breaks off as a deadlock's victim
// is run once more by the program and goes through, both rows written; one
// broken off twice is told to the clerk.
TEST_F(ChangeLocks, AWholeSaveBrokenOffByADeadlockIsRunOnceMore)
{
    const int druga = intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1").arg(dzialka));
    for (const bool dwaRazy : {false, true}) {
        SCOPED_TRACE(dwaRazy ? "broken off twice" : "broken off once");
        int proby = 0;
        const std::string wynik = wDeadlocku(druga, [&](Connection &c) {
            platform::db::saveTriedTwice(&c, [&] {
                ++proby;
                platform::db::TransactionGuard transakcja(&c);
                exec(c, QString("update M_DZIALKA set karta_inw = 'S' where kod = %1").arg(dzialka));
                if (proby == 1 || dwaRazy)
                    exec(c, QString("select 1 from M_DZIALKA where kod = %1 for update").arg(druga));
                exec(c, QString("update M_DZIALKA set karta_inw = 'S%1' where kod = %2").arg(proby).arg(druga));
                if (dwaRazy)
                    throw platform::db::DbError("drugi raz", "40P01");
                transakcja.commit();
            });
        });
        EXPECT_EQ(proby, 2);
        EXPECT_EQ(wynik, dwaRazy ? "drugi raz" : "");
        if (!dwaRazy) {
            EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZIALKA where kod in (%1, %2) and karta_inw like 'S%'")
                                       .arg(dzialka)
                                       .arg(druga)),
                      2);
        }
    }
}

// Two saves that take the locks of two streets' addresses in opposite
// orders: the one that would wait out of the one order is refused in Polish
// (the program tries it once more), the other goes through; no deadlock.
TEST_F(ChangeLocks, SavesTakeStreetLocksInOneOrder)
{
    const auto urzednik = [&](const char *login) {
        return testsupport::createOperator(databaseName(), login, QStringLiteral("Haslo-%1").arg(login),
                                           {"m_przeglad", "m_zmiana"});
    };
    clerkmodel::Session pierwszy(urzednik("zl_urzednik_a"), "set lock_timeout = '20s'");
    clerkmodel::Session drugi(urzednik("zl_urzednik_b"), "set lock_timeout = '20s'");
    // Streets whose addresses were saved before.
    ASSERT_TRUE(pierwszy.run("select M_kod_adresu(1, '1'), M_kod_adresu(2, '1')").ok);
    ASSERT_TRUE(pierwszy.run("begin; select M_kod_adresu(2, '1')").ok);
    ASSERT_TRUE(drugi.run("begin; select M_kod_adresu(1, '1')").ok);
    pierwszy.send("select M_kod_adresu(1, '1')");
    drugi.send("select M_kod_adresu(2, '1')");
    const clerkmodel::Result a = pierwszy.take();
    const clerkmodel::Result b2 = drugi.take();
    EXPECT_EQ(a.sqlstate, "40001");
    EXPECT_EQ(a.message.rfind("Te same dane (adresy ulicy) zapisuje właśnie inny operator", 0), 0u) << a.message;
    EXPECT_TRUE(b2.ok) << b2.sqlstate << " " << b2.message;
    pierwszy.run("rollback");
    drugi.run("commit");
}

// The database's administrator ends a clerk's session left in an open
// transaction with one function; a clerk may not, nor end a session that is
// no operator's.
TEST_F(ChangeLocks, TheAdministratorEndsAnOperatorsSession)
{
    Connection admin;
    admin.setParams(testsupport::createOperator(databaseName(), "zl_administrator", "Haslo-zl_administrator",
                                                {"m_adm", "m_przeglad", "m_zmiana"}));
    admin.open();
    b->beginTrans();
    exec(*b, QString("update M_DZIALKA set karta_inw = 'B' where kod = %1").arg(dzialka));
    const int pid = intOf(*b, "select pg_backend_pid()");
    EXPECT_EQ(errorOf(*a, QString("select M_zakoncz_sesje(%1)").arg(pid)).toStdString(),
              "Sesje operatorów kończy tylko administrator bazy danych.");
    const QString niczyja = errorOf(admin, QString("select M_zakoncz_sesje(%1)").arg(intOf(owner, "select pg_backend_pid()")));
    EXPECT_TRUE(niczyja.contains("nie jest sesją operatora tej bazy danych")) << niczyja.toStdString();
    EXPECT_EQ(errorOf(admin, QString("select M_zakoncz_sesje(%1)").arg(pid)).toStdString(), "");
    // Ended: its lock went with it, and the clerk's save goes through.
    EXPECT_EQ(errorOf(*a, QString("update M_DZIALKA set karta_inw = 'A' where kod = %1").arg(dzialka)).toStdString(), "");
    b->rollbackTrans();
}

// The change a session holds is found once a transaction, and still right
// when the session takes or lets go of a change inside it, or when the
// setting it is kept in is set by hand.
TEST_F(ChangeLocks, TheSessionsChangeIsFoundAgainWhenItTakesOrLetsGoOfOne)
{
    const int x = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'x') returning kod");
    const int y = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'y') returning kod");
    const QString wX = QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'x', %2)").arg(dzialka).arg(x);
    const QString nieX = QString("Program tej sesji ma otwartą zmianę %1: zapisuje się w niej, nie w zmianie %2.")
                             .arg(y)
                             .arg(x);
    a->beginTrans();
    EXPECT_EQ(errorOf(*a, wX).toStdString(), "");
    exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(y));
    const auto sprobuj = [&](const QString &sql) { return trySaved(*a, sql).toStdString(); };
    EXPECT_EQ(sprobuj(wX), nieX.toStdString());
    // Set by hand: neither "holds none" nor another change is taken for a hold.
    exec(*a, "set local rolvana.zmiany_sesji = '-'");
    EXPECT_EQ(sprobuj(wX), nieX.toStdString());
    exec(*a, QString("set local rolvana.zmiany_sesji = '{%1}'").arg(x));
    EXPECT_EQ(sprobuj(wX), nieX.toStdString());
    exec(*a, QString("select M_trzymaj_zmiane(%1, false)").arg(y));
    EXPECT_EQ(sprobuj(wX), "");
    a->commitTrans();
    exec(*a, QString("update M_ZMIANA set stan = 2 where kod in (%1, %2)").arg(x).arg(y));
}

} // namespace
