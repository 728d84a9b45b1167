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
        };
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
