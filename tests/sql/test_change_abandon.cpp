// Abandoning a register change, tried as clerks would with psql and their own
// logins: every row comes back as the change found it, whatever the order of
// the writes, the collation, the tables it wrote or what else refers to its
// rows; nothing is left stamped with it, earlier history stays and another
// clerk's work beside it is kept whole.
#include "platform/db/Connection.h"
#include "tests/sql/AbandonRace.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using platform::db::Connection;
using sqltest::connect;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Every row of every table a change can write or that refers to its rows,
// and the history, by table.
std::map<QString, QString> registerState(Connection &owner)
{
    std::map<QString, QString> state;
    const QString tables = valueOf(owner, "select string_agg(n, ',' order by n) from ("
                                          "select nazwa as n from zmiana_tabele_stemplowane() union "
                                          "select relname from pg_class where relnamespace = 'public'::regnamespace "
                                          "and relkind = 'r' and relname like 's\\_%' union "
                                          "values ('malzenstwo_blokada'), ('m_raty'), ('m_dzierzawa'), ('m_slownik')) x")
                               .toString();
    // A change's names stay when it is abandoned: those nobody uses are not
    // its work.
    for (const QString &t : tables.split(','))
        state[t] = valueOf(owner, QString("select coalesce(string_agg(to_jsonb(m)::text, E'\\n' "
                                          "order by to_jsonb(m)::text), '') from public.%1 m%2")
                                      .arg(t, t == "m_slownik" ? QString(R"( where m.typ not in (16, 17, 18, 19)
   or exists (select 1 from m_osf f where m.kod in (f.kn, f.ki1, f.ki2, f.kio, f.kim))
   or exists (select 1 from m_osp p where m.kod in (p.rejestr, p.sad_rejestr)))")
                                                               : QString()))
                       .toString();
    return state;
}

