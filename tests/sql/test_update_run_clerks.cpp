// An update run's steps beside clerks on connections of their own: a step
// refuses rows of a clerk's open change before it locks anything, a clerk's
// save behind a step is refused at once or told who holds the row, a fee
// update computes from what another clerk saved meanwhile, and steps and
// clerks never wait for each other in a circle.
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/UpdateRuns.h"
#include "tests/support/DrugiUrzednik.h"

#include <chrono>
#include <thread>

namespace {

const QString UpdateRuns::kBaza = "t_sql_update_run_clerks";

} // namespace

// A clerk's open change holds a parcel: the run's parcel step refuses before
// it locks or writes anything, naming the parcel as the clerk knows it, the
// change and its operator, even while another clerk holds, in an open
// transaction, a parcel the step would write (a step that locked first
// would wait for him); once the change ends the step goes through.
TEST_F(UpdateRuns, ARunsStepRefusesTheRowsOfAClerksOpenChange)
{
    clerkmodel::Session drugi(testsupport::createOperator(kBaza, "aktual_zmiany4", "Haslo-Z4", {"m_przeglad", "m_zmiana"}));
    exec(db, "set lock_timeout = '3s'");
    Connection urzednik;
    urzednik.setParams(testsupport::createOperator(kBaza, "aktual_zmiany3", "Haslo-Z3", {"m_przeglad", "m_zmiana"}));
    urzednik.open();
    const int kop = osobyZapisane();
    const int zmiana = intOf(urzednik, "insert into M_ZMIANA (stan) values (1) returning kod");
    exec(urzednik, QString("update M_DZIALKA set karta_inw = 'KW-7', kz2 = %1 where kod = 1").arg(zmiana));

    const QString stan = QString("select concat_ws(':', d.pow, d.karta_inw, d.kz2, i.stan, i.krok, "
                                 "(select count(*) from S_DZIALKA s where s.kod = 1), "
                                 "(select count(*) from M_DZIALKA where kz2 = i.kod)) "
                                 "from M_DZIALKA d, IMPORT i where d.kod = 1 and i.kod = %1").arg(kop);
    const QString przed = rows(stan);
    ASSERT_TRUE(drugi.run("begin; select 1 from M_DZIALKA where kod = 3 for update").ok);
    const QString blad = errorOf(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    drugi.run("rollback");
    EXPECT_TRUE(blad.contains(QString("działka 1/1 (obręb 0001, jednostka Zielonka) — zmiana %1 operatora aktual_zmiany3").arg(zmiana)) &&
                blad.endsWith("po zakończeniu lub porzuceniu tamtej zmiany."))
        << blad.toStdString();
    EXPECT_EQ(rows(stan), przed);

    exec(urzednik, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
    exec(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', pow, karta_inw, kz2) from M_DZIALKA where kod = 1"),
              QString("0.5500:KW-7:%1").arg(kop));
}

// The persons step, like the parcel step, looks before it takes anything: a
// person of its set in a clerk's open change refuses it at once, naming the
// person, even while another clerk holds another person of the set in an
// open transaction (a step that locked first would wait for him, here until
// lock_timeout); and a refused step, its transaction still open, holds
// nothing, so that another clerk's save of a person of its set goes through
// at once. Once the change ends the step writes both persons.
TEST_F(UpdateRuns, ThePersonsStepRefusesAClerksOpenChangeBeforeItLocks)
{
    const ConnectionParams drugiLogin =
        testsupport::createOperator(kBaza, "aktual_osob2", "Haslo-O2", {"m_przeglad", "m_zmiana"});
    clerkmodel::Session drugi(drugiLogin);
    Connection urzednik;
    urzednik.setParams(testsupport::createOperator(kBaza, "aktual_osob1", "Haslo-O1", {"m_przeglad", "m_zmiana"}));
    urzednik.open();
    // Nowak changed in the land register too: the step writes both persons.
    exec(db, "update gmina.osf set pesel = '75020254322' where kod = 12");
    exec(db, "set lock_timeout = '3s'");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    zaznaczWszystko(kop);
    ASSERT_EQ(rows(QString("select kodM::text from IMP_OSOBA where kop = %1 and jest = 1 and zapisac = 1 order by kodM").arg(kop)),
              "11 | 12");
    const int zmiana = intOf(urzednik, "insert into M_ZMIANA (stan) values (1) returning kod");
    exec(urzednik, QString("update M_OSF set nrm = '9', kz2 = %1 where kod = 11").arg(zmiana));
    const QString stan = QString("select concat_ws(':', i.krok, (select count(*) from M_OSF where kz2 = i.kod), "
                                 "(select count(*) from IMP_WERSJA w where w.kop = i.kod)) "
                                 "from IMPORT i where i.kod = %1").arg(kop);
    const QString przed = rows(stan);

    ASSERT_TRUE(drugi.run("begin; select 1 from M_OSF where kod = 12 for update").ok);
    const QString blad = errorOf(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    drugi.run("rollback");
    EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") && blad.contains("Kowalski")
                && blad.contains(QString(" — zmiana %1 operatora aktual_osob1").arg(zmiana)))
        << blad.toStdString();
    EXPECT_EQ(rows(stan), przed);

    db.beginTrans();
    EXPECT_FALSE(errorOf(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop)).isEmpty());
    ASSERT_TRUE(drugi.run("set lock_timeout = '1s'").ok);
    const clerkmodel::Result zapis = drugi.run("update M_OSF set nrm = '4' where kod = 12");
    db.rollbackTrans();
    EXPECT_TRUE(zapis.ok) << zapis.sqlstate << " " << zapis.message;
    EXPECT_EQ(rows(stan), przed);

    exec(urzednik, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', f.kod, s.opis, f.pesel, f.kz2) from M_OSF f "
                   "join M_SLOWNIK s on s.kod = f.kn where f.kod in (11, 12) order by f.kod"),
              QString("11:Kowalski-Nowy:70010112345:%1 | 12:Nowak:75020254322:%1").arg(kop));
}

