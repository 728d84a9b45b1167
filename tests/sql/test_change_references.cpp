// The reach of a register change, tried as clerks would with psql and their
// own logins: every column holding another row's key is declared (a foreign
// key, a reference of odwolania, or one holding none, with the reason), and
// a row a change made that another clerk's row comes to refer to by any of
// them is kept by the abandonment, or the other clerk's save is refused in
// Polish, never left pointing at a row that is gone.
#include "platform/db/Connection.h"
#include "tests/sql/AbandonRace.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>

using platform::db::Connection;
using sqltest::connect;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// Each statement of another clerk, his transaction open, refused at once as
// reaching a row of clerk A's change kz, the row named as the kind given; his
// transaction is open again after each.
void expectRefusedAsTheChanges(Connection &b, const QStringList &statements, const QString &kind, int kz)
{
    for (const QString &sql : statements) {
        const QString blad = errorOf(b, sql);
        EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: " + kind + " ")
                    && blad.contains(QString("zmiana %1 operatora zr_urzednik_a").arg(kz)))
            << sql.toStdString() << " -> " << blad.toStdString();
        b.rollbackTrans();
        b.beginTrans();
    }
}

// Rows referring by the references added to the declaration to a row no
// longer there (written out here, not read from the declaration).
QString dangling(Connection &owner)
{
    return valueOf(owner, R"(
select string_agg(x.w, ', ' order by x.w) from (
  select 'm_dzialka.kn ' || r.kod as w from m_dzialka r
   where coalesce(r.kn, 0) <> 0 and not exists (select 1 from m_nie n where n.kod = r.kn)
  union all select 'm_grupa.kgr ' || r.kod from m_grupa r
   where not exists (select 1 from m_osp p where p.kod = r.kgr)
     and not exists (select 1 from m_grupa g where g.kgr = r.kgr and g.kod <> r.kod)
  union all select 'm_slownik_rgr.kodn ' || r.kod from m_slownik_rgr r
   where r.kodn is not null and not exists (select 1 from m_slownik_rgr g where g.kod = r.kodn)
  union all select 'm_wycena.kdok ' || r.kod from m_wycena r
   where coalesce(r.kdok, 0) <> 0 and not exists (select 1 from m_dokument d where d.kod = r.kdok)
  union all select 'm_zmiana.kdok ' || r.kod from m_zmiana r
   where coalesce(r.kdok, 0) <> 0 and not exists (select 1 from m_dokument d where d.kod = r.kdok)
  union all select 'm_dokument_obiekt.kdok ' || r.kod from m_dokument_obiekt r
   where not exists (select 1 from m_dokument d where d.kod = r.kdok)
  union all select 'm_sprawa_obiekt.ksp ' || r.kod from m_sprawa_obiekt r
   where not exists (select 1 from m_sprawa d where d.kod = r.ksp)
  union all select 'm_umowa_obiekt.kum ' || r.kod from m_umowa_obiekt r
   where not exists (select 1 from m_umowa d where d.kod = r.kum)) x)")
        .toString();
}

class ChangeReferences : public sqltest::SqlSuite<ChangeReferences> {
public:
    static QString databaseName() { return "t_sql_change_references"; }
    static bool endsOpenChanges() { return true; }

protected:
    static platform::db::ConnectionParams clerk(const char *login)
    {
        return clerkParams(login, {"m_przeglad", "m_zmiana", "m_slowniki"});
    }