// Rows stamped with change kz in any of kz, kz1, kz2, live or history, by table.
QString stampedWith(Connection &owner, int kz)
{
    return valueOf(owner, QString("select string_agg(x.n, ', ' order by x.n) from ("
                                  "select c.relname || ' ' || (xpath('/row/n/text()', query_to_xml(format("
                                  "'select count(*) as n from public.%I m where %1 in (%s)', c.relname, "
                                  "(select string_agg(quote_ident(a.attname), ', ') from pg_attribute a where "
                                  "a.attrelid = c.oid and a.attname in ('kz', 'kz1', 'kz2') and not a.attisdropped)), "
                                  "false, true, '')))[1]::text as n from pg_class c "
                                  "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                                  "and c.relname not like 'zmiana\\_%' and exists (select 1 from pg_attribute a "
                                  "where a.attrelid = c.oid and a.attname in ('kz', 'kz1', 'kz2') "
                                  "and not a.attisdropped)) x where x.n not like '% 0'")
                          .arg(kz))
        .toString();
}

// Rows that refer to a row no longer there, by each reference the register
// keeps without a foreign key (written out here, not read from the schema's
// own description of them).
QString dangling(Connection &owner)
{
    return valueOf(owner, R"(
with osoby as (select kod from m_osf union select kod from m_osp union select kgr from m_grupa)
select string_agg(x.w, ', ' order by x.w) from (
  select 'm_podmiot.osoba ' || r.kod as w from m_podmiot r where r.osoba not in (select kod from osoby)
  union all select 'm_podmiot.obiekt ' || r.kod from m_podmiot r
   where r.rodzaj_obiekt = 1 and not exists (select 1 from m_dzialka d where d.kod = r.obiekt)
  union all select 'm_grupa.osoba ' || r.kod from m_grupa r where r.osoba not in (select kod from osoby)
  union all select 'm_uwagi.obiekt ' || r.kod from m_uwagi r
   where r.rodzaj = 236 and r.obiekt not in (select kod from osoby)
      or r.rodzaj in (0, 1, 10) and not exists (select 1 from m_dzialka d where d.kod = r.obiekt)
  union all select 'm_raty ' || r.kod from m_raty r
   where r.kod_osoba not in (select kod from osoby) or not exists (select 1 from m_dzialka d where d.kod = r.kodd)
  union all select 'm_dzierzawa ' || r.kod from m_dzierzawa r
   where r.kod_osoba not in (select kod from osoby)
      or not exists (select 1 from m_dzialka d where d.kod = r.kod_dzialka)
  union all select 'malzenstwo_blokada ' || r.osoba1 || '-' || r.osoba2 from malzenstwo_blokada r
   where r.osoba1 not in (select kod from m_osf) or r.osoba2 not in (select kod from m_osf)
  union all select 'm_slownik_unik_elem ' || r.kod from m_slownik_unik_elem r where r.osoba not in (select kod from osoby)
  union all select 'ka ' || r.kod from (select kod, ka from m_osf union all select kod, ka from m_osp) r
   where r.ka <> 0 and not exists (select 1 from m_adres a where a.kod = r.ka)) x)")
        .toString();
}

void expectSameState(const std::map<QString, QString> &before, const std::map<QString, QString> &after,
                     const char *what)
{
    for (const auto &[table, rows] : before) {
        const auto it = after.find(table);
        ASSERT_NE(it, after.end()) << what << ": " << table.toStdString();
        EXPECT_EQ(it->second.toStdString(), rows.toStdString()) << what << ": " << table.toStdString();
    }
}

class ChangeAbandon : public sqltest::SqlSuite<ChangeAbandon> {
public:
    static QString databaseName() { return "t_sql_change_abandon"; }
    static bool endsOpenChanges() { return true; }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        a = connect(clerk("zp_urzednik_a"));
        a2 = connect(clerk("zp_urzednik_a"));
        b = connect(clerk("zp_urzednik_b"));
        zmianaB = intOf(*b, "insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod");
    }
    static platform::db::ConnectionParams clerk(const char *login) { return clerkParams(login); }
    int open(Connection &c)
    {
        const int kz = intOf(c, "insert into M_ZMIANA (stan, opis) values (1, 'porzucana') returning kod");
        exec(c, QString("select M_trzymaj_zmiane(%1)").arg(kz));
        return kz;
    }
    // Abandons A's change kz after work, B having written in his own change
    // meanwhile: everything as before, B's work whole, nothing stamped with kz.
    void abandonsToTheStateBefore(const char *name, const std::function<void(int)> &work)
    {
        SCOPED_TRACE(name);
        exec(*b, QString("update M_DZIALKA set pow = pow + 2, kz2 = %1 where kod = %2")
                     .arg(zmianaB).arg(wolny("M_DZIALKA")));
        const auto before = registerState(owner);
        const int kz = open(*a);
        work(kz);
        EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
        expectSameState(before, registerState(owner), name);
        EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
        EXPECT_EQ(intOf(owner, QString("select stan from M_ZMIANA where kod = %1").arg(kz)), 11);
        EXPECT_EQ(intOf(owner, QString("select (select count(*) from zmiana_stemple where zmiana = %1) + "
                                       "(select count(*) from zmiana_tabele where zmiana = %1)").arg(kz)),
                  0);
    }

    std::unique_ptr<Connection> a, a2, b;
    int zmianaB = 0;
};

