// A register change's life under the server's rules, tried as clerks would
// with psql and their own logins: its state moves only along the program's
// paths, its key is the server's, it is held only by its own clerk's live
// program, ending and abandoning wait for its saves still in progress,
// abandoning puts back exactly what it wrote, and no write lands in a change
// that is not open.
#include "tests/sql/ChangeRules.h"
#include "tests/support/DrugiUrzednik.h"

#include <QThread>

namespace {

QString ChangeRules::databaseName() { return "t_sql_change_lifecycle"; }

// A write of a change still in progress on another connection holds the
// change: abandoning it waits for that write and undoes it as well.
TEST_F(ChangeRules, AbandoningWaitsForAWriteInTheChangeStillInProgress)
{
    testsupport::DrugiUrzednik drugiProgram(kto("zr_urzednik_a"), [&](Connection &c) {
        exec(c, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'w toku', %2)").arg(dzialka).arg(zmianaA));
    });
    drugiProgram.czekajNaZapis();
    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), 0);
    drugiProgram.zakoncz();
    EXPECT_EQ(drugiProgram.blad(), "");
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_UWAGI where kz1 = %1").arg(zmianaA)), 0);
    EXPECT_EQ(intOf(owner, QString("select stan from M_ZMIANA where kod = %1").arg(zmianaA)), 11);
}

// Ending a change waits for its saves still in progress, as abandoning does:
// a program's update of a row already in the change, or its delete of a row
// of no change, commits before the end, and nothing of the change is left
// kept for an abandonment that can no longer come.
TEST_F(ChangeRules, EndingAChangeWaitsForItsSavesInFlight)
{
    for (const char *zapis : {"update M_DZIALKA set numer = numer || 'x' where kod = %1", "delete from M_UWAGI where kod = %1"}) {
        SCOPED_TRACE(zapis);
        const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'konczona') returning kod");
        const bool usuwa = QString(zapis).startsWith("delete");
        const int wiersz = usuwa ? intOf(owner, "select max(kod) from M_UWAGI m where kz is null and not exists (select 1 "
                                                "from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz1, m.kz2))")
                                 : intOf(owner, QString("select min(kod) from M_DZIALKA m where kz is null and kod <> %1 "
                                                        "and kz2 is distinct from %2 and not exists (select 1 from M_ZMIANA z "
                                                        "where z.stan in (0, 1) and z.kod in (m.kz1, m.kz2))")
                                                    .arg(dzialkaA).arg(zmianaA));
        // The parcel already in the change; the remark no change's, kept whole by the delete.
        if (!usuwa)
            exec(*a, QString("update M_DZIALKA set kz2 = %1 where kod = %2").arg(kz).arg(wiersz));
        const QString przed = valueOf(owner, QString("select count(*) || numer from M_DZIALKA where kod = %1 group by numer")
                                                 .arg(wiersz)).toString();
        // The program takes the change before the save's transaction (taking
        // it locks the change's row till then): only the save is in flight.
        testsupport::DrugiUrzednik program(kto("zr_urzednik_a"), [&](Connection &c) {
            c.commitTrans();
            exec(c, QString("select M_trzymaj_zmiane(%1)").arg(kz));
            c.beginTrans();
            exec(c, QString(zapis).arg(wiersz));
        });
        program.czekajNaZapis();
        exec(*a, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));
        // Seen at once: the save committed before the end.
        if (usuwa)
            EXPECT_EQ(intOf(owner, QString("select count(*) from M_UWAGI where kod = %1").arg(wiersz)), 0);
        else
            EXPECT_EQ(valueOf(owner, QString("select count(*) || numer from M_DZIALKA where kod = %1 group by numer")
                                         .arg(wiersz)).toString(),
                      przed + "x");
        program.zakoncz();
        EXPECT_EQ(program.blad(), "");
        EXPECT_EQ(intOf(owner, QString("select count(*) from zmiana_stemple where zmiana = %1").arg(kz)), 0);
    }
}