    // A row a change makes (its key), and another clerk's write referring to
    // it in his own change kb.
    struct Reference {
        const char *name;
        std::function<QString(int kz)> make;
        std::function<QString(int row, int kb)> refer;
        QString kept; // true when the row made is still there, made outside any change
    };
    std::vector<Reference> references()
    {
        const int parcel = wolny("M_DZIALKA");
        const int person = wolny("M_OSF");
        return {
            {"a parcel of its real estate",
             [](int kz) { return QString("insert into M_NIE (oznacz, kz1) values ('N-996', %1) returning kod").arg(kz); },
             [parcel](int n, int kb) {
                 return QString("update M_DZIALKA set kn = %1, kz2 = %2 where kod = %3").arg(n).arg(kb).arg(parcel);
             },
             "select count(*) > 0 from M_NIE where kod = %1 and kz1 = 1"},
            {"a member of its group entity",
             [](int kz) { return QString("insert into M_OSP (nazwa, kz1) values ('Grupa 996', %1) returning kod").arg(kz); },
             [person](int g, int kb) {
                 return QString("insert into M_GRUPA (kgr, osoba, kz1) values (%1, %2, %3)").arg(g).arg(person).arg(kb);
             },
             "select count(*) > 0 from M_OSP where kod = %1 and kz1 = 1"},
            {"a subgroup of its land-use group",
             [](int kz) {
                 return QString("insert into M_SLOWNIK_RGR (krst, opis, kz2) values ('9.96', 'Grupa 996', %1) "
                                "returning kod").arg(kz);
             },
             [](int g, int kb) {
                 return QString("insert into M_SLOWNIK_RGR (kodN, krst, opis, kz2) values (%1, '9.96.1', 'Podgrupa', %2)")
                     .arg(g).arg(kb);
             },
             "select count(*) > 0 from M_SLOWNIK_RGR where kod = %1"},
            {"a valuation resting on its document",
             [](int kz) {
                 return QString("insert into M_DOKUMENT (sygnatura, opis, kz1) values ('REP/996', 'akt', %1) "
                                "returning kod").arg(kz);
             },
             [parcel](int d, int kb) {
                 return QString("insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc, kdok, kz1) "
                                "values (1, %1, 1, '2024-01-02', 5, %2, %3)").arg(parcel).arg(d).arg(kb);
             },
             "select count(*) > 0 from M_DOKUMENT where kod = %1 and kz1 = 1"},
            {"another change resting on its document",
             [](int kz) {
                 return QString("insert into M_DOKUMENT (sygnatura, opis, kz1) values ('REP/997', 'akt', %1) "
                                "returning kod").arg(kz);
             },
             [](int d, int kb) { return QString("update M_ZMIANA set kdok = %1 where kod = %2").arg(d).arg(kb); },
             "select count(*) > 0 from M_DOKUMENT where kod = %1 and kz1 = 1"},
            // By foreign keys checked at commit.
            {"a link of its document",
             [](int kz) {
                 return QString("insert into M_DOKUMENT (sygnatura, opis, kz1) values ('REP/998', 'akt', %1) "
                                "returning kod").arg(kz);
             },
             [parcel](int d, int kb) {
                 return QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1) values (%1, %2, 1, %3)")
                     .arg(d).arg(parcel).arg(kb);
             },
             "select count(*) > 0 from M_DOKUMENT where kod = %1 and kz1 = 1"},
            {"a parcel of its case",
             [](int kz) {
                 return QString("insert into M_SPRAWA (typ, rodzaj, opis, kz1) select 1, min(rodzaj), 'Sprawa 996', %1 "
                                "from M_SPRAWA returning kod").arg(kz);
             },
             [parcel](int sp, int kb) {
                 return QString("insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj, kz1) values (%1, %2, 1, %3)")
                     .arg(sp).arg(parcel).arg(kb);
             },
             "select count(*) > 0 from M_SPRAWA where kod = %1 and kz1 = 1"},
            {"a parcel of its contract",
             [](int kz) {
                 return QString("insert into M_UMOWA (sygnatura, kz1) values ('GN.996', %1) returning kod").arg(kz);
             },
             [parcel](int u, int kb) {
                 return QString("insert into M_UMOWA_OBIEKT (kum, obiekt, obiekt_rodzaj, kz1) values (%1, %2, 1, %3)")
                     .arg(u).arg(parcel).arg(kb);
             },
             "select count(*) > 0 from M_UMOWA where kod = %1 and kz1 = 1"},
            // By foreign keys on columns generated from the link's kind.
            {"a document's link to its valuation",
             [parcel](int kz) {
                 return QString("insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc, kz1) "
                                "values (1, %1, 1, '2024-01-03', 7, %2) returning kod").arg(parcel).arg(kz);
             },
             [](int w, int kb) {
                 return QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1) "
                                "values ((select min(kod) from M_DOKUMENT), %1, 5, %2)").arg(w).arg(kb);
             },
             "select count(*) > 0 from M_WYCENA where kod = %1 and kz1 = 1"},
            {"a document's link to its holder row",
             [parcel, person](int kz) {
                 return QString("insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, ul, um, kz1) "
                                "values (%1, 1, %2, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0), "
                                "1, 1, %3) returning kod").arg(parcel).arg(person).arg(kz);
             },
             [](int h, int kb) {
                 return QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1) "
                                "values ((select min(kod) from M_DOKUMENT), %1, 4, %2)").arg(h).arg(kb);
             },
             "select count(*) > 0 from M_PODMIOT where kod = %1 and kz1 = 1"},
        };
    }
    // A's open change, held as his program holds it.
    int opened(Connection &a, const char *opis = "A")
    {
        const int kz = intOf(a, QString("insert into M_ZMIANA (stan, opis) values (1, '%1') returning kod").arg(opis));
        exec(a, QString("select M_trzymaj_zmiane(%1)").arg(kz));
        return kz;
    }

};