// Each way a change writes the register, undone whole.
TEST_F(ChangeAbandon, EveryRowComesBackAsTheChangeFoundIt)
{
    struct Case {
        const char *name;
        std::function<void(int)> work;
    };
    const Case cases[] = {
        // A second session of the same clerk began its transaction before the
        // change first wrote the parcel and writes it after: its version is
        // the older by time, yet not what the change found.
        {"two sessions, one parcel",
         [&](int kz) {
             const int d = wolny("M_DZIALKA");
             a2->beginTrans();
             exec(*a2, "select localtimestamp");
             exec(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2").arg(kz).arg(d));
             exec(*a2, QString("update M_DZIALKA set numer = coalesce(numer, '') || 'y', kz2 = %1 where kod = %2")
                           .arg(kz).arg(d));
             a2->commitTrans();
             exec(*a, QString("update M_PODMIOT set ul = ul, kz2 = %1 where kod = %2").arg(kz).arg(wolny("M_PODMIOT")));
         }},
        // Written by a session whose dates read day first, abandoned by one
        // of the server's style: the times come back as they were.
        {"a session of another date style",
         [&](int kz) {
             exec(*a, "set datestyle = 'SQL, DMY'");
             const int d = wolny("M_DZIALKA");
             exec(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2").arg(kz).arg(d));
             exec(*a, "reset datestyle");
         }},
        // A parcel closed in the change, reopened and written again in it:
        // the change took it once, and finds it as it was before the close.
        {"closed, reopened and written again",
         [&](int kz) {
             const int d = wolny("M_DZIALKA");
             exec(*a, QString("update M_DZIALKA set kz = %1 where kod = %2").arg(kz).arg(d));
             exec(*a, QString("update M_DZIALKA set kz = null where kod = %1").arg(d));
             exec(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2").arg(kz).arg(d));
         }},
        // Parcels with their land-use group, use and address rows, made in
        // the change; the address made by the dictionary function.
        {"parcels made with their rows",
         [&](int kz) {
             const int d = wolny("M_DZIALKA");
             exec(*a, QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select ko, 990 + g, (990 + g)::text, 1, "
                              "%1 from M_DZIALKA, generate_series(1, 3) g where kod = %2").arg(kz).arg(d));
             exec(*a, QString("insert into M_DZ_RGR (kd, krgr, pow, kz1) select kod, (select min(kod) from "
                              "M_SLOWNIK_RGR), 1, %1 from M_DZIALKA where kz1 = %1").arg(kz));
             exec(*a, QString("insert into M_DZ_UZ (kd, pow, kz1) select kod, 1, %1 from M_DZIALKA where kz1 = %1")
                          .arg(kz));
             const int adres = intOf(*a, QString("select M_kod_adresu((select min(kod) from M_ULICA), '977', "
                                                 "'00-977', %1)").arg(kz));
             exec(*a, QString("insert into M_DZ_ADR (kd, ka, kz1) select kod, %1, %2 from M_DZIALKA where kz1 = %2")
                          .arg(adres).arg(kz));
             exec(*a, QString("update M_DZ_RGR set pow = pow + 1, kz2 = %1 where kod = %2")
                          .arg(kz).arg(wolny("M_DZ_RGR")));
         }},
        // A holder removed with "-" (a plain delete) and a document link
        // closed, in the change the program holds.
        {"holder removed, link closed",
         [&](int kz) {
             const int p = wolny("M_PODMIOT", "not exists (select 1 from M_RATY r where r.kodp = m.kod) and not exists "
                                             "(select 1 from M_DZIERZAWA r where r.kodp = m.kod) and not exists "
                                             "(select 1 from M_DOKUMENT_OBIEKT r where r.kpodmiot = m.kod)");
             exec(*a, QString("delete from M_Podmiot where kod = %1").arg(p));
             exec(*a, QString("update M_DOKUMENT_OBIEKT set kz = %1 where kod = %2")
                          .arg(kz).arg(wolny("M_DOKUMENT_OBIEKT")));
         }},
        // Instalments and a lease of a holder that was there before, written
        // by the program holding the change: rows without change stamps.
        {"instalments and a lease of an existing holder",
         [&](int) {
             const int p = wolny("M_PODMIOT", "rodzaj_obiekt = 1 and exists (select 1 from M_RATY r where r.kodp = m.kod)");
             const QString holder = QString("(select osoba from M_PODMIOT where kod = %1), "
                                            "(select obiekt from M_PODMIOT where kod = %1)").arg(p);
             exec(*a, QString("update M_RATY set kwota_brutto = kwota_brutto + 1 where kodp = %1").arg(p));
             for (int rok = 2031; rok <= 2033; ++rok)
                 exec(*a, QString("select M_InsertOrUpdateRaty(%1, 1, 1, 100.5, %2, 2031, %3)")
                              .arg(holder).arg(rok).arg(p));
             exec(*a, QString("insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp) select obiekt, osoba, kod "
                              "from M_PODMIOT where kod = %1").arg(p));
             exec(*a, QString("delete from M_DZIERZAWA where kod = (select min(kod) from M_DZIERZAWA where kodp <> %1 "
                              "and not exists (select 1 from M_PODMIOT x where x.oplata_dzierzawna = M_DZIERZAWA.kod))")
                          .arg(p));
         }},
        // Two persons made in the change married by the editor, which passes
        // kz 1: the marriage and its pair lock go with the persons, and the
        // new surnames their saves added with them.
        {"marriage of persons made in it",
         [&](int kz) {
             const int m1 = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 1, 'Porzucany', 'Jan')").arg(kz));
             const int m2 = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 0, 'Porzucana', 'Anna')").arg(kz));
             const int km = intOf(*a, QString("select M_zapisz_malzenstwo(0, %1, %2, 0, 0, 1)").arg(m1).arg(m2));
             EXPECT_EQ(intOf(owner, QString("select count(*) from M_GRUPA where kgr = %1 and kz1 = %2").arg(km).arg(kz)),
                       2);
         }},
        // Two persons who stay married in it: the pair's lock goes with the
        // marriage, though no person goes.
        {"marriage of persons who stay",
         [&](int kz) {
             const QString wolna = "not exists (select 1 from M_GRUPA g where g.osoba = m.kod) and not exists "
                                   "(select 1 from malzenstwo_blokada k where m.kod in (k.osoba1, k.osoba2))";
             const int m1 = wolny("M_OSF", wolna);
             const int m2 = wolny("M_OSF", wolna + QString(" and m.plec <> (select plec from M_OSF where kod = %1)")
                                                       .arg(m1));
             exec(*a, QString("select M_zapisz_malzenstwo(0, %1, %2, 0, 0, %3)").arg(m1).arg(m2).arg(kz));
         }},
    };
    for (const Case &c : cases)
        abandonsToTheStateBefore(c.name, c.work);
}