// Open (0, 1) -> ended (2) by its clerk; -> abandoned (11) only by its
// abandonment, which undoes it; nothing leaves ended or abandoned.
TEST_F(ChangeRules, AChangesStateMovesOnlyAlongTheProgramsPaths)
{
    const int nowa = intOf(*a, "insert into M_ZMIANA (stan, opis) values (0, 'nowa') returning kod");
    const int porzucona = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'porzucona') returning kod");
    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(porzucona)), 0);
    const QString reka = "Zmianę %1 porzuca się tylko przez jej porzucenie (M_porzuc_zmiane), które cofa to, co w "
                         "niej zapisano.";
    struct Case {
        const char *kto;
        int zmiana;
        int stan;
        QString blad;
    };
    const Case cases[] = {
        {"A", zmianaA, 11, reka.arg(zmianaA)},
        {"A", zakonczonaA, 1, QString("Zmiana %1 jest już zakończona: jej stanu nie można zmienić.").arg(zakonczonaA)},
        {"O", zakonczonaA, 1, QString("Zmiana %1 jest już zakończona: jej stanu nie można zmienić.").arg(zakonczonaA)},
        {"A", porzucona, 2, QString("Zmiana %1 jest już porzucona: jej stanu nie można zmienić.").arg(porzucona)},
        {"A", porzucona, 1, QString("Zmiana %1 jest już porzucona: jej stanu nie można zmienić.").arg(porzucona)},
        {"A", zmianaA, 0, QString("Zmiana %1 nie może przejść do stanu 0.").arg(zmianaA)},
        {"A", nowa, 11, reka.arg(nowa)},
        {"A", nowa, 1, ""},
        {"A", zmianaA, 2, ""},
        {"B", zmianaA, 2,
         QString("Zmiana %1 należy do operatora zr_urzednik_a: zmienić, zakończyć, porzucić lub usunąć ją może tylko "
                 "on.").arg(zmianaA)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tried(as(c.kto), QString("update M_ZMIANA set stan = %1 where kod = %2").arg(c.stan).arg(c.zmiana)),
                  c.blad)
            << c.kto << ": " << c.zmiana << " -> " << c.stan;
    EXPECT_EQ(tried(*a, "insert into M_ZMIANA (stan, opis) values (2, 'od razu zakończona')"),
              "Nowa zmiana musi być otwarta (stan 0 lub 1), nie 2.");
}