// Every column of a key's shape is declared one of the three ways; a column
// added later and declared none of them is named.
TEST_F(ChangeReferences, TheDeclarationIsWhole)
{
    EXPECT_EQ(valueOf(owner, "select string_agg(tabela || '.' || kolumna, ', ') from odwolania_niezadeklarowane()")
                  .toString()
                  .toStdString(),
              "");
    exec(owner, "begin");
    exec(owner, "alter table M_WYCENA add column kopinia integer, add column osoba_biegla integer");
    EXPECT_EQ(valueOf(owner, "select string_agg(tabela || '.' || kolumna, ', ' order by kolumna) "
                             "from odwolania_niezadeklarowane()")
                  .toString()
                  .toStdString(),
              "m_wycena.kopinia, m_wycena.osoba_biegla");
    exec(owner, "rollback");
    // A column referring to several tables by its row's kind is followed kind
    // by kind: one kind taken out of the declaration is named.
    exec(owner, "begin");
    exec(owner, "delete from odwolania_bez_klucza where tabela = 'm_podmiot' and kolumna = 'obiekt' and cel = 'm_dzialka'");
    EXPECT_EQ(valueOf(owner, "select string_agg(tabela || '.' || kolumna, ', ') from odwolania_niezadeklarowane()")
                  .toString()
                  .toStdString(),
              "m_podmiot.obiekt (rodzaj_obiekt = 1)");
    exec(owner, "rollback");
    // Every declared reason is a clerk's sentence, not empty.
    EXPECT_EQ(intOf(owner, "select count(*) from odwolania_pominiete where length(btrim(powod)) < 20"), 0);
}

// Another clerk refers in his own change to a row A's change made: the
// abandonment keeps the row, as made outside any change, and nothing dangles.
TEST_F(ChangeReferences, RowsItMadeThatAnotherClerkRefersToAreKept)
{
    auto a = connect(clerk("zr_urzednik_a"));
    auto b = connect(clerk("zr_urzednik_b"));
    for (const Reference &r : references()) {
        SCOPED_TRACE(r.name);
        const int kb = intOf(*b, "insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod");
        const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod");
        exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(kz));
        const int row = intOf(*a, r.make(kz));
        exec(*b, r.refer(row, kb));
        EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
        EXPECT_TRUE(valueOf(owner, r.kept.arg(row)).toBool());
        EXPECT_EQ(dangling(owner).toStdString(), "");
        exec(*b, QString("select M_porzuc_zmiane(%1)").arg(kb));
    }
}

// The other clerk's write and the abandonment meet, each holding its
// transaction open across the other: a write first is waited for and keeps
// the row; an abandonment first refuses the write in Polish, whole.
TEST_F(ChangeReferences, AWriteReferringToItsRowRacesTheAbandonmentSafely)
{
    for (const bool writeFirst : {true, false})
        for (const Reference &r : references()) {
            SCOPED_TRACE(std::string(r.name) + (writeFirst ? ", the write first" : ", the abandonment first"));
            clerkmodel::Session porzucenie(clerk("zr_urzednik_a"));
            clerkmodel::Session zapis(clerk("zr_urzednik_b"));
            const int kb = std::stoi(*zapis.run("insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod").first());
            const int kz = std::stoi(*porzucenie.run("insert into M_ZMIANA (stan, opis) values (1, 'wyścig') "
                                                     "returning kod").first());
            ASSERT_TRUE(porzucenie.run("select M_trzymaj_zmiane(" + std::to_string(kz) + ")").ok);
            const auto made = porzucenie.run(r.make(kz).toStdString());
            ASSERT_TRUE(made.ok) << made.message;
            const int row = std::stoi(*made.first());
            // A key checked at commit refuses there.
            ASSERT_NO_FATAL_FAILURE(sqltest::writeMeetsAbandonment(owner, zapis, porzucenie,
                                                                   r.refer(row, kb).toStdString(), kz, writeFirst,
                                                                   true));
            if (writeFirst) {
                EXPECT_TRUE(valueOf(owner, r.kept.arg(row)).toBool());
            }
            EXPECT_EQ(dangling(owner).toStdString(), "");
            zapis.run("select M_porzuc_zmiane(" + std::to_string(kb) + ")");
        }
}

// A person's correspondence address, written by the program holding the
// change, goes with it: the changed one comes back, a new person's goes with
// him and refuses nothing. Meanwhile another clerk, his transaction open,
// neither writes nor locks it.
TEST_F(ChangeReferences, ACorrespondenceAddressGoesWithTheChange)
{
    auto a = connect(clerk("zr_urzednik_a"));
    auto b = connect(clerk("zr_urzednik_b"));
    const int q = intOf(owner, "select min(obiekt) from M_ADRES_KORESP where rodzaj_obiekt = 1");
    const QString przed = valueOf(owner, QString("select nrd from M_ADRES_KORESP where obiekt = %1").arg(q)).toString();
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'adresy') returning kod");
    exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(kz));
    const int p = intOf(*a, QString("select M_zapisz_osobaF(%1, 0, 1, 'Adresowy', 'Jan')").arg(kz));
    exec(*a, QString("insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, nrd) select %1, 1, km, '7' "
                     "from M_ADRES_KORESP where obiekt = %2").arg(p).arg(q));
    exec(*a, QString("update M_ADRES_KORESP set nrd = '99' where obiekt = %1").arg(q));

    b->beginTrans();
    expectRefusedAsTheChanges(*b, {QString("update M_ADRES_KORESP set nrd = '98' where obiekt = %1").arg(q),
                                   QString("select 1 from M_ADRES_KORESP where obiekt = %1 for update").arg(q)},
                              "adres korespondencyjny", kz);
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    b->rollbackTrans();
    EXPECT_EQ(valueOf(owner, QString("select nrd from M_ADRES_KORESP where obiekt = %1").arg(q)).toString(), przed);
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_ADRES_KORESP where obiekt = %1").arg(p)), 0);
}