// Rows made in the change that rows staying refer to by a column without a
// foreign key (a person, an object by its kind): kept as made outside any
// change, nothing left pointing at a row that is gone; rows nothing refers to
// go, and with them their pair's lock.
TEST_F(ChangeAbandon, RowsItMadeThatRowsStayingReferToAreKept)
{
    const QString osobaFizyczna = "(select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0)";
    struct Case {
        const char *name;
        std::function<void(int, int, int, int)> refer; // the change, its two persons, its parcel
        bool kept;
    };
    const Case cases[] = {
        {"married by another clerk",
         [&](int, int p1, int p2, int) {
             exec(*b, QString("select M_zapisz_malzenstwo(0, %1, %2, 0, 0, %3)").arg(p1).arg(p2).arg(zmianaB));
         },
         true},
        {"another clerk's holder of its parcel and person",
         [&](int, int p1, int, int d) {
             exec(*b, QString("insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, ul, um, kz1) "
                              "values (%1, 1, %2, %3, 1, 1, %4)").arg(d).arg(p1).arg(osobaFizyczna).arg(zmianaB));
         },
         true},
        {"its clerk's holder moved onto its parcel outside any change",
         [&](int, int, int, int d) {
             exec(*a2, QString("update M_PODMIOT set obiekt = %1 where kod = %2")
                           .arg(d).arg(wolny("M_PODMIOT", "rodzaj_obiekt = 1")));
         },
         true},
        {"a remark on its person outside any change",
         [&](int, int, int p2, int) {
             exec(*a2, QString("insert into M_UWAGI (rodzaj, obiekt, tresc) values (236, %1, 'uwaga')").arg(p2));
         },
         true},
        {"married in it, referred to by nothing else",
         [&](int kz, int p1, int p2, int) {
             exec(*a, QString("select M_zapisz_malzenstwo(0, %1, %2, 0, 0, %3)").arg(p1).arg(p2).arg(kz));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int kz = open(*a);
        const int p1 = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 1, 'Zostający', 'Jan')").arg(kz));
        const int p2 = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 0, 'Zostająca', 'Anna')").arg(kz));
        const int d = intOf(*a, QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select ko, 996, '996', 1, %1 "
                                        "from M_DZIALKA where kod = %2 returning kod").arg(kz).arg(wolny("M_DZIALKA")));
        c.refer(kz, p1, p2, d);
        EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
        EXPECT_EQ(dangling(owner).toStdString(), "");
        EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
        EXPECT_EQ(intOf(owner, QString("select (select count(*) from M_OSF where kod in (%1, %2) and kz1 = 1) + "
                                       "(select count(*) from M_DZIALKA where kod = %3 and kz1 = 1)")
                                   .arg(p1).arg(p2).arg(d)) > 0,
                  c.kept);
        EXPECT_EQ(intOf(owner, QString("select count(*) from malzenstwo_blokada where %1 in (osoba1, osoba2)").arg(p1)) > 0,
                  c.kept && intOf(owner, QString("select count(*) from M_GRUPA where osoba = %1").arg(p1)) > 0);
        // The surnames its saves added stay, and no person names one gone.
        EXPECT_EQ(intOf(owner, "select count(*) from M_SLOWNIK s where s.typ = 16 and s.opis like 'Zostaj%'"), 2);
        EXPECT_EQ(intOf(owner, "select count(*) from M_OSF f where f.kn is not null "
                               "and not exists (select 1 from M_SLOWNIK s where s.kod = f.kn)"),
                  0);
    }
}