// Only its clerk's program holds a change: another operator can neither take
// it nor, with advisory locks of his own, hide it from the clerk's list of
// changes left open or keep the clerk's next change from being held.
TEST_F(ChangeRules, OnlyTheClerksOwnProgramHoldsHisChange)
{
    const QString pozostawione = "select coalesce(string_agg(kod::text, ',' order by kod), '') "
                                 "from M_zmiany_pozostawione()";
    const QString obca = QString("Zmiana %1 należy do operatora zr_urzednik_a: otwartą w programie może ją mieć "
                                 "tylko on.").arg(zmianaA);
    EXPECT_EQ(errorOf(*b, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA)), obca);
    EXPECT_EQ(errorOf(*n, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA)), obca);

    // The old key of A's change and the next changes' keys, taken by others,
    // one in a transaction kept open across A's statements.
    const int nastepna = intOf(owner, "select last_value + 1 from m_zmiana_kod_seq");
    exec(*n, QString("select pg_advisory_lock(hashtext('M_ZMIANA'), %1)").arg(zmianaA));
    exec(*n, QString("select pg_advisory_lock(hashtext('M_ZMIANA'), %1)").arg(nastepna + 1));
    b->beginTrans();
    exec(*b, QString("select pg_advisory_xact_lock(hashtext('M_ZMIANA'), %1)").arg(nastepna));
    EXPECT_EQ(valueOf(*a, pozostawione).toString(), QString::number(zmianaA)) << "hidden by another's lock";
    // A's next change is held at once: a wait would end in an error here.
    exec(*a, "set lock_timeout = '5s'");
    const int kolejna = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'kolejna') returning kod");
    EXPECT_EQ(kolejna, nastepna);
    EXPECT_EQ(errorOf(*a, QString("select M_trzymaj_zmiane(%1)").arg(kolejna)), "");
    EXPECT_EQ(valueOf(*a, pozostawione).toString(), QString::number(zmianaA));
    b->rollbackTrans();

    // A's other program holds his change: it is not his left-open change
    // there, and it is abandoned only in the program that holds it.
    auto drugi = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana"});
    // One open change a program: the second is refused until it lets go of
    // the first (instalments and leases would be filed under the wrong one).
    EXPECT_EQ(errorOf(*a, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA)).toStdString(),
              QString("Ten program ma już otwartą zmianę %1: zakończ ją albo porzuć, zanim otworzysz zmianę %2.")
                  .arg(kolejna).arg(zmianaA).toStdString());
    EXPECT_EQ(valueOf(owner, QString("select zmiana_trzymajacy(%1) = %2").arg(kolejna).arg(intOf(*a, "select pg_backend_pid()")))
                  .toBool(), true);
    exec(*a, QString("select M_trzymaj_zmiane(%1, false)").arg(kolejna));
    exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA));
    EXPECT_EQ(valueOf(*drugi, pozostawione).toString(), QString::number(kolejna));
    const QString trzymana = QString("Zmiana %1 jest otwarta w innym programie operatora zr_urzednik_a: porzucić ją "
                                     "można tylko tam albo po zamknięciu tamtego programu.").arg(zmianaA);
    EXPECT_EQ(errorOf(*drugi, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), trzymana);
    EXPECT_EQ(errorOf(owner, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), trzymana);
    EXPECT_EQ(errorOf(*drugi, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA)),
              QString("Zmiana %1 jest otwarta w innym programie operatora zr_urzednik_a.").arg(zmianaA));

    // Gone without a word: the change is left open, for the clerk to end or abandon.
    const int pid = intOf(*a, "select pg_backend_pid()");
    a->close();
    for (int i = 0; i < 500 && intOf(owner, QString("select count(*) from pg_stat_activity where pid = %1").arg(pid)) > 0;
         ++i)
        QThread::msleep(10);
    EXPECT_EQ(valueOf(*drugi, pozostawione).toString(), QString("%1,%2").arg(zmianaA).arg(kolejna));
    exec(*drugi, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA));
    EXPECT_EQ(intOf(*drugi, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), 0);
    a->open();
}