// A document's file stored by the program holding the change goes with it:
// a file it replaced comes back, byte for byte, a file it stored for a
// document without one goes. Meanwhile another clerk, his transaction open,
// neither removes, replaces nor locks it.
TEST_F(ChangeReferences, AFileStoredWithTheChangeGoesWithIt)
{
    auto a = connect(clerk("zr_urzednik_a"));
    auto b = connect(clerk("zr_urzednik_b"));
    const int zastapiony = intOf(owner, "select min(File_Id) from M_Files");
    const int bezPliku = intOf(owner, "select min(kod) from M_DOKUMENT d where not exists "
                                      "(select 1 from M_Files f where f.File_Id = d.kod)");
    const QString przed = valueOf(owner, QString("select File_Name || md5(File_Content) || File_Upload_Date || Person "
                                                 "from M_Files where File_Id = %1").arg(zastapiony)).toString();
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'pliki') returning kod");
    exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(kz));
    exec(*a, QString("select FILESUploadFile(%1, 'nowy.pdf', 2, '\\x0102'::bytea)").arg(zastapiony));
    exec(*a, QString("select FILESUploadFile(%1, 'dodany.pdf', 1, '\\x03'::bytea)").arg(bezPliku));

    b->beginTrans();
    expectRefusedAsTheChanges(*b, {QString("select FILESDelete(%1)").arg(zastapiony),
                                   QString("select FILESUploadFile(%1, 'trzeci.pdf', 1, '\\x04'::bytea)").arg(bezPliku),
                                   QString("select 1 from M_Files where File_Id = %1 for update").arg(zastapiony)},
                              "plik dokumentu", kz);
    EXPECT_EQ(errorOf(*a, QString("select M_porzuc_zmiane(%1)").arg(kz)).toStdString(), "");
    b->rollbackTrans();
    EXPECT_EQ(valueOf(owner, QString("select File_Name || md5(File_Content) || File_Upload_Date || Person "
                                     "from M_Files where File_Id = %1").arg(zastapiony)).toString(), przed);
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_Files where File_Id = %1").arg(bezPliku)), 0);
}

// The names, registers and courts a change's saves added stay when it is
// abandoned, as odwolania_pominiete says of them: another clerk's save using
// them, his transaction open across the abandonment (through the person's
// save, and by a plain update that takes no lock of the name), is neither
// waited for nor left pointing at a name that is gone.
TEST_F(ChangeReferences, TheNamesAChangeAddedStayForAnotherClerksSave)
{
    const QString powod = valueOf(owner, "select string_agg(distinct powod, '|') from odwolania_pominiete "
                                         "where tabela in ('m_osf', 'm_osp') and kolumna in "
                                         "('kn', 'ki1', 'ki2', 'kio', 'kim', 'rejestr', 'sad_rejestr')")
                              .toString();
    EXPECT_TRUE(powod.contains("słowników nie cofa porzucenie zmiany") && !powod.contains('|')) << powod.toStdString();
    auto a = connect(clerk("zr_urzednik_a"));
    const int kz = opened(*a, "nazwy");
    const auto nazwa = [&](int typ, const char *opis) {
        return intOf(*a, QString("select slownik_nazwy(%1, '%2')").arg(typ).arg(opis));
    };
    const int nazwisko = nazwa(16, "Porzucany996"), imie = nazwa(17, "Porzucana996"), rejestr = nazwa(18, "Rejestr 996"),
              sad = nazwa(19, "Sąd Rejonowy 996");
    const int osoba = wolny("M_OSF");
    clerkmodel::Session b(clerk("zr_urzednik_b"));
    ASSERT_TRUE(b.run("begin").ok);
    const auto spolka = b.run(QString("select M_zapisz_osobaP(0, (select min(s.kod) from M_SLOWNIK s where s.typ = 12 "
                                      "and klasa_rodzaju_osoby(s.kod) = 'P'), 'Spółka 996', rejestr => %1, "
                                      "sad_rejestr => %2)").arg(rejestr).arg(sad).toStdString());
    ASSERT_TRUE(spolka.ok) << spolka.message;
    const auto osf = b.run(QString("update M_OSF set kn = %1, ki2 = %2 where kod = %3").arg(nazwisko).arg(imie).arg(osoba)
                               .toStdString());
    ASSERT_TRUE(osf.ok) << osf.message;
    clerkmodel::Session porzucenie(clerk("zr_urzednik_a"));
    exec(*a, QString("select M_trzymaj_zmiane(%1, false)").arg(kz));
    porzucenie.send("select M_porzuc_zmiane(" + std::to_string(kz) + ")");
    ASSERT_TRUE(porzucenie.ready(5000));
    const auto porzucona = porzucenie.take();
    EXPECT_TRUE(porzucona.ok) << porzucona.message;
    EXPECT_TRUE(b.run("commit").ok);
    EXPECT_EQ(intOf(owner, QString("select count(*) from M_SLOWNIK where kod in (%1, %2, %3, %4)")
                               .arg(nazwisko).arg(imie).arg(rejestr).arg(sad)),
              4);
    EXPECT_EQ(valueOf(owner, R"(
select string_agg(x.w, ', ') from (
  select 'm_osf ' || f.kod as w from m_osf f cross join lateral unnest(array[f.kn, f.ki1, f.ki2, f.kio, f.kim]) k
   where coalesce(k, 0) <> 0 and not exists (select 1 from m_slownik s where s.kod = k)
  union all select 'm_osp ' || p.kod from m_osp p cross join lateral unnest(array[p.rejestr, p.sad_rejestr]) k
   where coalesce(k, 0) <> 0 and not exists (select 1 from m_slownik s where s.kod = k)) x)")
                  .toString()
                  .toStdString(),
              "");
}