// Rows of tables that carry no change stamps refer to a row the change made:
// refused in Polish, naming them, with nothing changed; once they are gone
// the change is abandoned.
TEST_F(ChangeAbandon, RowsOutsideTheChangeReferringToItsRowsRefuseIt)
{
    struct Case {
        const char *name;
        QString insert; // %1 the holder row, %2 its person, %3 its parcel
        QString rows;   // what the refusal calls them
        QString table;
    };
    const Case cases[] = {
        {"instalment",
         "insert into M_RATY (kod_osoba, kodd, kodp, rata_za_rok, rok_oplaty) values (%2, %3, %1, 2024, 2024) "
         "returning kod",
         "raty", "M_RATY"},
        {"lease", "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp) values (%3, %2, %1) returning kod",
         "dzierżawy", "M_DZIERZAWA"},
    };
    // Removed then outside the change, or by the change's own session: that
    // removal goes back with the change, the row refers to the holder again
    // and the holder stays, as made outside any change.
    for (const Case &c : cases)
    for (const bool wZmianie : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (wZmianie ? ", removed in the change" : ", removed outside it"));
        const int kz = open(*a);
        const int d = wolny("M_DZIALKA");
        const int osoba = intOf(owner, "select min(kod) from M_OSF");
        const int p = intOf(*a, QString("insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, ul, um, "
                                        "kz1) values (%1, 1, %2, (select min(kod) from M_SLOWNIK where typ = 12 and "
                                        "kodSIT = 0), 1, 1, %3) returning kod")
                                    .arg(d).arg(osoba).arg(kz));
        // Written outside the change: by the clerk's session holding none.
        const int r = intOf(*a2, c.insert.arg(p).arg(osoba).arg(d));
        const auto before = registerState(owner);
        // Both rows named as the clerk knows them, never by their keys.
        const auto opis = [&](const QString &table, int kod) {
            return valueOf(owner, QString("select opis_wiersza('%1', to_jsonb(r)) from %1 r where kod = %2")
                                      .arg(table).arg(kod))
                .toString();
        };
        EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(),
                  QString("Zmiany %1 nie można porzucić: do wierszy w niej utworzonych odnoszą się wiersze spoza "
                          "niej — %2 (%3) odnoszą się do: podmiot działki %5: %4. Usuń je najpierw: "
                          "porzucenie zmiany nie usuwa wierszy innych tabel.")
                      .arg(kz)
                      .arg(c.rows)
                      .arg(opis(c.table, r))
                      .arg(valueOf(owner, QString("select M_generuj_opis_osoba(%1)").arg(osoba)).toString())
                      .arg(valueOf(owner, QString("select opis_dzialki(%1)").arg(d)).toString())
                      .toStdString());
        expectSameState(before, registerState(owner), c.name);
        EXPECT_EQ(intOf(owner, QString("select stan from M_ZMIANA where kod = %1").arg(kz)), 1);
        exec(wZmianie ? *a : *a2, QString("delete from %1 where kod = %2").arg(c.table).arg(r));
        EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
        EXPECT_EQ(intOf(owner, QString("select count(*) from M_PODMIOT where kod = %1 and kz1 = 1").arg(p)),
                  wZmianie ? 1 : 0);
        EXPECT_EQ(intOf(owner, QString("select count(*) from %1 where kod = %2").arg(c.table).arg(r)), wZmianie ? 1 : 0);
        EXPECT_EQ(dangling(owner).toStdString(), "");
        if (wZmianie)
            exec(*a2, QString("delete from %1 where kod = %2").arg(c.table).arg(r));
    }
}

