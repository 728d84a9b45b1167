// The server's rules of register changes, tried as clerks would with psql and
// their own logins: a row is stamped only with the writer's own open change,
// a change's state moves only along the program's paths, and a change is held
// only by its own clerk's live program, whatever other operators do.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/DrugiUrzednik.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using platform::db::Connection;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

struct Case2 {
    QString sql;
    QString blad;
};

// The server's message of a refused statement, in a transaction rolled
// back afterwards; empty when it ran.
QString tried(Connection &c, const QString &sql)
{
    c.beginTrans();
    const QString blad = errorOf(c, sql);
    c.rollbackTrans();
    return blad;
}

class ChangeRules : public sqltest::SqlSuite<ChangeRules> {
public:
    static QString databaseName() { return "t_sql_change_rules"; }
    static bool endsOpenChanges() { return true; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        a = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana"});
        b = polacz("zr_urzednik_b", {"m_przeglad", "m_zmiana"});
        n = polacz("zr_bez_prawa", {});
        zmianaA = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod");
        zmianaB = intOf(*b, "insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod");
        zakonczonaA = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A, koniec') returning kod");
        exec(*a, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zakonczonaA));
        dzialka = intOf(owner, "select min(kod) from M_DZIALKA where kz is null");
        dzialkaA = intOf(owner, QString("select min(kod) from M_DZIALKA where kz is null and kod > %1").arg(dzialka));
        exec(*a, QString("update M_DZIALKA set numer = numer || 'a', kz2 = %1 where kod = %2").arg(zmianaA).arg(dzialkaA));
    }

    std::unique_ptr<Connection> polacz(const char *login, const QStringList &prawa)
    {
        return sqltest::connect(kto(login, prawa));
    }
    static platform::db::ConnectionParams kto(const char *login,
                                              const QStringList &prawa = {"m_przeglad", "m_zmiana"})
    {
        return clerkParams(login, prawa);
    }
    // The refusal of a write on parcel kod, which A's open change holds.
    QString nalezy(int kod)
    {
        return QString("Wiersze należą do otwartej zmiany: działka %1 — zmiana %2 operatora zr_urzednik_a. Do jej "
                       "końca zmienia je, zamyka lub usuwa tylko jej operator w tej zmianie; zapisz to po "
                       "zakończeniu lub porzuceniu tamtej zmiany.")
            .arg(valueOf(owner, QString("select opis_dzialki(%1)")
                                    .arg(kod))
                     .toString())
            .arg(zmianaA);
    }
    // Rows and history versions stamped with change kz, in every register table.
    int stemplowane(int kz)
    {
        return intOf(owner, QString("select sum((xpath('/row/n/text()', query_to_xml(format("
                                    "'select count(*) as n from %I where kz = %1 or kz1 = %1 or kz2 = %1', c.relname), "
                                    "false, true, '')))[1]::text::integer) from pg_class c "
                                    "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                                    "and (c.relname like 'm\\_%' or c.relname like 's\\_%') "
                                    "and (select count(*) from pg_attribute a where a.attrelid = c.oid "
                                    "and a.attname in ('kz', 'kz1', 'kz2') and not a.attisdropped) = 3")
                                .arg(kz));
    }
    QString cudza(int zmiana) const
    {
        return QString("Zmiana %1 należy do operatora zr_urzednik_a: zapisywać w niej może tylko on.").arg(zmiana);
    }
    Connection &as(const char *kto)
    {
        switch (kto[0]) {
        case 'A': return *a;
        case 'B': return *b;
        case 'N': return *n;
        default: return owner;
        }
    }

    std::unique_ptr<Connection> a, b, n;
    int zmianaA = 0, zmianaB = 0, zakonczonaA = 0, dzialka = 0, dzialkaA = 0;
};