// A place a change emptied (a document's one file, a person's one
// correspondence address) is the change's until it ends: another clerk,
// outside any change or in his own, whose write waited for the emptying
// still in progress, is refused in Polish naming the change, and the
// abandonment then puts the row back.
TEST_F(ChangeReferences, APlaceTheChangeEmptiedIsNotTakenByAnother)
{
    const int plik = intOf(owner, "select min(File_Id) from M_Files");
    const int osoba = intOf(owner, "select min(obiekt) from M_ADRES_KORESP where rodzaj_obiekt = 1");
    const struct {
        const char *name;
        QString empty, fill, state;
    } cases[] = {
        {"a document's file", QString("select FILESDelete(%1)").arg(plik),
         QString("select FILESUploadFile(%1, 'cudzy.pdf', 1, '\\x05'::bytea)").arg(plik),
         QString("select string_agg(File_Name || md5(File_Content) || Person, ',') from M_Files where File_Id = %1")
             .arg(plik)},
        {"a person's correspondence address",
         QString("delete from M_ADRES_KORESP where obiekt = %1 and rodzaj_obiekt = 1").arg(osoba),
         QString("insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, nrd) select %1, 1, min(kod), '5' from M_MIASTO")
             .arg(osoba),
         QString("select string_agg(to_jsonb(k)::text, ',') from M_ADRES_KORESP k where obiekt = %1").arg(osoba)},
    };
    for (const bool wlasnaZmiana : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wlasnaZmiana ? ", B in his own change" : ", B outside any change"));
            const QString przed = valueOf(owner, c.state).toString();
            clerkmodel::Session a(clerk("zr_urzednik_a"));
            clerkmodel::Session b(clerk("zr_urzednik_b"));
            const int kz = std::stoi(*a.run("insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod").first());
            ASSERT_TRUE(a.run("select M_trzymaj_zmiane(" + std::to_string(kz) + ")").ok);
            if (wlasnaZmiana) {
                const auto kb = b.run("insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod").first();
                ASSERT_TRUE(b.run("select M_trzymaj_zmiane(" + *kb + ")").ok);
            }
            ASSERT_TRUE(a.run("begin").ok);
            ASSERT_TRUE(a.run(c.empty.toStdString()).ok);
            ASSERT_TRUE(b.run("begin").ok);
            b.send(c.fill.toStdString());
            EXPECT_FALSE(b.ready(300));
            ASSERT_TRUE(a.run("commit").ok);
            const auto w = b.take();
            EXPECT_FALSE(w.ok);
            EXPECT_EQ(w.message.rfind("To miejsce (", 0), 0u) << w.message;
            EXPECT_NE(w.message.find("trzyma otwarta zmiana " + std::to_string(kz) + " operatora zr_urzednik_a"),
                      std::string::npos)
                << w.message;
            b.run("rollback");
            const auto porzucona = a.run("select M_porzuc_zmiane(" + std::to_string(kz) + ")");
            EXPECT_TRUE(porzucona.ok) << porzucona.message;
            EXPECT_EQ(valueOf(owner, c.state).toString().toStdString(), przed.toStdString());
            if (wlasnaZmiana)
                b.run("select M_porzuc_zmiane(min(kod)) from M_ZMIANA where stan = 1 and kto = 'zr_urzednik_b'");
        }
}