// Refused over every row in the way, of every table, by a foreign key or not:
// an instalment and a lease written outside the change for its person.
TEST_F(ChangeAbandon, TheRefusalNamesEveryRowInTheWay)
{
    const int kz = open(*a);
    const int osoba = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 1, 'Dłużnik', 'Jan')").arg(kz));
    const int p = wolny("M_PODMIOT", "rodzaj_obiekt = 1");
    const int d = intOf(owner, QString("select obiekt from M_PODMIOT where kod = %1").arg(p));
    const int r = intOf(*a2, QString("insert into M_RATY (kod_osoba, kodd, kodp, rata_za_rok, rok_oplaty) values "
                                     "(%1, %2, %3, 2024, 2024) returning kod").arg(osoba).arg(d).arg(p));
    const int l = intOf(*a2, QString("insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp) values (%1, %2, %3) "
                                     "returning kod").arg(d).arg(osoba).arg(p));
    const auto before = registerState(owner);
    const QString odmowa = errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz));
    EXPECT_TRUE(odmowa.contains(QString("raty (rata za rok 2024: Dłużnik Jan, działka %1) odnoszą się do: osoba "
                                        "fizyczna Dłużnik Jan").arg(valueOf(owner, QString("select opis_dzialki(%1)")
                                                                                      .arg(d)).toString())))
        << odmowa.toStdString();
    EXPECT_TRUE(odmowa.contains("dzierżawy (dzierżawa działki ") && odmowa.contains(" przez Dłużnik Jan) odnoszą się do: "
                                                                                    "osoba fizyczna Dłużnik Jan"))
        << odmowa.toStdString();
    EXPECT_FALSE(odmowa.contains("kod ")) << odmowa.toStdString();
    expectSameState(before, registerState(owner), "refused");
    exec(*a2, QString("delete from M_RATY where kod = %1; delete from M_DZIERZAWA where kod = %2").arg(r).arg(l));
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_OSF where kod = %1").arg(osoba)), 0);
}

// A row the change removed whose parcel another clerk removed since, outside
// any change, stays gone: that later work is not undone, and the change is
// abandoned all the same.
TEST_F(ChangeAbandon, ARowItRemovedWhoseParcelWentSinceStaysGone)
{
    const int p = intOf(*b, QString("insert into M_DZIALKA (ko, n1, numer, pow) select ko, 997, '997', 1 from M_DZIALKA "
                                    "where kod = %1 returning kod").arg(wolny("M_DZIALKA")));
    const int r = intOf(*b, QString("insert into M_DZ_RGR (kd, pow) values (%1, 1) returning kod").arg(p));
    const int kz = open(*a);
    exec(*a, QString("delete from M_DZ_RGR where kod = %1").arg(r));
    exec(*b, QString("delete from M_DZIALKA where kod = %1").arg(p));
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    EXPECT_EQ(intOf(owner, QString("select (select count(*) from M_DZ_RGR where kod = %1) + "
                                   "(select count(*) from M_DZIALKA where kod = %2)").arg(r).arg(p)),
              0);
    EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
}

// An address M_kod_adresu hands out stays while the save that asked for it
// runs: the abandonment of the change that made it waits for that save and
// then finds the address in use, and the save's link is stored.
TEST_F(ChangeAbandon, AnAddressHandedOutStaysForTheSaveThatAskedForIt)
{
    const int kz = intOf(*a2, "insert into M_ZMIANA (stan, opis) values (1, 'adres') returning kod");
    const int ulica = intOf(owner, "select min(kod) from M_ULICA");
    const QString adres = QString("select M_kod_adresu(%1, '978', '00-978'%2)").arg(ulica);
    const int x = intOf(*a2, adres.arg(QString(", %1").arg(kz)));
    exec(*a2, QString("insert into M_DZ_ADR (kd, ka, kz1) values (%1, %2, %3)").arg(wolny("M_DZIALKA")).arg(x).arg(kz));

    clerkmodel::Session zapis(clerk("zp_urzednik_b"));
    clerkmodel::Session porzucenie(clerk("zp_urzednik_a"));
    ASSERT_TRUE(zapis.run("begin").ok);
    EXPECT_EQ(zapis.run(adres.arg("").toStdString()).first(), std::to_string(x));
    porzucenie.send(QString("select M_porzuc_zmiane(%1)").arg(kz).toStdString());
    EXPECT_TRUE(sqltest::waitsForLock(owner, porzucenie.pid()));
    const auto link = zapis.run(QString("insert into M_DZ_ADR (kd, ka) values (%1, %2)")
                                    .arg(wolny("M_DZIALKA")).arg(x).toStdString());
    EXPECT_TRUE(link.ok) << link.message;
    EXPECT_TRUE(zapis.run("commit").ok);
    const auto wynik = porzucenie.take();
    EXPECT_TRUE(wynik.ok) << wynik.message;
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_DZ_ADR d join M_ADRES a on a.kod = d.ka where a.kod = %1 "
                                   "and a.kz1 = 1").arg(x)),
              1);
    EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
}