// Abandoning puts back every row the change wrote as it found it, tables
// without history included, keeps every other version and every other
// clerk's work, and leaves nothing stamped with the change.
TEST_F(ChangeRules, AbandoningPutsBackExactlyWhatTheChangeWrote)
{
    const int zmiana = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A2') returning kod");
    const int podmiot = intOf(owner, "select min(kod) from M_PODMIOT m where kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))");
    const int rgr = intOf(owner, "select min(kod) from M_DZ_RGR m where kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))");
    const int uwaga = intOf(owner, "select min(kod) from M_UWAGI m where kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))");
    const int malzenstwo = intOf(owner, "select kgr from M_GRUPA m where kz is null group by kgr having count(*) = 2 "
                                        "and bool_and(exists (select 1 from M_OSF f where f.kod = m.osoba)) "
                                        "and bool_and(not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))) "
                                        "order by kgr limit 1");
    const QString wiersze = QString(
        "select string_agg(w, '|' order by w) from ("
        "select to_jsonb(m)::text as w from M_DZIALKA m where kod in (%1, %2) union all "
        "select to_jsonb(m)::text from M_PODMIOT m where kod = %3 union all "
        "select to_jsonb(m)::text from M_DZ_RGR m where kod = %4 union all "
        "select to_jsonb(m)::text from M_UWAGI m where kod = %5 union all "
        "select to_jsonb(m)::text from M_GRUPA m where kgr = %6 union all "
        "select (select count(*) from S_DZIALKA where kz is distinct from %7)::text || '/' || (select count(*) from S_PODMIOT) || '/' || "
        "(select count(*) from S_DZ_RGR) || '/' || (select count(*) from M_UWAGI)) x")
                                .arg(dzialka).arg(dzialkaA).arg(podmiot).arg(rgr).arg(uwaga).arg(malzenstwo).arg(zmianaB);
    const QString przed = valueOf(owner, wiersze).toString();
    const QString osoby = QString("select string_agg(osoba::text, ',' order by kod) from M_GRUPA where kgr = %1")
                              .arg(malzenstwo);
    const QString z = QString::number(zmiana);

    exec(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2").arg(z).arg(dzialka));
    exec(*a, QString("update M_DZIALKA set numer = numer || 'x', kz2 = %1 where kod = %2").arg(z).arg(dzialka));
    exec(*a, QString("update M_PODMIOT set kz = %1, kz2 = %1 where kod = %2").arg(z).arg(podmiot));
    exec(*a, QString("update M_DZ_RGR set pow = pow + 1, kz2 = %1 where kod = %2").arg(z).arg(rgr));
    exec(*a, QString("update M_DZ_RGR set kz = %1 where kod = %2").arg(z).arg(rgr));
    exec(*a, QString("update M_DZ_RGR set kz = null, kz2 = %1 where kod = %2").arg(z).arg(rgr));
    exec(*a, QString("update M_UWAGI set tresc = 'zmieniona', kz2 = %1 where kod = %2").arg(z).arg(uwaga));
    exec(*a, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'nowa', %2)").arg(dzialka).arg(z));
    exec(*a, QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select ko, 999, '999', 1, %1 from M_DZIALKA "
                     "where kod = %2").arg(z).arg(dzialka));
    const int nowaOsoba = intOf(owner, QString("select min(kod) from M_OSF f where not exists (select 1 from M_GRUPA g "
                                               "where g.osoba = f.kod) and f.kod not in (select osoba from M_GRUPA "
                                               "where kgr = %1)").arg(malzenstwo));
    exec(*a, QString("select M_zapisz_malzenstwo(%1, (select min(osoba) from M_GRUPA where kgr = %1), %2, "
                     "(select min(kod) from M_GRUPA where kgr = %1), (select max(kod) from M_GRUPA where kgr = %1), %3)")
                 .arg(malzenstwo).arg(nowaOsoba).arg(z));
    EXPECT_TRUE(valueOf(owner, osoby).toString().contains(QString::number(nowaOsoba)));
    // B's own work in his change beside A's, kept.
    exec(*b, QString("update M_DZIALKA set numer = numer, pow = pow + 2, kz2 = %1 where kod = %2")
                 .arg(zmianaB).arg(intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1")
                                                    .arg(dzialkaA))));
    const QString bPrzed = valueOf(owner, QString("select string_agg(to_jsonb(m)::text, '|') from M_DZIALKA m "
                                                  "where kz2 = %1").arg(zmianaB)).toString();

    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(zmiana)), 0);
    EXPECT_EQ(valueOf(owner, wiersze).toString().toStdString(), przed.toStdString());
    EXPECT_EQ(stemplowane(zmiana), 0);
    EXPECT_EQ(valueOf(owner, QString("select string_agg(to_jsonb(m)::text, '|') from M_DZIALKA m where kz2 = %1")
                                 .arg(zmianaB)).toString(), bPrzed);
    EXPECT_EQ(intOf(owner, QString("select count(*) from zmiana_stemple where zmiana = %1").arg(zmiana)) +
                  intOf(owner, QString("select count(*) from zmiana_tabele where zmiana = %1").arg(zmiana)),
              0);
}

// B's save, still in progress, holds a row A's change then tries to take:
// A waits, and once B commits the row is B's change's; A is refused and
// abandoning A's change keeps B's work whole.
TEST_F(ChangeRules, ASaveInProgressIsKeptWhateverTheOtherChangeDoes)
{
    const int wiersz = intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1").arg(dzialkaA));
    testsupport::DrugiUrzednik drugi(kto("zr_urzednik_b"), [&](Connection &c) {
        exec(c, QString("update M_DZIALKA set pow = pow + 5, kz2 = %1 where kod = %2").arg(zmianaB).arg(wiersz));
    }, admin());
    drugi.czekajNaZapis();
    const QString blad = errorOf(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2")
                                         .arg(zmianaA).arg(wiersz));
    drugi.zakoncz();
    EXPECT_EQ(drugi.blad(), "");
    EXPECT_TRUE(blad.contains(QString("zmiana %1 operatora zr_urzednik_b").arg(zmianaB))) << blad.toStdString();
    const QString pow = QString("select pow::text || '/' || kz2 from M_DZIALKA where kod = %1").arg(wiersz);
    const QString poZapisie = valueOf(owner, pow).toString();
    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), 0);
    EXPECT_EQ(valueOf(owner, pow).toString(), poZapisie);
    EXPECT_EQ(stemplowane(zmianaA), 0);
}