// Another clerk's file on a document the change made, stored in his
// transaction open across the abandonment or before it, outside any change
// or in his own: never deleted with the document. The abandonment waits for
// him and is refused naming his file; one that went first refuses his file
// in Polish. Nothing is left dangling either way.
TEST_F(ChangeReferences, AnotherClerksFileOnTheChangesDocumentIsNeverLost)
{
    for (const bool wlasnaZmiana : {false, true})
        for (const bool plikPierwszy : {true, false}) {
            SCOPED_TRACE(std::string(wlasnaZmiana ? "B in his own change" : "B outside any change")
                         + (plikPierwszy ? ", the file first" : ", the abandonment first"));
            clerkmodel::Session a(clerk("zr_urzednik_a"));
            clerkmodel::Session b(clerk("zr_urzednik_b"));
            const std::string kz = *a.run("insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod").first();
            ASSERT_TRUE(a.run("select M_trzymaj_zmiane(" + kz + ")").ok);
            if (wlasnaZmiana) {
                const auto kb = b.run("insert into M_ZMIANA (stan, opis) values (1, 'B') returning kod").first();
                ASSERT_TRUE(b.run("select M_trzymaj_zmiane(" + *kb + ")").ok);
            }
            const std::string dok =
                *a.run("insert into M_DOKUMENT (sygnatura, opis, kz1) values ('REP/995', 'akt', " + kz + ") returning kod")
                     .first();
            const std::string zapis = "select FILESUploadFile(" + dok + ", 'cudzy.pdf', 1, '\x05'::bytea)";
            const std::string porzuc = "select M_porzuc_zmiane(" + kz + ")";
            ASSERT_TRUE(b.run("begin").ok);
            if (plikPierwszy) {
                const auto w = b.run(zapis);
                ASSERT_TRUE(w.ok) << w.message;
                a.send(porzuc);
                EXPECT_FALSE(a.ready(300));
                EXPECT_TRUE(b.run("commit").ok);
                const auto r = a.take();
                EXPECT_FALSE(r.ok);
                EXPECT_NE(r.message.find("pliki dokumentów (plik dokumentu «cudzy.pdf» dokumentu REP/995)"),
                          std::string::npos)
                    << r.message;
                EXPECT_EQ(intOf(owner, QString("select count(*) from M_Files where File_Id = %1")
                                           .arg(QString::fromStdString(dok))),
                          1);
                // His file removed, the change goes.
                ASSERT_TRUE(b.run("select FILESDelete(" + dok + ")").ok);
                const auto r2 = a.run(porzuc);
                EXPECT_TRUE(r2.ok) << r2.message;
            } else {
                ASSERT_TRUE(a.run("begin").ok);
                ASSERT_TRUE(a.run(porzuc).ok);
                b.send(zapis);
                EXPECT_FALSE(b.ready(300));
                EXPECT_TRUE(a.run("commit").ok);
                const auto w = b.take();
                EXPECT_FALSE(w.ok);
                EXPECT_NE(w.message.find("już nie ma"), std::string::npos) << w.message;
                b.run("rollback");
            }
            EXPECT_EQ(intOf(owner, "select count(*) from M_Files f where not exists "
                                   "(select 1 from M_DOKUMENT d where d.kod = f.File_Id)"),
                      0);
            EXPECT_EQ(intOf(owner, QString("select count(*) from M_DOKUMENT where kod = %1")
                                       .arg(QString::fromStdString(dok))),
                      0);
            if (wlasnaZmiana)
                b.run("select M_porzuc_zmiane(min(kod)) from M_ZMIANA where stan = 1 and kto = 'zr_urzednik_b'");
        }
}

// A row another clerk's change holds, deleted by a clerk, is refused naming
// the row as he knows it, though it is gone by the time the refusal is
// written, and before the foreign keys of rows referring to it (a parcel's
// details) would refuse it in the server's words. Every table with stamps.
TEST_F(ChangeReferences, ARefusedDeleteNamesItsRow)
{
    auto a = connect(clerk("zr_urzednik_a"));
    auto b = connect(clerk("zr_urzednik_b"));
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'A') returning kod");
    const QStringList tabele =
        valueOf(owner, "select string_agg(nazwa || ':' || case when kz2 then 'kz2' when kz1 then 'kz1' else 'kz' end, "
                       "',' order by nazwa) from zmiana_tabele_stemplowane() where klucz = 'kod'")
            .toString()
            .split(',');
    EXPECT_GE(tabele.size(), 25);
    for (const QString &t : tabele) {
        const QString tabela = t.section(':', 0, 0), stempel = t.section(':', 1, 1);
        SCOPED_TRACE(tabela.toStdString());
        // A parcel with details, whose keys refer to it; a land-use group
        // in use is refused as such before.
        const int kod = intOf(owner, QString("select min(kod) from %1 m where not exists (select 1 from M_ZMIANA z "
                                             "where z.stan in (0, 1) and z.kod in (select (to_jsonb(m) ->> c)::integer "
                                             "from unnest(array['kz', 'kz1', 'kz2']) c)) and (%2)")
                                         .arg(tabela, tabela == "m_dzialka"
                                                          ? "exists (select 1 from M_DZ_UZ u where u.kd = m.kod)"
                                                      : tabela == "m_slownik_rgr"
                                                          ? "not exists (select 1 from M_DZ_RGR r where r.krgr = m.kod) "
                                                            "and not exists (select 1 from M_SLOWNIK_RGR g where g.kodn = m.kod)"
                                                          : "true"));
        if (kod == 0)
            continue;
        const QString nazwa = valueOf(owner, QString("select opis_wiersza('%1', to_jsonb(m)) from %1 m where kod = %2")
                                                 .arg(tabela).arg(kod))
                                  .toString();
        exec(owner, QString("update %1 set %2 = %3 where kod = %4").arg(tabela, stempel).arg(kz).arg(kod));
        b->beginTrans();
        const QString blad = errorOf(*b, QString("delete from %1 where kod = %2").arg(tabela).arg(kod));
        b->rollbackTrans();
        // A member is named with his marriage or group as it stands without him.
        const QString wiersz = tabela == "m_grupa" ? nazwa.section(" (", 0, 0) + " (" : nazwa + " — zmiana ";
        EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: " + wiersz)) << blad.toStdString();
        EXPECT_TRUE(blad.contains(QString("zmiana %1 operatora zr_urzednik_a.").arg(kz))) << blad.toStdString();
    }
}