// Each register table that carries a change takes only the writer's own open
// change; 0 and 1 (outside any change) are anybody's; the owner as before.
TEST_F(ChangeRules, ARowIsStampedOnlyWithTheWritersOwnOpenChange)
{
    const int run = intOf(owner, "select coalesce((select min(kod) from IMPORT where stan <> 2), "
                                 "IMP_OTWORZ('Aktualizacja'))");
    struct Case {
        const char *kto; // A, B: the clerks; O: the owner of the database
        QString sql;
        QString blad;
    };
    const QString wDzialce = QString("update M_DZIALKA set numer = numer || 'b', kz2 = %2 where kod = %1").arg(dzialka);
    const QString uwaga = QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'uwaga', %2)").arg(dzialka);
    const Case cases[] = {
        {"B", wDzialce.arg(zmianaA), cudza(zmianaA)},
        {"B", uwaga.arg(zmianaA), cudza(zmianaA)},
        {"B", QString("update M_DZIALKA set kz = %1 where kod = %2").arg(zmianaA).arg(dzialka), cudza(zmianaA)},
        {"B", QString("insert into M_SPRAWA (typ, rodzaj, kz1, kz2) values (1, 1, %1, %2)").arg(zmianaB).arg(zmianaA),
         cudza(zmianaA)},
        {"B", QString("insert into A_DZIERZAWA (kod_dzierzawy, rodzaj_operacji, kz) values (1, 'U', %1)").arg(zmianaA),
         cudza(zmianaA)},
        {"B", wDzialce.arg(zmianaB), ""},
        {"B", uwaga.arg(1), ""},
        {"A", wDzialce.arg(zmianaA), ""},
        {"A", uwaga.arg(zmianaA), ""},
        {"A", wDzialce.arg(zakonczonaA),
         QString("Zmiana %1 jest już zakończona: nie można w niej zapisywać.").arg(zakonczonaA)},
        {"A", uwaga.arg(run),
         QString("Zmiana %1 należy do aktualizacji z ewidencji gruntów: oznaczają nią wiersze tylko kroki tej "
                 "aktualizacji.").arg(run)},
        {"A", wDzialce.arg(987654), QString("Zmiana 987654 nie istnieje: nie można nią oznaczyć wiersza (%1).")
                                        .arg(valueOf(owner, QString("select opis_wiersza('m_dzialka', to_jsonb(d) || "
                                                                    "jsonb_build_object('numer', d.numer || 'b')) "
                                                                    "from M_DZIALKA d where kod = %1").arg(dzialka))
                                                 .toString())},
        // A row A's open change wrote: nobody else rewrites it, in a change of his own or not.
        {"B", QString("update M_DZIALKA set numer = numer || 'b' where kod = %1").arg(dzialkaA), nalezy(dzialkaA)},
        {"B", QString("update M_DZIALKA set numer = numer || 'b', kz2 = %1 where kod = %2").arg(zmianaB).arg(dzialkaA),
         nalezy(dzialkaA)},
        {"A", QString("update M_DZIALKA set numer = numer || 'c' where kod = %1").arg(dzialkaA), ""},
        {"O", wDzialce.arg(zmianaA), ""},
        {"O", uwaga.arg(run), ""},
    };
    // Named as the clerk knows them: no table's or column's name in a text.
    const QRegularExpression nazwyKolumn(QStringLiteral("\\b(kz[12]?|kod|kdok|obiekt_rodzaj|[ms]_[a-z_]+)\\b"));
    for (const Case &c : cases) {
        const QString blad = tried(as(c.kto), c.sql);
        EXPECT_EQ(blad.toStdString(), c.blad.toStdString()) << c.kto << ": " << c.sql.toStdString();
        EXPECT_FALSE(nazwyKolumn.match(blad).hasMatch()) << blad.toStdString();
    }

    // Nothing of B's refused writes is in the history of A's change.
    EXPECT_EQ(intOf(owner, QString("select count(*) from S_DZIALKA where kz = %1 and ktox = 'zr_urzednik_b'")
                               .arg(zmianaA)),
              0);
}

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