// A change's key is the server's: never supplied, never changed, and a
// started change is never deleted, in Polish for any operator.
TEST_F(ChangeRules, AChangesKeyIsTheServersForGood)
{
    const int nastepna = intOf(owner, "select last_value + 1 from m_zmiana_kod_seq");
    const Case2 cases[] = {
        {QString("insert into M_ZMIANA (kod, stan) values (%1, 1)").arg(nastepna),
         QString("Numer zmiany nadaje serwer: nowej zmiany nie zapisuje się z własnym numerem (%1).").arg(nastepna)},
        {QString("update M_ZMIANA set kod = 5000 where kod = %1").arg(zmianaA),
         QString("Numer zmiany %1 nie może się zmienić.").arg(zmianaA)},
        {QString("delete from M_ZMIANA where kod = %1").arg(zakonczonaA),
         QString("Zmiana %1 została rozpoczęta: nie można jej usunąć. Otwartą można zakończyć albo porzucić.")
             .arg(zakonczonaA)},
    };
    for (const Case2 &c : cases)
        EXPECT_EQ(tried(*a, c.sql), c.blad) << c.sql.toStdString();
    // B's Start takes the next key whatever A tried.
    EXPECT_EQ(intOf(*b, "insert into M_ZMIANA (stan, opis) values (1, 'start') returning kod"), nastepna);
}

// No write lands in a change that is not open. A program session holding
// its change, ended meanwhile from the clerk's psql, saves a row that
// carries the change already: refused as the ended change's, and the
// session lets go of it, so that the same save then goes in outside any
// change. A change that wrote anything is never deleted, new or not.
TEST_F(ChangeRules, NoWriteLandsInAChangeThatIsNotOpen)
{
    auto program = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana"});
    exec(*program, QString("select M_trzymaj_zmiane(%1)").arg(zmianaA));
    program->beginTrans();
    exec(*a, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmianaA));
    const QString zapis = QString("update M_DZIALKA set numer = numer || 'z' where kod = %1").arg(dzialkaA);
    const QString zakonczona = QString("Zmiana %1 jest już zakończona: nie można w niej zapisywać.").arg(zmianaA);
    EXPECT_EQ(errorOf(*program, zapis), zakonczona);
    program->rollbackTrans();
    EXPECT_EQ(valueOf(owner, QString("select zmiana_trzymajacy(%1)").arg(zmianaA)).isNull(), true);
    EXPECT_EQ(errorOf(*program, zapis), "");
    EXPECT_EQ(errorOf(*b, zapis), "") << "outside any change";
    // The version superseded in the change is its only one: the later saves superseded theirs outside it.
    EXPECT_EQ(intOf(owner, QString("select count(*) from S_DZIALKA where kod = %1 and kz = %2").arg(dzialkaA).arg(zmianaA)),
              1);
    EXPECT_EQ(intOf(owner, QString("select count(*) from S_DZIALKA where kod = %1 and kz = 1").arg(dzialkaA)), 2);

    const int pisala = intOf(*a, "insert into M_ZMIANA (stan, opis) values (0, 'pisała') returning kod");
    exec(*a, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'nowa', %2)").arg(dzialka).arg(pisala));
    const int pusta = intOf(*a, "insert into M_ZMIANA (stan, opis) values (0, 'pusta') returning kod");
    const Case2 cases[] = {
        {QString("delete from M_ZMIANA where kod = %1").arg(pisala),
         QString("W zmianie %1 zapisano już wiersze rejestru: nie można jej usunąć. Można ją zakończyć albo porzucić "
                 "(porzucenie cofa to, co w niej zapisano).").arg(pisala)},
        {QString("delete from M_ZMIANA where kod = %1").arg(pusta), ""},
    };
    for (const Case2 &c : cases)
        EXPECT_EQ(tried(*a, c.sql), c.blad) << c.sql.toStdString();
}

} // namespace