// Another clerk's write referring to a row the change made (by a column
// without a foreign key, or by one), racing its abandonment: a write first is waited for, and
// the row it refers to is kept; an abandonment first is waited for, and the
// write is refused in Polish. Never a row pointing at one that is gone.
TEST_F(ChangeAbandon, AWriteReferringToItsRowRacesTheAbandonmentSafely)
{
    const QString osobaFizyczna = "(select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0)";
    const int holder = wolny("M_PODMIOT", "rodzaj_obiekt = 1"), parcel = wolny("M_DZIALKA");
    struct Case {
        const char *name;
        std::function<QString(int, int)> write; // of the change's person and parcel
    };
    const Case cases[] = {
        {"a holder of its person",
         [&](int p, int) {
             return QString("insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, ul, um) "
                            "values (%1, 1, %2, %3, 1, 1)").arg(parcel).arg(p).arg(osobaFizyczna);
         }},
        {"a holder moved onto its parcel",
         [&](int, int d) { return QString("update M_PODMIOT set obiekt = %1 where kod = %2").arg(d).arg(holder); }},
        {"a remark on its person",
         [&](int p, int) { return QString("insert into M_UWAGI (rodzaj, obiekt, tresc) values (236, %1, 'uwaga')").arg(p); }},
        // By a foreign key: told in Polish, not by the key's own check.
        {"a usage group of its parcel",
         [&](int, int d) { return QString("insert into M_DZ_RGR (kd, pow) values (%1, 0.1)").arg(d); }},
    };
    for (const bool writeFirst : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writeFirst ? ", the write first" : ", the abandonment first"));
            clerkmodel::Session porzucenie(clerk("zp_urzednik_a"));
            clerkmodel::Session zapis(clerk("zp_urzednik_b"));
            const int kz = std::stoi(*porzucenie.run("insert into M_ZMIANA (stan, opis) values (1, 'wyścig') "
                                                     "returning kod").first());
            ASSERT_TRUE(porzucenie.run("select M_trzymaj_zmiane(" + std::to_string(kz) + ")").ok);
            const int p = std::stoi(*porzucenie.run("select M_zapisz_osobaF(" + std::to_string(kz)
                                                    + ", 0, 1, 'Wyścigowy', 'Jan')").first());
            const int d = std::stoi(*porzucenie.run(QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select "
                                                            "ko, 997, '997', 1, %1 from M_DZIALKA where kod = %2 "
                                                            "returning kod").arg(kz).arg(wolny("M_DZIALKA"))
                                                        .toStdString()).first());
            ASSERT_NO_FATAL_FAILURE(
                sqltest::writeMeetsAbandonment(owner, zapis, porzucenie, c.write(p, d).toStdString(), kz, writeFirst));
            EXPECT_EQ(dangling(owner).toStdString(), "");
            EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
        }
}

// A snapshot saved while the change was open keeps the register as it is
// without the change: the parcel it made is not in it, the parcel it
// modified is as the change found it.
TEST_F(ChangeAbandon, ASnapshotSavedInTheChangeLosesItToo)
{
    const int kz = open(*a);
    const int d = wolny("M_DZIALKA");
    const QString przed = valueOf(owner, QString("select to_jsonb(m)::text from M_DZIALKA m where kod = %1").arg(d))
                              .toString();
    exec(*a, QString("update M_DZIALKA set pow = pow + 1, kz2 = %1 where kod = %2").arg(kz).arg(d));
    const int nowa = intOf(*a, QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select ko, 998, '998', 1, %1 "
                                       "from M_DZIALKA where kod = %2 returning kod").arg(kz).arg(d));
    const int zestaw = intOf(*a, "select M_ZESTAW_generuj(localtimestamp(0)::timestamp, 'w zmianie')");
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    EXPECT_EQ(valueOf(owner, QString("select (to_jsonb(a) - 'kop')::text from A_DZIALKA a where kop = %1 and kod = %2")
                                 .arg(zestaw).arg(d)).toString().toStdString(),
              przed.toStdString());
    EXPECT_EQ(intOf(owner, QString("select count(*) from A_DZIALKA where kop = %1 and kod = %2").arg(zestaw).arg(nowa)),
              0);
    EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");
}