// A row carries one open change at a time, whatever one statement sets: a
// remark stamped with two open changes of one clerk is refused in Polish.
TEST_F(ChangeRules, ARowCarriesOneOpenChangeAtATime)
{
    const int druga = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A2') returning kod");
    const int uwaga = intOf(owner, "select min(kod) from M_UWAGI m where kz is null and not exists (select 1 from "
                                   "M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz1, m.kz2))");
    const QString naraz = tried(*a, QString("update M_UWAGI set tresc = 'w A', kz2 = %1, kz = %2 where kod = %3")
                                        .arg(zmianaA).arg(druga).arg(uwaga));
    EXPECT_TRUE(naraz.startsWith("Wiersz (uwaga działki ") &&
                naraz.endsWith(QString(") oznaczono naraz otwartymi zmianami %1 i %2: wiersz należy do jednej "
                                       "zmiany naraz. Zapisz go w jednej z nich.").arg(zmianaA).arg(druga)))
        << naraz.toStdString();
    // Closed in one change: one change.
    EXPECT_EQ(tried(*a, QString("update M_UWAGI set kz2 = %1, kz = %1 where kod = %2").arg(zmianaA).arg(uwaga))
                  .toStdString(),
              "");
}

// Tables with only some of the stamps (an address M_kod_adresu made, a row of
// the usage-group dictionary) are kept off for other clerks as the register
// tables are, while the change is open.
TEST_F(ChangeRules, TablesWithSomeStampsAreGuardedToo)
{
    auto aS = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana", "m_slowniki"});
    auto bS = polacz("zr_urzednik_b", {"m_przeglad", "m_zmiana", "m_slowniki"});
    const int adres = intOf(*a, QString("select M_kod_adresu((select min(kod) from M_ULICA), '979', '00-979', %1)")
                                    .arg(zmianaA));
    const int rgr = intOf(owner, "select min(kod) from M_SLOWNIK_RGR");
    exec(*aS, QString("update M_SLOWNIK_RGR set wartosc = coalesce(wartosc, 0) + 1, kz2 = %1 where kod = %2")
                  .arg(zmianaA).arg(rgr));
    const QString ad = QString::number(adres), r = QString::number(rgr), zb = QString::number(zmianaB);
    // Named by street and number, the group by its symbol: never by a key.
    const QString adresA = valueOf(owner, "select opis_wiersza('m_adres', to_jsonb(a)) from M_ADRES a where kod = " + ad)
                               .toString();
    const QString grupa =
        valueOf(owner, "select opis_wiersza('m_slownik_rgr', to_jsonb(g)) from M_SLOWNIK_RGR g where kod = " + r).toString();
    EXPECT_TRUE(adresA.startsWith("adres ") && adresA.contains("979") && !adresA.contains(" nr ")) << adresA.toStdString();
    EXPECT_TRUE(grupa.startsWith("grupa użytkowa w słowniku ") && !grupa.contains(" nr ")) << grupa.toStdString();
    struct Case {
        Connection *kto;
        QString sql;
        QString wiersz; // refused, naming this row; empty: runs
    };
    const Case cases[] = {
        {bS.get(), "update M_ADRES set nrd = '979b' where kod = " + ad, adresA},
        {bS.get(), "update M_ADRES set nrd = '979b', kz = " + zb + " where kod = " + ad, adresA},
        {bS.get(), "delete from M_ADRES where kod = " + ad, adresA},
        {bS.get(), "update M_SLOWNIK_RGR set opis = opis || 'b' where kod = " + r, grupa},
        {bS.get(), "update M_SLOWNIK_RGR set wartosc = 7, kz2 = " + zb + " where kod = " + r,
         grupa},
        {aS.get(), "update M_SLOWNIK_RGR set opis = opis || 'a', kz2 = " + QString::number(zmianaA) + " where kod = " + r, ""},
        {a.get(), "update M_ADRES set nrd = '979a' where kod = " + ad, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const QString blad = tried(*c.kto, c.sql);
        if (c.wiersz.isEmpty())
            EXPECT_EQ(blad.toStdString(), "");
        else
            EXPECT_EQ(blad.toStdString(), QString("Wiersze należą do otwartej zmiany: %1 — zmiana %2 operatora zr_urzednik_a. Do jej "
                                    "końca zmienia je, zamyka lub usuwa tylko jej operator w tej zmianie; zapisz to po "
                                    "zakończeniu lub porzuceniu tamtej zmiany.").arg(c.wiersz).arg(zmianaA).toStdString());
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

// Every row A's open change created, modified or closed is A's until the
// change ends: nobody else writes it in any way, A only stamping it with the
// change, and not the owner's functions acting for an operator either.
TEST_F(ChangeRules, TheRowsOfAnOpenChangeAreWrittenOnlyInIt)
{
    auto adm = polacz("zr_admin", {"m_przeglad", "m_adm"});
    const int podmiot = intOf(owner, "select min(kod) from M_PODMIOT m where kz is null and grupa is not null and "
                                     "not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))");
    const int grupa = intOf(owner, QString("select grupa from M_PODMIOT where kod = %1").arg(podmiot));
    const int rgr = intOf(owner, "select min(kod) from M_DZ_RGR m where kz is null and not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))");
    exec(*a, QString("update M_PODMIOT set oplata = coalesce(oplata, 0) + 1, kz2 = %1 where kod = %2").arg(zmianaA).arg(podmiot));
    exec(*a, QString("update M_DZ_RGR set pow = pow + 1, kz2 = %1 where kod = %2").arg(zmianaA).arg(rgr));
    const int uwaga = intOf(*a, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'A', %2) returning kod")
                                    .arg(dzialka).arg(zmianaA));
    struct Case {
        const char *kto; // A, B: the clerks; G: an administrator
        QString sql;
        bool odmowa;
        bool utworzenie = false; // refused as a change of the creating change, whoever's row it is
    };
    const QString p = QString::number(podmiot), z = QString::number(zmianaA), zb = QString::number(zmianaB);
    const QString d = QString::number(dzialkaA), u = QString::number(uwaga), r = QString::number(rgr);
    const QString oznaczenie =
        valueOf(owner, QString("select opis_dzialki(%1)").arg(dzialka))
            .toString();
    const Case cases[] = {
        {"B", "update M_DZIALKA set numer = '17B', kz2 = 1 where kod = " + d, true},
        {"B", "update M_DZIALKA set numer = '17B', kz2 = 0 where kod = " + d, true},
        {"B", "update M_DZIALKA set numer = '17B', kz2 = null where kod = " + d, true},
        // Another's row: refused as such before it is reached.
        {"B", "update M_UWAGI set kz1 = 1 where kod = " + u, true},
        {"B", "delete from M_DZ_RGR where kod = " + r, true},
        {"B", "update M_PODMIOT set kz = " + zb + ", kz2 = " + zb + " where kod = " + p, true},
        {"B", "update M_DZIALKA set kz = " + zb + ", kz2 = " + zb + " where kod = " + d, true},
        {"G", QString("select M_grupy_przelacz(array[%1], array[cast(1 - (select grupa_wybor from M_PODMIOT "
                      "where kod = %2) as smallint)])").arg(grupa).arg(podmiot), true},
        {"A", "update M_DZIALKA set kz2 = 1 where kod = " + d, true},
        {"A", "update M_UWAGI set kz1 = null where kod = " + u, true, true},
        {"A", "delete from M_DZ_RGR where kod = " + r, true},
        {"A", "update M_DZ_RGR set pow = pow + 1, kz = " + z + " where kod = " + r, false},
        {"A", "update M_UWAGI set tresc = 'A2', kz2 = " + z + " where kod = " + u, false},
        {"A", "delete from M_UWAGI where kod = " + u, false},
    };
    for (const Case &c : cases) {
        Connection &kto = c.kto[0] == 'G' ? *adm : as(c.kto);
        const QString blad = tried(kto, c.sql);
        if (c.utworzenie) {
            EXPECT_TRUE(blad.startsWith(QString("Wiersz (uwaga działki %1): zmiany, w której go utworzono, "
                                                "nie zmienia się później. Zmień go w zmianie, którą masz otwartą.")
                                            .arg(oznaczenie)))
                << c.kto << ": " << c.sql.toStdString() << " -> " << blad.toStdString();
        } else if (c.odmowa) {
            EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") && blad.contains(
                            QString("zmiana %1 operatora zr_urzednik_a").arg(zmianaA)) &&
                        blad.endsWith("po zakończeniu lub porzuceniu tamtej zmiany."))
                << c.kto << ": " << c.sql.toStdString() << " -> " << blad.toStdString();
        } else {
            EXPECT_EQ(blad, "") << c.kto << ": " << c.sql.toStdString();
        }
    }
    EXPECT_EQ(tried(*b, "update M_DZIALKA set numer = '17B', kz2 = 1 where kod = " + d), nalezy(dzialkaA));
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

// A marriage's member row closed by a change is history: a save of the
// marriage rewrites no closed row; it is refused in Polish, naming the
// marriage by its persons, and its rows stay as they were.
TEST_F(ChangeRules, AMarriageSaveLeavesItsClosedMemberRowsAlone)
{
    const int malzenstwo = intOf(owner, "select kgr from M_GRUPA m where kz is null group by kgr having count(*) = 2 "
                                        "and bool_and(exists (select 1 from M_OSF f where f.kod = m.osoba)) "
                                        "and bool_and(not exists (select 1 from M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))) "
                                        "order by kgr limit 1");
    const int zamkniety = intOf(owner, QString("select min(kod) from M_GRUPA where kgr = %1").arg(malzenstwo));
    const int drugi = intOf(owner, QString("select max(kod) from M_GRUPA where kgr = %1").arg(malzenstwo));
    const int nowaOsoba = intOf(owner, QString("select min(kod) from M_OSF f where not exists (select 1 from M_GRUPA g "
                                               "where g.osoba = f.kod)"));
    exec(*a, QString("update M_GRUPA set kz = %1, kz2 = %1 where kod = %2").arg(zmianaA).arg(zamkniety));
    const QString wiersze = QString("select string_agg(to_jsonb(m)::text, '|' order by kod) from M_GRUPA m where kgr = %1")
                                .arg(malzenstwo);
    const QString przed = valueOf(owner, wiersze).toString();
    for (int kz : {zmianaA, 1}) {
        SCOPED_TRACE(kz);
        const QString blad = errorOf(*a, QString("select M_zapisz_malzenstwo(%1, %2, (select osoba from M_GRUPA "
                                                 "where kod = %3), %4, %3, %5)")
                                             .arg(malzenstwo).arg(nowaOsoba).arg(drugi).arg(zamkniety).arg(kz));
        EXPECT_TRUE(blad.startsWith("Brak małżeństwa: "))
            << blad.toStdString();
        EXPECT_EQ(valueOf(owner, wiersze).toString().toStdString(), przed.toStdString());
    }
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

// One clerk, two open changes (C holds a row, D is his other): the row is
// written only in C. Neither psql closing it in D (kz = D), nor outside any
// change (kz = 1), nor a program session holding D (M_trzymaj_zmiane),
// which writes only in D, whether it keeps the row's stamps or deletes a
// row C made. Abandoning both changes then leaves nothing stamped with either.
TEST_F(ChangeRules, AClerksRowOfOneChangeIsNeverWrittenInHisOther)
{
    const int zmianaD = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'D') returning kod");
    auto program = polacz("zr_urzednik_a", {"m_przeglad", "m_zmiana"});
    exec(*program, QString("select M_trzymaj_zmiane(%1)").arg(zmianaD));
    const int uwaga = intOf(*a, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'w C', %2) returning kod")
                                    .arg(dzialka).arg(zmianaA));
    const QString d = QString::number(dzialkaA), c = QString::number(zmianaA), dd = QString::number(zmianaD);
    struct Case {
        Connection *kto;
        QString sql;
        bool odmowa;
        QString inna = {}; // the refusal, where it is not the row owner's
    };
    const Case cases[] = {
        {a.get(), "update M_DZIALKA set kz = " + dd + " where kod = " + d, true},
        {a.get(), "update M_DZIALKA set kz = " + dd + ", kz2 = " + dd + " where kod = " + d, true},
        {a.get(), "update M_DZIALKA set kz = 1 where kod = " + d, true},
        {program.get(), "update M_DZIALKA set numer = numer || 'p' where kod = " + d, true},
        // Stamped with a change its program does not hold: refused before the row's owner is asked.
        {program.get(), "update M_DZIALKA set kz = " + c + " where kod = " + d, true,
         "Program tej sesji ma otwartą zmianę " + dd + ": zapisuje się w niej, nie w zmianie " + c + "."},
        {program.get(), QString("delete from M_UWAGI where kod = %1").arg(uwaga), true},
        {a.get(), "update M_DZIALKA set kz = " + c + " where kod = " + d, false},
        {a.get(), "update M_DZIALKA set numer = numer || 'p' where kod = " + d, false},
        {a.get(), QString("delete from M_UWAGI where kod = %1").arg(uwaga), false},
        {program.get(), QString("update M_DZIALKA set numer = numer || 'p', kz2 = %1 where kod = %2")
                            .arg(zmianaD).arg(dzialka), false},
    };
    for (const Case &k : cases) {
        const QString blad = tried(*k.kto, k.sql);
        if (!k.inna.isEmpty())
            EXPECT_EQ(blad, k.inna) << k.sql.toStdString();
        else if (k.odmowa)
            EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") &&
                        blad.contains(QString("zmiana %1 operatora zr_urzednik_a").arg(zmianaA)))
                << k.sql.toStdString() << " -> " << blad.toStdString();
        else
            EXPECT_EQ(blad, "") << k.sql.toStdString();
    }

    // For good, D's work beside C's, then both abandoned.
    exec(*program, QString("update M_DZIALKA set numer = numer || 'p', kz2 = %1 where kod = %2").arg(zmianaD).arg(dzialka));
    EXPECT_NE(errorOf(*a, "update M_DZIALKA set kz = " + dd + " where kod = " + d), "");
    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), 0);
    EXPECT_EQ(intOf(*program, QString("select M_porzuc_zmiane(%1)").arg(zmianaD)), 0);
    EXPECT_EQ(stemplowane(zmianaA) + stemplowane(zmianaD), 0);
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZIALKA where kod = %1 and kz is null").arg(dzialkaA)), 1);
}