// A clerk takes a row into his change in a transaction still open when the
// parcel step looks for rows of open changes, and commits while the step
// waits to lock it: the step's look could not see it, yet the step, which
// writes with the owner's rights, is refused by the rules all the same and
// writes nothing, rather than take the row into a second open change. A
// parcel the step changes and a holder it changes.
TEST_F(UpdateRuns, ARowTakenIntoAChangeWhileTheStepWaitsForItIsRefused)
{
    const ConnectionParams urzednik =
        testsupport::createOperator(kBaza, "aktual_zmiany5", "Haslo-Z5", {"m_przeglad", "m_zmiana"});
    const auto u = sqltest::connect(urzednik);
    const int kop = osobyZapisane();
    const int podmiot = intOf(db, QString("select min(kod_podmM) from IMP_PODMIOT "
                                          "where kop = %1 and jest = 1 and zapisac = 1").arg(kop));
    const QString stan = QString("select concat_ws(':', i.krok, (select count(*) from M_DZIALKA where kz2 = i.kod), "
                                 "(select count(*) from M_PODMIOT where %1 in (kz, kz2)), "
                                 "(select count(*) from S_DZIALKA where kz = i.kod)) from IMPORT i where i.kod = %1").arg(kop);
    const QString przed = rows(stan);
    struct Przypadek {
        const char *co;
        QString zapis; // :zmiana stands for the clerk's change
    } const przypadki[] = {
        {"a changed parcel", "update M_DZIALKA set karta_inw = 'KW-9', kz2 = :zmiana where kod = 1"},
        {"a changed holder", QString("update M_PODMIOT set teczka = 'GN.9', kz2 = :zmiana where kod = %1").arg(podmiot)},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.co);
        const int zmiana = intOf(*u, "insert into M_ZMIANA (stan) values (1) returning kod");
        const QString zapis = QString(p.zapis).replace(":zmiana", QString::number(zmiana));
        testsupport::DrugiUrzednik drugi(urzednik, [zapis](Connection &c) { exec(c, zapis); }, admin_);
        drugi.czekajNaZapis();
        const QString blad = errorOf(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
        drugi.zakoncz();
        ASSERT_TRUE(drugi.blad().empty()) << drugi.blad();
        EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") &&
                    blad.contains(QString(" — zmiana %1 operatora aktual_zmiany5").arg(zmiana)))
            << blad.toStdString();
        EXPECT_EQ(rows(stan), przed);
        exec(*u, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
    }
    exec(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', pow, karta_inw, kz2) from M_DZIALKA where kod = 1"),
              QString("0.5500:KW-9:%1").arg(kop));
}