// A table the schema gets later is followed once the load or upgrade that
// adds it ends, its rows deleted in the order of the foreign keys (here the
// order of the names would delete the parent first); a table with change
// stamps that cannot be followed fails the load, named.
TEST_F(ChangeAbandon, ATableAddedLaterIsFollowed)
{
    const QString last = QDir(ROLVANA_SOURCE_DIR "/sql").filePath("9999_change_triggers.sql");
    const auto load = [&](const QString &sql) {
        QProcess p;
        p.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", databaseName(), "-c", sql, "-f", last, "-c",
                         "select db_setup_access()"});
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    };
    ASSERT_EQ(load("create table m_proba_a (kod integer generated by default as identity primary key, nazwa text, "
                   "kz integer, kz1 integer, kz2 integer); "
                   "create table m_proba_b (kod integer generated by default as identity primary key, "
                   "ka integer references m_proba_a, kz integer, kz1 integer, kz2 integer)"),
              "");
    exec(owner, "insert into m_proba_a (nazwa) values ('stara')");
    const auto before = registerState(owner);
    const int kz = open(*a);
    exec(*a, QString("insert into m_proba_a (nazwa, kz1) values ('nowa', %1)").arg(kz));
    exec(*a, QString("insert into m_proba_b (ka, kz1) select kod, %1 from m_proba_a").arg(kz));
    exec(*a, QString("update m_proba_a set nazwa = 'zmieniona', kz2 = %1 where nazwa = 'stara'").arg(kz));
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    expectSameState(before, registerState(owner), "m_proba");
    EXPECT_EQ(stampedWith(owner, kz).toStdString(), "");

    EXPECT_TRUE(load("create table m_proba_c (x integer, kz1 integer)")
                    .contains("Tabela m_proba_c ma stemple zmian (kz, kz1, kz2), ale nie ma klucza głównego kod"));
}

// In a database of Polish collation "m_dzialka" sorts before "m_dz_rgr": the
// parcel's land-use group still goes before the parcel.
TEST(ChangeAbandonCollation, RowsGoInTheOrderOfTheForeignKeys)
{
    if (!testsupport::serverConfigured())
        GTEST_SKIP() << "no server";
    const QString name = "t_sql_change_abandon_pl";
    testsupport::createDatabase(name, false, "pl_PL.utf8");
    testsupport::execAsAdmin(name, "insert into M_JE (teryt, nazwa) values ('0000000', 'Gmina'); "
                                   "insert into M_OBREBY (kje, wyr, numer, nazwa) "
                                   "select kod, 'M', '0001', 'Obręb' from M_JE");
    auto owner = connect([&] {
        auto p = platform::db::ConnectionParams::fromEnvironment();
        p.database = name;
        return p;
    }());
    EXPECT_EQ(intOf(*owner, "select ('m_dzialka' < 'm_dz_rgr')::integer"), 1);
    auto a = connect(testsupport::createOperator(name, "zp_urzednik_pl", "Haslo-zp_urzednik_pl",
                                                 {"m_przeglad", "m_zmiana"}));
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'pl') returning kod");
    exec(*a, QString("insert into M_DZIALKA (ko, n1, numer, pow, kz1) select kod, 1, '1', 1, %1 from M_OBREBY")
                 .arg(kz));
    exec(*a, QString("insert into M_DZ_RGR (kd, pow, kz1) select kod, 1, %1 from M_DZIALKA").arg(kz));
    exec(*a, QString("insert into M_DZ_UZB (kd, kz1) select kod, %1 from M_DZIALKA").arg(kz));
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    EXPECT_EQ(intOf(*owner, "select (select count(*) from M_DZIALKA) + (select count(*) from M_DZ_RGR) + "
                            "(select count(*) from M_DZ_UZB)"),
              0);
    a->close();
    owner->close();
    testsupport::execAsAdmin("postgres", QString("drop database %1").arg(name));
}

} // namespace