// A write referring to a row of any table by a key that never existed, or
// that is gone, is refused in Polish (…już nie ma), never in the server's
// words for the foreign key: also by the keys of a document's links that
// follow the link's kind, and by the keys to the dictionaries.
TEST_F(ChangeReferences, AKeyToNoRowIsRefusedInPolish)
{
    auto b = connect(clerk("zr_urzednik_b"));
    const int dzialka = wolny("M_DZIALKA");
    const QString link = "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                         "values ((select min(kod) from M_DOKUMENT), 999999, %1)";
    for (const QString &sql :
         {link.arg(4), link.arg(5), link.arg(7), link.arg(1),
          QString("update M_DZIALKA set ko = 999999 where kod = %1").arg(dzialka),
          QString("insert into M_DZ_UZ (kd, ku) values (%1, 999999)").arg(dzialka),
          QString("insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km) values (%1, 1, 999999)").arg(wolny("M_OSF"))}) {
        SCOPED_TRACE(sql.toStdString());
        b->beginTrans();
        const QString blad = errorOf(*b, sql);
        b->rollbackTrans();
        EXPECT_TRUE(blad.startsWith("Nie można zapisać wiersza (") && blad.contains("już nie ma"))
            << blad.toStdString();
    }
}

// Rows of an open change in tables with only some stamps or none (an
// address, a land-use group, an instalment): another clerk's lock, in his
// open transaction, is refused at once in Polish naming the row, and the
// abandonment does not wait for him.
TEST_F(ChangeReferences, AnotherClerksLockOnAPartlyStampedRowIsRefusedAtOnce)
{
    auto a = connect(clerk("zr_urzednik_a"));
    const int kz = intOf(*a, "insert into M_ZMIANA (stan, opis) values (1, 'blokady') returning kod");
    exec(*a, QString("select M_trzymaj_zmiane(%1)").arg(kz));
    const int adres = intOf(*a, QString("select M_kod_adresu((select min(kod) from M_ULICA), '977', '00-977', %1)").arg(kz));
    const int rgr = intOf(owner, "select max(kod) from M_SLOWNIK_RGR");
    exec(*a, QString("update M_SLOWNIK_RGR set wartosc = coalesce(wartosc, 0) + 1, kz2 = %1 where kod = %2").arg(kz).arg(rgr));
    const int rata = intOf(owner, "select min(kod) from M_RATY");
    exec(*a, QString("update M_RATY set kwota_brutto = kwota_brutto + 1 where kod = %1").arg(rata));
    const struct {
        const char *tabela;
        int kod;
        const char *nazwa; // how the refusal begins to name it
    } cases[] = {
        {"M_ADRES", adres, "adres "},
        {"M_SLOWNIK_RGR", rgr, "grupa użytkowa w słowniku "},
        {"M_RATY", rata, "rata za rok "},
    };
    for (const char *mode : {"for update", "for share", "for key share"})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.tabela) + " " + mode);
            clerkmodel::Session b(clerk("zr_urzednik_b"));
            ASSERT_TRUE(b.run("begin").ok);
            const auto r = b.run(QString("select kod from %1 where kod = %2 %3").arg(c.tabela).arg(c.kod).arg(mode)
                                     .toStdString());
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message.rfind(std::string("Wiersze należą do otwartej zmiany: ") + c.nazwa, 0), 0u) << r.message;
            EXPECT_EQ(r.message.find(" nr "), std::string::npos) << r.message;
        }
    // B holds his transaction open over none of them: the abandonment is not held up.
    clerkmodel::Session b(clerk("zr_urzednik_b"));
    ASSERT_TRUE(b.run("begin").ok);
    ASSERT_TRUE(b.run("select count(*) from M_RATY").ok);
    clerkmodel::Session porzucenie(clerk("zr_urzednik_a"));
    exec(*a, QString("select M_trzymaj_zmiane(%1, false)").arg(kz));
    porzucenie.send("select M_porzuc_zmiane(" + std::to_string(kz) + ")");
    EXPECT_TRUE(porzucenie.ready(5000));
    EXPECT_TRUE(porzucenie.take().ok);
    b.run("rollback");
}