// Another clerk gives holder 1002 a value of its own and holds the
// transaction open while the run's fee update runs: the update waits for
// that save and stores the fee of the new share from the row as saved, not
// from the value it saw before.
TEST_F(UpdateRuns, TheFeeUpdateComputesFromARowAnotherClerkSavedMeanwhile)
{
    const int kop = osobyZapisane();
    testsupport::DrugiUrzednik drugi(admin_, [](Connection &c) {
        exec(c, "update M_PODMIOT set wartosc = 999999 where kod = 2");
    });
    drugi.czekajNaZapis();
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty(%1, false)").arg(kop)), 1);
    drugi.zakoncz();
    ASSERT_TRUE(drugi.blad().empty()) << drugi.blad();
    EXPECT_EQ(rows("select concat_ws(':', wartosc, oplata = M_wylicz_oplate(kod, 2, 3), oplata <> 666.6667) "
                   "from M_PODMIOT where kod = 2"),
              "999999.00:t:t");
}

// A clerk's save of a row an update run's step holds, through the program's
// connection, while the step's transaction stays open. Behind the parcel
// step (also run in a subtransaction) the save is refused at once, told that
// the run writes the parcel, and nothing of the save stays: the step lets go
// after 2 s, well within the save's limit, and a save kept waiting would go
// through then. Behind the run's abandonment (it puts back the instalments
// the fee step wrote) or a plain holder, held open, it waits as for any and
// is told after its limit who holds the row; so behind a clerk who locks,
// as a step locks the run's row, one of a temporary table of his own that
// takes the name of the run's table.
TEST_F(UpdateRuns, AClerksSaveBehindARunsStepIsRefusedAtOnce)
{
    const ConnectionParams clerk =
        testsupport::createOperator(kBaza, "aktual_czeka", "Haslo-C1", {"m_przeglad", "m_zmiana"});
    const auto urzednik = sqltest::connect(clerk);
    clerkmodel::Session administrator(admin_);
    const int kop = osobyZapisane();
    // Another clerk, who makes a table of the run's name of his own, with
    // the run's row in it, and locks that row as a step locks the run's.
    clerkmodel::Session cien(testsupport::createOperator(kBaza, "aktual_cien", "Haslo-C2", {"m_przeglad", "m_zmiana"}),
                             QString("create temp table import (kod integer, stan smallint, krok integer); "
                                     "insert into import values (%1, 1, 2)")
                                 .arg(kop)
                                 .toStdString());
    // A step is known by its lock of the run's row: no operator can take one.
    for (const char *blokada : {"for key share", "for share", "for update"})
        EXPECT_FALSE(errorOf(*urzednik, QString("select 1 from IMPORT where kod = %1 %2").arg(kop).arg(blokada)).isEmpty())
            << blokada;
    exec(db, QString("select M_aktualizuj_oplaty(%1, false); "
                     "select M_aktualizuj_oplaty_ratalne(%1, 2025, true)").arg(kop));
    const int rata = intOf(db, QString("select min(w.kod) from IMP_WERSJA w where w.kop = %1 and w.tabela = 'm_raty'")
                                   .arg(kop));
    ASSERT_GT(rata, 0);
    const QString dzialka = "działka 1/1 (obręb 0001, jednostka Zielonka)";
    const QString krok = QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop);
    const QString zapisDzialki = "update M_DZIALKA set karta_inw = 'B' where kod = 1";

    struct Przypadek {
        const char *nazwa;
        clerkmodel::Session &trzymajacy;
        QString trzyma; // in the holder's transaction, left open
        QString zapis;  // the clerk's statement that meets it
        QString co;     // the row as the clerk is told of it
        bool odRazu;
    } const przypadki[] = {
        {"the parcel step", administrator, krok, zapisDzialki, dzialka, true},
        {"the parcel step in a subtransaction", administrator, "savepoint s; " + krok, zapisDzialki, dzialka, true},
        {"the run's abandonment", administrator, QString("select IMP_PORZUC(%1)").arg(kop),
         QString("update M_RATY set kwota_brutto = 400 where kod = %1").arg(rata),
         valueOf(db, QString("select opis_wiersza('m_raty', to_jsonb(r)) from M_RATY r where kod = %1").arg(rata))
             .toString(),
         false},
        {"a parcel locked by hand", administrator, "select 1 from M_DZIALKA where kod = 1 for update", zapisDzialki,
         dzialka, false},
        {"a parcel locked by a clerk holding his own IMPORT's row", cien,
         "select 1 from import for update; select 1 from M_DZIALKA where kod = 1 for update", zapisDzialki, dzialka,
         false},
    };
    const QString bezZmian = "select concat_ws(':', (select count(*) from M_DZIALKA where karta_inw = 'B'), "
                             "(select count(*) from M_RATY where kwota_brutto = 400))";
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        clerkmodel::Session &trzymajacy = p.trzymajacy;
        const QString kto = QString::fromStdString(trzymajacy.login());
        exec(db, "update M_DZIALKA set karta_inw = null where karta_inw = 'B'");
        const clerkmodel::Result r = trzymajacy.run(("begin; " + p.trzyma).toStdString());
        ASSERT_TRUE(r.ok) << r.message;
        if (p.odRazu)
            trzymajacy.send("select pg_sleep(2); rollback");
        QString blad;
        try {
            TransactionGuard zapis(urzednik.get());
            exec(*urzednik, "update M_DZIALKA set karta_inw = 'B' where kod = 2");
            exec(*urzednik, p.zapis);
            zapis.commit();
        } catch (const DbError &e) {
            blad = e.message();
        }
        const QString sesja = QString("sesja %1)").arg(trzymajacy.pid());
        if (p.odRazu)
            EXPECT_TRUE(blad.startsWith(QString("Zapisu nie wykonano: %1: ten wiersz zapisuje teraz aktualizacja nr "
                                                "%2 z ewidencji gruntów — operator %3 (")
                                            .arg(p.co)
                                            .arg(kop)
                                            .arg(kto)) &&
                        blad.contains(sesja) && blad.endsWith("po zakończeniu lub porzuceniu aktualizacji."))
                << blad.toStdString();
        else
            EXPECT_TRUE(blad.startsWith("Zapis czekał ponad 5 s na dane, które trzyma inna sesja: " + p.co +
                                        ": operator " + kto + " (") &&
                        blad.contains(sesja))
                << blad.toStdString();
        EXPECT_TRUE(p.odRazu ? trzymajacy.take().ok : trzymajacy.run("rollback").ok);
        EXPECT_EQ(valueOf(db, bezZmian).toString(), "0:0");
    }
    EXPECT_EQ(intOf(db, QString("select krok from IMPORT where kod = %1").arg(kop)), 2);
}