// A refusal names each row as the clerk knows it: what kind of row it is,
// its parcel by number and precinct, its person by name; never a key he
// does not see (a holder row's key is no parcel's number).
TEST_F(ChangeRules, ARefusalNamesTheRowAsTheClerkKnowsIt)
{
    const auto wolny = [&](const char *tabela, const char *warunek) {
        return intOf(owner, QString("select min(kod) from %1 m where kz is null and %2 and not exists (select 1 from "
                                    "M_ZMIANA z where z.stan in (0, 1) and z.kod in (m.kz, m.kz1, m.kz2))")
                                .arg(tabela, warunek));
    };
    const int podmiot = wolny("M_PODMIOT", "rodzaj_obiekt = 1");
    const int osoba = wolny("M_OSF", "kn is not null");
    const int opr = intOf(*a, QString("insert into M_OPR (kpr, obiekt, opis, kz1) values ((select min(kod) from "
                                      "M_SLOWNIK where typ = 5), %1, 'droga', %2) returning kod")
                                  .arg(dzialka).arg(zmianaA));
    exec(*a, QString("update M_PODMIOT set teczka = 'A-1', kz2 = %1 where kod = %2").arg(zmianaA).arg(podmiot));
    exec(*a, QString("update M_OSF set nrm = '1', kz2 = %1 where kod = %2").arg(zmianaA).arg(osoba));
    const auto oznaczenie = [&](const QString &kod) {
        return valueOf(owner, QString("select opis_dzialki(%1)")
                                  .arg(kod))
            .toString();
    };
    const auto nazwa = [&](const QString &kod) {
        return valueOf(owner, QString("select M_generuj_opis_osoba(%1)").arg(kod)).toString();
    };
    const struct {
        QString sql, wiersz;
        int kod;
    } cases[] = {
        {QString("update M_PODMIOT set teczka = 'B-1' where kod = %1").arg(podmiot),
         "podmiot działki " + oznaczenie(QString("(select obiekt from M_PODMIOT where kod = %1)").arg(podmiot)) + ": "
             + nazwa(QString("(select osoba from M_PODMIOT where kod = %1)").arg(podmiot)),
         podmiot},
        {QString("update M_OPR set opis = 'B' where kod = %1").arg(opr),
         "ograniczone prawo rzeczowe działki " + oznaczenie(QString::number(dzialka)), opr},
        {QString("update M_OSF set nrm = '2' where kod = %1").arg(osoba), "osoba fizyczna " + nazwa(QString::number(osoba)),
         osoba},
        {QString("update M_DZIALKA set numer = numer || 'b' where kod = %1").arg(dzialkaA),
         "działka " + oznaczenie(QString::number(dzialkaA)), dzialkaA},
    };
    for (const auto &c : cases)
        // The delete too: the row is gone by the time the refusal names it.
        for (const QString &sql :
             {c.sql, "delete from " + c.sql.section(' ', 1, 1) + " where kod = " + QString::number(c.kod)}) {
            SCOPED_TRACE(sql.toStdString());
            const QString blad = tried(*b, sql);
            EXPECT_TRUE(blad.startsWith(QString("Wiersze należą do otwartej zmiany: %1 — zmiana %2 operatora zr_urzednik_a.")
                                            .arg(c.wiersz)
                                            .arg(zmianaA)))
                << blad.toStdString();
            EXPECT_FALSE(blad.contains(QString("nr %1").arg(c.kod))) << blad.toStdString();
        }
}