// Every row of every table a change reaches is named as a clerk knows it:
// by its kind and what it is called, never by a key or a column's name.
TEST_F(ChangeReferences, EveryRowIsNamedAsAClerkKnowsIt)
{
    const QStringList tabele = valueOf(owner, "select string_agg(nazwa, ',' order by nazwa) from ("
                                              "select nazwa from zmiana_tabele_stemplowane() where klucz = 'kod' union "
                                              "select nazwa from zmiana_tabele_sesji()) t")
                                   .toString()
                                   .split(',');
    EXPECT_GE(tabele.size(), 25);
    for (const QString &t : tabele) {
        SCOPED_TRACE(t.toStdString());
        // Its first rows, set-based: named by their kind and what they are
        // called; neither " nr <key>" nor a column name of the table.
        const QString zle = valueOf(owner, QString(R"(
select string_agg(x.opis, ' | ')
  from (select opis_wiersza('%1', to_jsonb(r)) as opis, (to_jsonb(r) ->> 'kod') as kod
          from public.%1 r order by r.kod limit 5) x
 where x.opis is null or x.opis like 'wiersz rejestru%' or x.opis ~ (' nr ' || x.kod || '\M')
    or exists (select 1 from pg_attribute a
                where a.attrelid = 'public.%1'::regclass and a.attnum > 0 and not a.attisdropped
                  and (a.attname ~ '_' or a.attname ~ '^k') and x.opis ~* ('\m' || a.attname || '\M')))")
                                                   .arg(t))
                                .toString();
        EXPECT_EQ(zle.toStdString(), "");
    }
}

// Rows clerks met named by their keys before, as they know them.
TEST_F(ChangeReferences, TheRowsNamedByTheirKeysBeforeAreNamedAsKnown)
{
    const struct {
        const char *sql;
        const char *opis;
    } cases[] = {
        {"select opis_wiersza('m_umowa', to_jsonb(r)) from m_umowa r where sygnatura = 'GN.6845.3.2024'",
         "umowa GN.6845.3.2024"},
        {"select opis_wiersza('m_dokument', to_jsonb(r)) from m_dokument r where sygnatura = 'Rep. A 1204/1994'",
         "dokument Rep. A 1204/1994"},
        {"select opis_wiersza('m_plan', to_jsonb(r)) from m_plan r where symbol = 'MN' order by kod limit 1",
         "wpis planu zagospodarowania MN (jednostka "},
        {"select opis_wiersza('m_dzialka', to_jsonb(r)) from m_dzialka r where arkusz is not null and numer <> '' "
         "order by kod limit 1",
         "działka "},
        {"select opis_wiersza('m_raty', to_jsonb(r)) from m_raty r order by kod limit 1", "rata za rok "},
        {"select opis_wiersza('m_adres', to_jsonb(r)) from m_adres r join m_ulica u on u.kod = r.ku "
         "where u.nazwa = 'Polna' order by r.kod limit 1",
         "adres ul. Polna "},
    };
    for (const auto &c : cases) {
        const QString opis = valueOf(owner, c.sql).toString();
        EXPECT_TRUE(opis.startsWith(QString::fromUtf8(c.opis))) << c.sql << " -> " << opis.toStdString();
    }
    // A parcel with its sheet, as the parcel list writes it, and its unit.
    const QString dzialka = valueOf(owner, "select opis_dzialki(d.kod) || '|' || d.numer || '.AR_' || d.arkusz "
                                           "from m_dzialka d join m_obreby o on o.kod = d.ko "
                                           "where o.nd_ark = 1 and d.arkusz is not null and d.numer <> '' "
                                           "order by d.kod limit 1")
                                .toString();
    const QStringList czesci = dzialka.split('|');
    ASSERT_EQ(czesci.size(), 2);
    EXPECT_TRUE(czesci[0].startsWith(czesci[1] + " (obręb ") && czesci[0].contains(", jednostka "))
        << dzialka.toStdString();
    // A land-use group still used is not deleted, in Polish.
    auto s = connect(clerk("zr_urzednik_a"));
    const QString blad = errorOf(*s, "delete from M_SLOWNIK_RGR where kod = (select min(krgr) from M_DZ_RGR)");
    EXPECT_TRUE(blad.startsWith("Grupy użytkowej ") && blad.contains("nie można usunąć: jest używana (grupa użytkowa "
                                                                      "działki "))
        << blad.toStdString();
}

} // namespace
