// The server's rules of which rows a register change holds, tried as clerks
// would with psql and their own logins: a row is stamped only with the
// writer's own open change and carries one at a time, the rows of an open
// change (links it closed, tables with some stamps) are written only in it,
// and a refusal names the row as the clerk knows it.
#include "tests/sql/ChangeRules.h"
#include "tests/support/DrugiUrzednik.h"

#include <QRegularExpression>

namespace {

QString ChangeRules::databaseName() { return "t_sql_change_rules"; }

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

} // namespace