// A row of an update run's change, written by a clerk: the refusal says it
// is the land-register update's.
TEST_F(ChangeRules, ARefusalOverAnUpdateRunsRowNamesTheUpdate)
{
    const int run = intOf(owner, "select coalesce((select min(kod) from IMPORT where stan <> 2), "
                                 "IMP_OTWORZ('Aktualizacja'))");
    const int uwaga = intOf(owner, QString("insert into M_UWAGI (obiekt, tresc, kz1) values (%1, 'z ewidencji', %2) "
                                           "returning kod").arg(dzialka).arg(run));
    const QString blad = tried(*b, QString("update M_UWAGI set tresc = 'B' where kod = %1").arg(uwaga));
    const QString oznaczenie =
        valueOf(owner, QString("select opis_dzialki(%1)").arg(dzialka))
            .toString();
    EXPECT_TRUE(blad.startsWith(QString("Wiersze należą do otwartej zmiany: uwaga działki %1 — zmiana %2 aktualizacji z "
                                        "ewidencji gruntów (uruchomił ją ").arg(oznaczenie).arg(run)) &&
                blad.contains("tylko kroki tej aktualizacji"))
        << blad.toStdString();
}

// A link an open change closed comes back when the change is abandoned:
// meanwhile nobody but that change puts a current link in its place (same
// document or claim or contract, object and kind), in a change or not, as
// the program links (on conflict do nothing) or with a plain insert, and a
// link made while the close is still being saved waits for it and is
// refused too. Abandoning the change then brings the link back.
TEST_F(ChangeRules, TheKeyOfALinkAChangeClosedStaysTheChanges)
{
    struct Lacze {
        const char *tabela;
        const char *glowny; // the document, claim or contract column
        int wartosc;
        const char *nazwa;  // as the refusal names the link
    };
    const Lacze lacza[] = {
        {"M_DOKUMENT_OBIEKT", "kdok", intOf(owner, "select min(kod) from M_DOKUMENT"), "powiązanie dokumentu"},
        {"M_SPRAWA_OBIEKT", "ksp", intOf(owner, "select min(kod) from M_SPRAWA"), "obiekt sprawy"},
        {"M_UMOWA_OBIEKT", "kum", intOf(owner, "select min(kod) from M_UMOWA"), "obiekt umowy"},
    };
    const int obiekt = intOf(owner, "select max(kod) from M_DZIALKA");
    const int drugaA = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A, druga') returning kod");
    for (const Lacze &l : lacza) {
        const QString wstaw = QString("insert into %1 (%2, obiekt, obiekt_rodzaj, kz1) values (%3, %4, 1, %5)")
                                  .arg(l.tabela, l.glowny).arg(l.wartosc).arg(obiekt);
        const QString wstawJakProgram =
            wstaw + QString(" on conflict (%1, obiekt, obiekt_rodzaj) where kz is null do nothing").arg(l.glowny);
        const int lacze = intOf(*b, wstaw.arg("null") + " returning kod");
        exec(*a, QString("update %1 set kz = %2, kz2 = %2 where kod = %3").arg(l.tabela).arg(zmianaA).arg(lacze));
        // The place named as the link in it, the same as the link closed.
        const QString miejsce =
            valueOf(owner, QString("select opis_wiersza('%1', jsonb_build_object('%2', %3, 'obiekt', %4, "
                                   "'obiekt_rodzaj', 1))").arg(l.tabela, l.glowny).arg(l.wartosc).arg(obiekt))
                .toString();
        EXPECT_TRUE(miejsce.startsWith(QString(l.nazwa) + " ")) << miejsce.toStdString();
        const QString odmowa =
            QString("To miejsce (%1) trzyma otwarta zmiana %2 operatora zr_urzednik_a: zamknięto w niej %1 i porzucenie "
                    "zmiany przywróci ten wiersz. Do jej zakończenia lub porzucenia taki wiersz zapisuje się tylko w niej.")
                .arg(miejsce)
                .arg(zmianaA);
        const Case2 cases[] = {
            {wstaw.arg("null"), odmowa},
            {wstawJakProgram.arg("null"), odmowa},
            {wstaw.arg(zmianaB), odmowa},
        };
        for (const Case2 &c : cases)
            EXPECT_EQ(tried(*b, c.sql).toStdString(), c.blad.toStdString()) << c.sql.toStdString();
        EXPECT_EQ(tried(*a, wstaw.arg("null")).toStdString(), odmowa.toStdString()) << "A outside his change";
        EXPECT_EQ(tried(*a, wstaw.arg(drugaA)).toStdString(), odmowa.toStdString()) << "A in his other change";
        EXPECT_EQ(tried(*a, wstawJakProgram.arg(zmianaA)), "") << "A in the change that closed it";
        // Another current link moved into the place.
        const int inne = intOf(*b, QString("insert into %1 (%2, obiekt, obiekt_rodzaj) values (%3, %4, 2) returning kod")
                                       .arg(l.tabela, l.glowny).arg(l.wartosc).arg(obiekt));
        EXPECT_EQ(tried(*b, QString("update %1 set obiekt_rodzaj = 1 where kod = %2").arg(l.tabela).arg(inne)), odmowa);
    }

    // B links while A's close is being saved: B waits, then is refused.
    const Lacze &l = lacza[0];
    const int drugie = intOf(*b, QString("insert into %1 (%2, obiekt, obiekt_rodzaj) values (%3, %4, 3) returning kod")
                                     .arg(l.tabela, l.glowny).arg(l.wartosc).arg(obiekt));
    testsupport::DrugiUrzednik zamkniecie(kto("zr_urzednik_a"), [&](Connection &c) {
        exec(c, QString("update %1 set kz = %2, kz2 = %2 where kod = %3").arg(l.tabela).arg(zmianaA).arg(drugie));
    }, admin());
    zamkniecie.czekajNaZapis();
    const QString blad = errorOf(*b, QString("insert into %1 (%2, obiekt, obiekt_rodzaj) values (%3, %4, 3)")
                                         .arg(l.tabela, l.glowny).arg(l.wartosc).arg(obiekt));
    zamkniecie.zakoncz();
    EXPECT_EQ(zamkniecie.blad(), "");
    EXPECT_TRUE(blad.startsWith("To miejsce (powiązanie dokumentu ") &&
                blad.contains("zamknięto w niej powiązanie dokumentu ") && !blad.contains(" nr "))
        << blad.toStdString();

    EXPECT_EQ(intOf(*a, QString("select M_porzuc_zmiane(%1)").arg(zmianaA)), 0);
    for (const Lacze &k : lacza)
        EXPECT_EQ(intOf(owner, QString("select count(*) from %1 where %2 = %3 and obiekt = %4 and kz is null")
                                   .arg(k.tabela, k.glowny).arg(k.wartosc).arg(obiekt)),
                  &k == &lacza[0] ? 3 : 2)
            << k.tabela;
    EXPECT_EQ(stemplowane(zmianaA), 0);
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