// The parcel and person steps beside clerks' saves of the same rows, each
// clerk on his own connection in an order of his own. Clerks first: clerk A
// holds a row the step writes, the step is started and waits, A then saves
// a row of a lower key (the step, taking its rows in key order, would hold
// it while waiting: a circle the server breaks by killing a save), and
// clerk B keeps his transaction open on a third row until A has committed:
// the step ends only after both. Step first: it holds its rows in an open
// transaction, both clerks' saves wait for it and complete after its commit.
namespace {

class StepsBesideClerks : public UpdateRuns, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(StepsBesideClerks, NeverWaitForEachOtherInACircle)
{
    const bool urzednicyPierwsi = GetParam();
    // Nowak's papers changed too: the person step writes two persons.
    testsupport::execAsAdmin(kBaza, "update gmina.osf set dokument = 'AB123' where kod = 12");
    const auto urzednik = [&](const char *login) {
        return testsupport::createOperator(kBaza, login, "Haslo-K1", {"m_przeglad", "m_zmiana"});
    };
    clerkmodel::Session a(urzednik("krok_urzednik_a"), "set lock_timeout = '20s'");
    clerkmodel::Session b(urzednik("krok_urzednik_b"), "set lock_timeout = '20s'");
    clerkmodel::Session krok(admin_, "set lock_timeout = '20s'");
    const auto czeka = [&](const clerkmodel::Session &s) {
        for (int i = 0; i < 200; ++i) {
            if (intOf(db, QString("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'")
                              .arg(s.pid())) == 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    const auto ok = [](const clerkmodel::Result &r) { return r.ok ? std::string() : r.sqlstate + " " + r.message; };

    struct Przypadek {
        const char *krok;
        int krokPo;
        const char *a1, *a2, *b; // A's first and second save (a lower key), B's
    } const przypadki[] = {
        {"AKTUALIZACJA_OSOB", 2, "update M_OSF set obywatel = 'PL' where kod = 12", "select M_kod_adresu(1, '1')",
         "update M_OSF set obywatel = 'PL' where kod = 11"},
        // The fee step with instalments writes holder 1 and its instalments.
        {"M_aktualizuj_oplaty_ratalne(%1, 2025, true)", 2,
         "update M_RATY set kwota_brutto = 1231 where kod = (select max(kod) from M_RATY)",
         "update M_PODMIOT set teczka = 'A' where kod = 1",
         "update M_RATY set kwota_brutto = 1232 where kod = (select min(kod) from M_RATY)"},
        {"AKTUALIZACJA_DZIALKI", 3, "update M_DZIALKA set karta_inw = 'A' where kod = 3",
         "update M_DZIALKA set karta_inw = 'A' where kod = 1", "update M_PODMIOT set teczka = 'B' where kod = 2"},
    };
    {
        const int kop = otworz();
        exec(db, QString("select IMP_START(%1)").arg(kop));
        zaznaczWszystko(kop);
        for (const Przypadek &p : przypadki) {
            SCOPED_TRACE(std::string(p.krok) + (urzednicyPierwsi ? ", clerks first" : ", step first"));
            const QString wywolanie = QString(p.krok).contains("%1") ? QString(p.krok).arg(kop)
                                                                        : QString("%1(%2)").arg(p.krok).arg(kop);
            const std::string krokSql = ("select " + wywolanie).toStdString();
            if (urzednicyPierwsi) {
                ASSERT_EQ(ok(a.run(std::string("begin; ") + p.a1)), "");
                ASSERT_EQ(ok(b.run(std::string("begin; ") + p.b)), "");
                krok.send(krokSql);
                ASSERT_TRUE(czeka(krok));
                EXPECT_EQ(ok(a.run(p.a2)), "");
                EXPECT_EQ(ok(a.run("commit")), "");
                EXPECT_TRUE(czeka(krok)) << "the step must wait for B";
                EXPECT_EQ(ok(b.run("commit")), "");
                EXPECT_EQ(ok(krok.take()), "");
            } else {
                ASSERT_EQ(ok(krok.run("begin; " + krokSql)), "");
                a.send(std::string("begin; ") + p.a1 + "; " + p.a2 + "; commit");
                b.send(std::string("begin; ") + p.b + "; commit");
                ASSERT_TRUE(czeka(a));
                ASSERT_TRUE(czeka(b));
                EXPECT_EQ(ok(krok.run("commit")), "");
                // The step wrote the rows first: what the clerks may still
                // write of them is theirs to be told, in Polish.
                for (clerkmodel::Session *s : {&a, &b}) {
                    const clerkmodel::Result r = s->take();
                    EXPECT_TRUE(r.ok || (r.sqlstate == "42501" && r.message.rfind("Wiersze należą do otwartej zmiany", 0) == 0))
                        << ok(r);
                    if (s->inTransaction())
                        s->run("rollback");
                }
            }
            EXPECT_EQ(intOf(db, QString("select krok from IMPORT where kod = %1").arg(kop)), p.krokPo);
        }
    }
    if (urzednicyPierwsi) {
        EXPECT_EQ(valueOf(db, "select karta_inw from M_DZIALKA where kod = 3").toString(), "A");
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrders, StepsBesideClerks, ::testing::Bool());
