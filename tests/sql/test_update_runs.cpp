// Update runs from the land register against the real server: the buffers a
// run prepares, the register rows each step writes, abandoning a run, one open
// run at a time, steps refused out of order or without the right.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/sql/ClerkSession.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/DrugiUrzednik.h"
#include "tests/support/TestText.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace platform::db;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

const QString kBaza = "t_sql_update_runs";

const char *const kFixture = kUpdateRunsFixture;

class UpdateRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::serverConfigured())
            GTEST_SKIP() << "no database server";
        admin_ = testsupport::createDatabase(kBaza);
        testsupport::execAsAdmin(kBaza, QString::fromUtf8(kFixture));
        db.setParams(admin_);
        db.open();
    }

    // The rows of a query as "a:b:c" joined by " | ", in the query's order.
    QString rows(const QString &select)
    {
        return valueOf(db, "select coalesce(string_agg(r, ' | '), '') from (" + select + ") x(r)")
            .toString();
    }

    int otworz() { return intOf(db, "select IMP_OTWORZ('Aktualizacja testowa')"); }
    // Marks what the review lets the clerk mark, as its "Zaznacz wszystkie"
    // does: each list, and the holder lists parcel by parcel.
    void zaznaczWszystko(int kop)
    {
        exec(db, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, l, true) from unnest(array['QFZ', 'QPZ', 'QDU']) l;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPN', true, d.kd) from IMP_DZIALKA d "
                         " where d.kop = %1 and d.jest is null;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ1', true, d.kd), "
                         "       IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ2', true, d.kd, d.kd1) from IMP_DZIALKA d "
                         " where d.kop = %1 and d.jest = 1;"
                         "select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPU', true, u.kdM) from IMP_DZIALKA_USUN u "
                         " where u.kop = %1;").arg(kop));
    }

    // A run opened, started, everything marked and its persons written: it
    // waits for the parcel step.
    int osobyZapisane()
    {
        const int kop = otworz();
        exec(db, QString("select IMP_START(%1)").arg(kop));
        zaznaczWszystko(kop);
        exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
        return kop;
    }

    ConnectionParams admin_;
    Connection db;
};

} // namespace

TEST_F(UpdateRuns, StartFillsTheBuffersFromTheLandRegister)
{
    const int kop = otworz();
    EXPECT_EQ(intOf(db, QString("select IMP_START(%1)").arg(kop)), 0);

    EXPECT_EQ(rows(QString("select concat_ws(':', osoba, coalesce(jest, 0), zNazwisko, zImiona, zAdres, "
                           "zPesel) from IMP_OSOBA where kop = %1 order by osoba").arg(kop)),
              "11:1:1:0:1:0 | 13:0:0:0:0:0");
    EXPECT_EQ(rows(QString("select concat_ws(':', kd, coalesce(jest, 0), zNumer, zPow, Przywrocic, "
                           "coalesce(kd1, 0), zapisac) from IMP_DZIALKA where kop = %1 order by kd").arg(kop)),
              "101:1:0:1:0:1:0 | 102:1:0:0:0:2:0 | 104:0:0:0:0:0:0 | 105:0:0:0:1:0:0");
    // Parcel 3 is gone; the holder entered by hand on parcel 2 is never offered.
    EXPECT_EQ(rows(QString("select concat_ws(':', kdM, nob, n1) from IMP_DZIALKA_USUN where kop = %1").arg(kop)),
              "3:0001:3");
    EXPECT_EQ(rows(QString("select concat_ws(':', kodSIT, rodzaj_obiekt, obiekt, kod_podmM, nazwa, grupa) "
                           "from IMP_PODMIOT_USUN where kop = %1").arg(kop)),
              "1004:-1:3:4:Nowak Anna");
    EXPECT_EQ(rows(QString("select concat_ws(':', kodSIT, obiekt, coalesce(kod_podmM, 0), coalesce(jest, 0), "
                           "coalesce(zUdzial, 0), ul || '/' || um, coalesce(ul_stary || '/' || um_stary, ''), "
                           "grupa, nazwa, kch_opis) from IMP_PODMIOT where kop = %1 order by kodSIT").arg(kop)),
              "1001:101:1:1:1:1/3:1/2:7:Kowalski-Nowy Jan:UŻYTKOWANIE WIECZYSTE | "
              "1002:101:2:1:1:2/3:1/2:7:Nowak Anna:UŻYTKOWANIE WIECZYSTE | "
              "1005:104:0:0:0:1/1::4:Wiśniewska Ewa:WŁASNOŚĆ | "
              "1006:102:0:0:0:1/1::4:Nowak Anna:WŁASNOŚĆ | "
              "1007:105:0:0:0:1/1::4:Kowalski-Nowy Jan:WŁASNOŚĆ");
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "0:1");
    // The run's change is open, under the run's key.
    EXPECT_EQ(intOf(db, QString("select stan from M_ZMIANA where kod = %1").arg(kop)), 1);
}

TEST_F(UpdateRuns, EachStepWritesTheRegisterUnderTheRunsChange)
{
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    EXPECT_EQ(intOf(db, QString("select IMP_PRZYWROC_DZIALKI(%1)").arg(kop)), 1);
    EXPECT_EQ(rows(QString("select concat_ws(':', kd, kd1, jest) from IMP_DZIALKA where kop = %1 and kd = 105")
                       .arg(kop)),
              "105:5:1");
    zaznaczWszystko(kop);

    EXPECT_EQ(intOf(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop)), 2);
    const QString zmiana = QString::number(kop);
    EXPECT_EQ(rows("select concat_ws(':', f.kodSIT, n.opis, i.opis, M_opis_adresu(f.ka, f.nrm), "
                   "coalesce(f.kz1, 0) = " + zmiana + ", coalesce(f.kz2, 0) = " + zmiana + ") "
                   "from M_OSF f left join M_SLOWNIK n on n.kod = f.kn "
                   "left join M_SLOWNIK i on i.kod = f.ki1 order by f.kodSIT"),
              "11:Kowalski-Nowy:Jan:ul. Leśna 7, 05-120 Zielonka:f:t | "
              "12:Nowak:Anna:ul. Polna 3/2, 05-120 Zielonka:f:f | "
              "13:Wiśniewska:Ewa:ul. Polna 3, 05-120 Zielonka:t:f");
    // The new person lives at an address the register had.
    EXPECT_EQ(intOf(db, "select ka from M_OSF where kodSIT = 13"), 1);
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "1:2");

    // The fee update before the parcel step: the computed fee of 1002 follows
    // its new share; 1001 pays in instalments and is left to the instalments.
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty(%1, false)").arg(kop)), 1);
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, oplata, coalesce(kz2, 0) = " + zmiana +
                   ") from M_PODMIOT where kod in (1, 2) order by kod"),
              "1001:500.0000:f | 1002:666.6667:t");

    EXPECT_EQ(intOf(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop)), 0);
    const QString stan = "case when kz is null then 'bieżąca' when kz = " + zmiana +
                         " then 'zamknięta' else 'inna' end";
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, numer, pow, " + stan + ", coalesce(kz1, 0) = " + zmiana +
                   ", coalesce(kz2, 0) = " + zmiana + ") from M_DZIALKA order by kodSIT"),
              "101:1/1:0.5500:bieżąca:f:t | 102:2:0.2500:bieżąca:f:f | "
              "103:3:0.1000:zamknięta:f:f | 104:4:0.0800:bieżąca:t:f | "
              "105:5:0.3000:bieżąca:f:t");
    EXPECT_EQ(rows("select concat_ws(':', coalesce(p.kodSIT, 0), d.kodSIT, o.kodSIT, p.ul || '/' || p.um, " +
                   QString(stan).replace("kz", "p.kz") + ") from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt "
                   "join M_OSF o on o.kod = p.osoba order by p.kodSIT nulls first"),
              "0:102:11:1/1:bieżąca | 1001:101:11:1/3:bieżąca | 1002:101:12:2/3:bieżąca | "
              "1004:103:12:1/1:zamknięta | 1005:104:13:1/1:bieżąca | 1006:102:12:1/1:bieżąca | "
              "1007:105:11:1/1:bieżąca");
    // The history names the run's change as the one that superseded the area.
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, pow, kz) from S_DZIALKA where kodSIT = 101"),
              "101:0.5000:" + zmiana);

    EXPECT_EQ(intOf(db, QString("select AKTUALIZACJA_PODMIOT_GRUPA(%1)").arg(kop)), 2);
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, grupa) from M_PODMIOT where kz is null and kodSIT is not null "
                   "order by kodSIT"),
              "1001:7 | 1002:7 | 1005:4 | 1006:4 | 1007:4");
    EXPECT_EQ(rows(QString("select concat_ws(':', i.stan, i.krok, z.stan, i.data_koniec is not null) "
                           "from IMPORT i join M_ZMIANA z on z.kod = i.kod where i.kod = %1").arg(kop)),
              "2:4:2:t");
    // The fees may follow the shares of the ended run until another run opens.
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, false)").arg(kop)), 3);
    // Ended: a new run may be opened.
    EXPECT_GT(otworz(), kop);
    EXPECT_EQ(errorOf(db, QString("select M_aktualizuj_oplaty(%1, false)").arg(kop)),
              QString("Aktualizacja nr %1 nie czeka na ten krok.").arg(kop));
}

TEST_F(UpdateRuns, AbandoningARunLeavesTheRegisterAsBefore)
{
    // The register with the dictionaries the persons step adds to: the new
    // surnames and first name, the street and the address go again too.
    const QString rejestr =
        "select string_agg(t || ':' || (w - 'datax' - 'ktox')::text, ' | ' order by t, w->>'kod') from ("
        " select 'osf' t, to_jsonb(x) w from M_OSF x union all select 'osp', to_jsonb(x) from M_OSP x"
        " union all select 'grupa', to_jsonb(x) from M_GRUPA x union all select 'dz', to_jsonb(x) from M_DZIALKA x"
        " union all select 'p', to_jsonb(x) from M_PODMIOT x union all select 'raty', to_jsonb(x) from M_RATY x"
        " union all select 'slownik', to_jsonb(x) from M_SLOWNIK x union all select 'miasto', to_jsonb(x) from M_miasto x"
        " union all select 'ulica', to_jsonb(x) from M_ULICA x union all select 'adres', to_jsonb(x) from M_ADRES x) r";
    const QString przed = valueOf(db, rejestr).toString();

    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    exec(db, QString("select IMP_PRZYWROC_DZIALKI(%1)").arg(kop));
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty(%1, false)").arg(kop)), 1);
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, true)").arg(kop)), 3);
    EXPECT_NE(valueOf(db, rejestr).toString(), przed);

    EXPECT_EQ(intOf(db, QString("select IMP_PORZUC(%1)").arg(kop)), 0);
    EXPECT_EQ(valueOf(db, rejestr).toString(), przed);
    EXPECT_EQ(rows(QString("select concat_ws(':', i.stan, i.krok, z.stan) from IMPORT i "
                           "join M_ZMIANA z on z.kod = i.kod where i.kod = %1").arg(kop)),
              "2:5:11");
    EXPECT_EQ(intOf(db, QString("select count(*) from T_RATY where kop = %1").arg(kop)), 0);
}

// A name, street or address the run added that something else came to use
// meanwhile stays when the run is abandoned; the unused ones go.
TEST_F(UpdateRuns, AbandoningARunKeepsTheNewDictionaryRowsOthersUse)
{
    const int kop = osobyZapisane();
    // A clerk's new person with the run's new surname, at Kowalski's new address.
    exec(db, "insert into M_OSF (kod, kn, ki1, ka) select 990, n.kod, 0, f.ka from M_SLOWNIK n, M_OSF f "
             "where n.typ = 16 and n.opis = 'Wiśniewska' and f.kodSIT = 11");
    exec(db, QString("select IMP_PORZUC(%1)").arg(kop));
    EXPECT_EQ(rows("select opis from M_SLOWNIK where typ in (16, 17) order by typ, opis"),
              "Kowalski | Nowak | Wiśniewska | Anna | Jan");
    EXPECT_EQ(rows("select concat_ws(':', u.nazwa, a.nrd) from M_ADRES a join M_ULICA u on u.kod = a.ku "
                   "order by u.nazwa"),
              "Leśna:7 | Polna:3");
    EXPECT_EQ(intOf(db, QString("select count(*) from IMP_NOWE where kop = %1").arg(kop)), 0);
}

// A holding the register holds is compared by its person and its kind of
// holding as well as by its share; the parcel step writes what changed and
// skips a row whose new person the register lacks.
TEST_F(UpdateRuns, AHoldersPersonAndKindOfHoldingAreComparedAndWritten)
{
    exec(db, R"SQL(
insert into M_PODMIOT (kod, kodSIT, obiekt, osoba, rodzaj_osoby, kch, ul, um)
select k, k + 1000, 2, 11, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0),
       (select kod from M_SLOWNIK where typ = 6 and kodSIT = 1), 1, 1
  from generate_series(8, 10) k;
insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa) values
  (1008, 102, 12, 0, 1, 1, 1, 4),   -- another person
  (1009, 102, 11, 0, 2, 1, 1, 4),   -- another kind of holding
  (1010, 102, 99, 0, 1, 1, 1, 4);   -- a person neither register has
)SQL");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    // Only a share change sets zUdzial: the fees follow it alone.
    EXPECT_EQ(rows(QString("select concat_ws(':', kodSIT, kod_podmM, coalesce(zUdzial, 0), zOsoba, zKch, kch_opis) "
                           "from IMP_PODMIOT where kop = %1 and kodSIT > 1007 order by kodSIT").arg(kop)),
              "1008:8:0:1:0:WŁASNOŚĆ | 1009:9:0:0:1:UŻYTKOWANIE WIECZYSTE | 1010:10:0:1:0:WŁASNOŚĆ");
    // The holders that did not change are not buffered.
    EXPECT_EQ(intOf(db, QString("select count(*) from IMP_PODMIOT where kop = %1 and kodSIT in (1005, 1006) "
                                "and jest is not null").arg(kop)),
              0);
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(intOf(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop)), 1);
    const QString zmiana = QString::number(kop);
    EXPECT_EQ(rows("select concat_ws(':', p.kodSIT, o.kodSIT, s.kodSIT, coalesce(p.kz2, 0) = " + zmiana +
                   ") from M_PODMIOT p join M_OSF o on o.kod = p.osoba join M_SLOWNIK s on s.kod = p.kch "
                   "where p.kz is null and p.kodSIT > 1007 order by p.kodSIT"),
              "1008:12:1:t | 1009:11:2:t | 1010:11:1:f");
    // History keeps the version the run superseded.
    EXPECT_EQ(rows("select concat_ws(':', p.kodSIT, o.kodSIT, p.kz) from S_PODMIOT p join M_OSF o on o.kod = p.osoba "
                   "where p.kodSIT = 1008"),
              "1008:11:" + zmiana);
}

// A new legal person's register and court go into their dictionaries as
// the names of natural persons do, and go again when the run is abandoned.
TEST_F(UpdateRuns, ANewLegalPersonGetsItsRegisterAndCourt)
{
    exec(db, "insert into gmina.osp (kod, rodzaj, nazwa, rejestr, nr_rejestr, sad_rejestr) values "
             "(21, 40, 'Spółka Polna', 'Krajowy Rejestr Sądowy', 'KRS 0001', 'Sąd Rejonowy w Zielonce')");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', p.nazwa, r.typ, r.opis, p.nr_rejestr, s.typ, s.opis) from M_OSP p "
                   "join M_SLOWNIK r on r.kod = p.rejestr join M_SLOWNIK s on s.kod = p.sad_rejestr "
                   "where p.kodSIT = 21"),
              "Spółka Polna:18:Krajowy Rejestr Sądowy:KRS 0001:19:Sąd Rejonowy w Zielonce");
    exec(db, QString("select IMP_PORZUC(%1)").arg(kop));
    EXPECT_EQ(intOf(db, "select count(*) from M_SLOWNIK where typ in (18, 19)"), 0);
}

TEST_F(UpdateRuns, InstalmentsOfANewShareAreProposedIntoTheRunsWorkRows)
{
    const int kop = osobyZapisane();
    // Old fee 500 + 23 % VAT = 615.00; the share goes from 1/2 to 1/3: new
    // 1 % x 1/3 x 100 000 = 333.3333, gross 333.33 + 76.67 = 410.00. A
    // smaller fee is not spread: no year pays more than it. Filled twice,
    // the run's rows are there once.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, false)").arg(kop)), 3);
    EXPECT_EQ(rows(QString("select concat_ws(':', t.rata_za_rok, t.kwota_brutto) from T_RATY t "
                           "where t.kop = %1 order by t.rata_za_rok").arg(kop)),
              "2025:410.0000 | 2026:410.0000 | 2027:410.0000");
    EXPECT_EQ(rows("select string_agg(kwota_brutto::text, ',') from M_RATY"), "1230.0000,1230.0000,1230.0000");
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, true)").arg(kop)), 3);
    EXPECT_EQ(rows("select string_agg(kwota_brutto::text, ',' order by rata_za_rok) from M_RATY"),
              "410.0000,410.0000,410.0000");
    EXPECT_EQ(rows("select oplata::text from M_PODMIOT where kod = 1"), "333.3333");
}

// The instalments of a set after its gross fee went from the old to the new
// one: spread only when the new fee is more than twice the old; otherwise
// no year above the new fee, the last year the new fee when it grew, and a
// smaller fee never raises a year.
TEST_F(UpdateRuns, InstalmentsAfterAShareChangeFollowTheInstalmentRule)
{
    const struct {
        const char *przypadek;
        int rok;
        const char *kwota, *stara, *nowa, *rata;
    } przypadki[] = {
        {"three times: twice the old", 0, "100", "100", "300", "200"},
        {"three times: half-way", 1, "100", "100", "300.01", "250.01"},
        {"three times: the new fee", 2, "100", "100", "300", "300"},
        {"share 1/1 to 2/3: first year", 0, "30314.88", "37893.60", "25262.40", "25262.40"},
        {"share 1/1 to 2/3: second year", 1, "34104.24", "37893.60", "25262.40", "25262.40"},
        {"share 1/1 to 2/3: last year", 2, "37893.60", "37893.60", "25262.40", "25262.40"},
        {"smaller, a year below it", 0, "200", "300", "270", "200"},
        {"smaller, the last year", 2, "300", "300", "270", "270"},
        {"half as much again: first year", 0, "60", "100", "150", "60"},
        {"half as much again: last year", 2, "100", "100", "150", "150"},
        {"exactly twice is not spread", 0, "100", "100", "200", "100"},
    };
    for (const auto &p : przypadki)
        EXPECT_EQ(valueOf(db, QString("select rata_po_zmianie(%1, %2, %3, %4)::numeric(12, 2)::text")
                                  .arg(p.rok)
                                  .arg(p.kwota, p.stara, p.nowa))
                      .toString(),
                  valueOf(db, QString("select %1::numeric(12, 2)::text").arg(p.rata)).toString())
            << p.przypadek;
}

// A change of a holder's person alone, no share change: the parcel step
// writes the person, the fee update leaves its fee and instalments alone.
TEST_F(UpdateRuns, AChangeOfPersonAloneLeavesFeesAndInstalmentsAlone)
{
    exec(db, "update gmina.udzial set osoba = 12, ul = 1, um = 2 where kod = 1001");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    EXPECT_EQ(rows(QString("select concat_ws(':', kodSIT, coalesce(zUdzial, 0), zOsoba) from IMP_PODMIOT "
                           "where kop = %1 and jest = 1 order by kodSIT").arg(kop)),
              "1001:0:1 | 1002:1:0");
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    const QString przed = rows("select concat_ws(':', kod, kwota_brutto) from M_RATY order by kod");
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, true)").arg(kop)), 0);
    EXPECT_EQ(intOf(db, QString("select M_aktualizuj_oplaty(%1, true)").arg(kop)), 0);
    EXPECT_EQ(rows("select concat_ws(':', kod, kwota_brutto) from M_RATY order by kod"), przed);
    exec(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', p.ul || '/' || p.um, o.kodSIT, p.oplata) from M_PODMIOT p "
                   "join M_OSF o on o.kod = p.osoba where p.kodSIT = 1001 and p.kz is null"),
              "1/2:12:500.0000");
}

// New parcels are added by the parcel step without marks, as changed ones
// are; what it cannot write is counted for the clerk: a new parcel whose
// precinct the register lacks, and a marked new holder of that parcel.
TEST_F(UpdateRuns, NewParcelsAreAddedAndWhatCannotBeWrittenIsCounted)
{
    exec(db, "insert into gmina.obreby (kod, kje, wyr, numer, nazwa) values (71, 7, 'N', '0009', 'Las');"
             "insert into gmina.dzialka (kod, ko, n1, pow) values (106, 71, 6, 0.1000);"
             "insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um) values (1008, 106, 12, 0, 1, 1, 1);");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    // The clerk marks the holders of the new parcels only (not 104's).
    exec(db, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPN', true, 106)").arg(kop));
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(intOf(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop)), 2);
    EXPECT_EQ(rows(QString("select concat_ws(':', pominiete_dzialki, pominiete_podmioty) from IMPORT "
                           "where kod = %1").arg(kop)),
              "1:1");
    EXPECT_EQ(rows(QString("select concat_ws(':', kodSIT, numer, kz1 = %1) from M_DZIALKA "
                           "where kodSIT in (104, 106) and kz is null").arg(kop)),
              "104:4:t");
    // 104's holder was not marked.
    EXPECT_EQ(intOf(db, "select count(*) from M_PODMIOT where kodSIT in (1005, 1008)"), 0);
}

// A legal person whose only change is its court and a group whose only
// change is its members are listed, marked and written.
TEST_F(UpdateRuns, ACourtOrAGroupsMembersAloneAreListedAndWritten)
{
    exec(db, R"SQL(
insert into M_OSP (kod, kodSIT, rodzaj_osoby, nazwa, sad_rejestr)
select 21, 21, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40), 'Spółka Polna', 0 union all
select 22, 22, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 32), 'Wspólnota Polna', 0;
insert into M_GRUPA (kgr, osoba, rodzaj_osoby)
select 22, 11, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0);
insert into gmina.osp (kod, rodzaj, nazwa, sad_rejestr) values
  (21, 40, 'Spółka Polna', 'Sąd Rejonowy w Zielonce'), (22, 32, 'Wspólnota Polna', null);
insert into gmina.sklad (kgr, osoba, rodzaj) values (22, 12, 0);
)SQL");
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    EXPECT_EQ(rows(QString("select concat_ws(':', zmien_p, zmien_g) from IMP_LICZNIKI(%1)").arg(kop)), "1:1");
    EXPECT_EQ(intOf(db, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ', true)").arg(kop)), 2);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    EXPECT_EQ(rows("select s.opis from M_OSP p join M_SLOWNIK s on s.kod = p.sad_rejestr where p.kod = 21"),
              "Sąd Rejonowy w Zielonce");
    EXPECT_EQ(rows("select f.kodSIT::text from M_GRUPA g join M_OSF f on f.kod = g.osoba "
                   "where g.kgr = 22 and g.kz is null"),
              "12");
}

TEST_F(UpdateRuns, OnlyOneRunIsOpenWhicheverWorkstationOpensIt)
{
    const int kop = otworz();
    Connection druga;
    druga.setParams(admin_);
    druga.open();
    const int zmiany = intOf(db, "select count(*) from M_ZMIANA");
    EXPECT_EQ(errorOf(druga, "select IMP_OTWORZ('druga')"),
              QString("Aktualizacja nr %1 jest już otwarta.").arg(kop));
    // Nothing of the refused run stays behind.
    EXPECT_EQ(intOf(db, "select count(*) from M_ZMIANA"), zmiany);
    EXPECT_EQ(intOf(db, "select count(*) from IMPORT"), 1);
    // The index refuses a second open row written past the function too.
    EXPECT_FALSE(errorOf(druga, "insert into IMPORT (kod, stan) values (99999, 0)").isEmpty());
    // A long description is cut to 250 characters.
    exec(db, QString("select IMP_PORZUC(%1)").arg(kop));
    const int dluga = intOf(db, "select IMP_OTWORZ(repeat('x', 300))");
    EXPECT_EQ(intOf(db, QString("select length(opis) from IMPORT where kod = %1").arg(dluga)), 250);
}

TEST_F(UpdateRuns, AStepTheRunIsNotWaitingForChangesNothing)
{
    const int kop = otworz();
    const QString odmowa = QString("Aktualizacja nr %1 nie czeka na ten krok.").arg(kop);
    struct Krok {
        const char *przed;   // steps that bring the run to its state
        const char *krok;    // the step refused there
    };
    const Krok kroki[] = {
        {"", "AKTUALIZACJA_OSOB(%1)"},
        {"", "AKTUALIZACJA_PODMIOT_GRUPA_BUF(%1)"},
        {"IMP_START(%1)", "IMP_START(%1)"},
        {"", "AKTUALIZACJA_DZIALKI(%1)"},
        {"", "M_aktualizuj_oplaty(%1, false)"},
        {"AKTUALIZACJA_OSOB(%1)", "AKTUALIZACJA_OSOB(%1)"},
        {"", "IMP_PRZYWROC_DZIALKI(%1)"},
        {"", "AKTUALIZACJA_PODMIOT_GRUPA(%1)"},
        {"IMP_PORZUC(%1)", "IMP_PORZUC(%1)"},
        {"", "M_aktualizuj_oplaty_ratalne(%1, 2025, false)"},
    };
    const QString rejestr = "select string_agg(to_jsonb(x)::text, ',' order by kod) from M_OSF x";
    for (const Krok &k : kroki) {
        if (*k.przed)
            exec(db, QString("select ") + QString(k.przed).arg(kop));
        const QString przed = valueOf(db, rejestr).toString();
        EXPECT_EQ(errorOf(db, QString("select ") + QString(k.krok).arg(kop)), odmowa) << k.krok;
        EXPECT_EQ(valueOf(db, rejestr).toString(), przed) << k.krok;
    }
    EXPECT_EQ(errorOf(db, "select IMP_START(424242)"), "Brak aktualizacji nr 424242.");
}

// Only an administrator runs an update, and the administrator's right is
// all it takes: the run adds the land register's names to the dictionaries
// itself. Anyone else is refused in Polish with nothing changed.
TEST_F(UpdateRuns, AnAdministratorAloneRunsAnUpdateAndNoOneElse)
{
    Connection urzednik;
    urzednik.setParams(testsupport::createOperator(kBaza, "aktual_urzednik", "Haslo-U1", {"m_zmiana", "m_wydruk"}));
    urzednik.open();
    const QString odmowa = "Brak uprawnień do aktualizacji danych z ewidencji gruntów.";
    EXPECT_EQ(errorOf(urzednik, "select IMP_OTWORZ('x')"), odmowa);
    EXPECT_EQ(intOf(db, "select count(*) from IMPORT"), 0);

    Connection adm;
    adm.setParams(testsupport::createOperator(kBaza, "aktual_adm", "Haslo-A1", {"m_adm"}));
    adm.open();
    const int kop = intOf(adm, "select IMP_OTWORZ('Administrator')");
    const QString wywolania[] = {"IMP_START(%1)", "IMP_ZAZNACZ_WSZYSTKIE(%1, 'QFZ', true)",
                                 "IMP_ZAZNACZ(%1, 'QFZ', 1, true)", "IMP_PRZYWROC_DZIALKI(%1)",
                                 "AKTUALIZACJA_OSOB(%1)", "AKTUALIZACJA_DZIALKI(%1)",
                                 "AKTUALIZACJA_PODMIOT_GRUPA(%1)", "M_aktualizuj_oplaty(%1, false)",
                                 "M_aktualizuj_oplaty_ratalne(%1, 2025, false)", "IMP_PORZUC(%1)",
                                 "M_generuj_GMINA()"};
    for (const QString &w : wywolania)
        EXPECT_EQ(errorOf(urzednik, "select " + (w.contains("%1") ? w.arg(kop) : w)), odmowa) << w.toStdString();
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "0:0");

    EXPECT_EQ(intOf(adm, QString("select IMP_START(%1)").arg(kop)), 0);
    EXPECT_EQ(intOf(adm, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QFZ', true)").arg(kop)), 1);
    EXPECT_EQ(intOf(adm, QString("select IMP_ZAZNACZ_WSZYSTKIE(%1, 'QPZ1', true, 101)").arg(kop)), 2);
    // The marks change through the review's functions only.
    EXPECT_FALSE(errorOf(adm, QString("update IMP_OSOBA set zapisac = 1 where kop = %1").arg(kop)).isEmpty());
    EXPECT_EQ(intOf(adm, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop)), 2);
    EXPECT_EQ(intOf(adm, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, false)").arg(kop)), 3);
    // The run's work rows are the administrator's.
    EXPECT_EQ(rows(QString("select distinct kto from T_RATY where kop = %1").arg(kop)), "aktual_adm");
    EXPECT_EQ(intOf(adm, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop)), 0);
    exec(adm, QString("select AKTUALIZACJA_PODMIOT_GRUPA(%1)").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', f.kodSIT, n.opis) from M_OSF f join M_SLOWNIK n on n.kod = f.kn "
                   "order by f.kodSIT"),
              "11:Kowalski-Nowy | 12:Nowak | 13:Wiśniewska");
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "2:4");
}

// Rows typed into the run's tables past its functions: a browse-only
// operator's are refused by the server; and what the functions read back
// when abandoning a run is only theirs, so that even rows the owner slipped
// in change nothing.
TEST_F(UpdateRuns, RowsPlantedInTheRunsTablesChangeNothing)
{
    Connection przeglad;
    przeglad.setParams(testsupport::createOperator(kBaza, "aktual_przeglad", "Haslo-P1", {"m_przeglad"}));
    przeglad.open();
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    const QString k = QString::number(kop);
    const QString wladanie = "(select kod from M_SLOWNIK where typ = 6 and kodSIT = 1)";
    const QString zasadzki[] = {
        "insert into IMP_WERSJA select " + k + ", 'm_dzialka', d.kod, "
        "jsonb_set(jsonb_set(to_jsonb(d), '{numer}', '\"HACKED\"'), '{pow}', '999') from M_DZIALKA d where d.kod = 1",
        "insert into IMP_NOWE values (" + k + ", 'm_slownik', " + wladanie + ")",
        "update IMP_OSOBA set nazwisko = 'HACKED', zapisac = 1",
        "update IMPORT set stan = 0",
        "update IMPORT set stan = 2",
        "insert into gmina.osf (kod, nazwisko) values (77, 'HACKED')",
        "insert into gmina._osf (kop, id_ob, nazwisko) values (1, 'x', 'HACKED')",
        "insert into gmina.t_bledy (linia, kop, kod) values ('HACKED', 0, 1)",
    };
    for (const QString &z : zasadzki)
        EXPECT_FALSE(errorOf(przeglad, z).isEmpty()) << z.toStdString();

    // The owner's own rows: a version of a table no run restores, a "new"
    // kind of holding that holders use, a "new" name of another dictionary.
    const QString rejestr = "select string_agg(t || ':' || (w - 'datax' - 'ktox')::text, ' | ' order by t, w->>'kod') "
                            "from (select 'dz' t, to_jsonb(x) w from M_DZIALKA x union all "
                            "select 'p', to_jsonb(x) from M_PODMIOT x union all "
                            "select 'slownik', to_jsonb(x) from M_SLOWNIK x) r";
    const QString przed = valueOf(db, rejestr).toString();
    exec(db, "insert into IMP_WERSJA select " + k + ", 'm_podmiot', p.kod, jsonb_set(to_jsonb(p), '{ul}', '999') "
             "from M_PODMIOT p where p.kod = 1");
    exec(db, "insert into IMP_NOWE values (" + k + ", 'm_slownik', " + wladanie + "), (" + k +
             ", 'm_slownik', (select kod from M_SLOWNIK where typ = 21))");
    EXPECT_EQ(intOf(db, QString("select IMP_PORZUC(%1)").arg(kop)), 0);
    EXPECT_EQ(valueOf(db, rejestr).toString(), przed);
}

TEST_F(UpdateRuns, TheInitialLoadFillsOnlyAnEmptyRegister)
{
    EXPECT_EQ(errorOf(db, "select M_generuj_GMINA()"),
              "Rejestr zawiera już działki; ładowanie z ewidencji gruntów jest możliwe tylko do pustego rejestru.");
    exec(db, "delete from M_RATY; delete from M_PODMIOT; delete from M_DZIALKA; delete from M_OSF;");
    const int kop = intOf(db, "select M_generuj_GMINA()");
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, numer, kz1) from M_DZIALKA order by kodSIT"),
              QString("101:1/1:%1 | 102:2:%1 | 104:4:%1 | 105:5:%1").arg(kop));
    EXPECT_EQ(rows("select concat_ws(':', f.kodSIT, n.opis) from M_OSF f join M_SLOWNIK n on n.kod = f.kn "
                   "order by f.kodSIT"),
              "11:Kowalski-Nowy | 12:Nowak | 13:Wiśniewska");
    EXPECT_EQ(rows("select concat_ws(':', p.kodSIT, d.kodSIT, o.kodSIT, p.ul || '/' || p.um, p.grupa) "
                   "from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt join M_OSF o on o.kod = p.osoba "
                   "order by p.kodSIT"),
              "1001:101:11:1/3:7 | 1002:101:12:2/3:7 | 1005:104:13:1/1:4 | 1006:102:12:1/1:4 | "
              "1007:105:11:1/1:4");
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "2:4");
}

// A parcel the run wrote that was written again since (here by the
// server's administrator, past every rule) stops the abandonment, named as
// the clerk knows it; the run's other parcels, as it left them, are not named.
TEST_F(UpdateRuns, AnAbandonmentNamesOnlyTheParcelsWrittenSince)
{
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1); select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    ASSERT_GT(intOf(db, QString("select count(*) from M_DZIALKA where kz2 = %1 or kz1 = %1").arg(kop)), 1);
    const int kod = intOf(db, QString("select kod from M_DZIALKA where kodSIT = 101 and (kz2 = %1 or kz1 = %1)").arg(kop));
    testsupport::execAsAdmin(kBaza, QString("set session_replication_role = replica; "
                                            "update M_DZIALKA set rio = 1 where kod = %1").arg(kod));
    EXPECT_EQ(errorOf(db, QString("select IMP_PORZUC(%1)").arg(kop)),
              QString("Aktualizacji nr %1 nie można porzucić: wiersze, które zapisała, zmieniono później "
                      "(działka 1/1 (obręb 0001, jednostka Zielonka)). "
                      "Porzucenie cofnęłoby te zmiany; aktualizację można już tylko doprowadzić do końca.")
                  .arg(kop));
}

// The rows an open run wrote are the run's until it ends: a clerk's save of
// any of them is refused in Polish, naming the run's change as the
// land-register update's. Instalments,
// which carry no change, are still weighed by the run's abandonment.
TEST_F(UpdateRuns, AClerkCannotWriteTheRowsOfAnOpenRun)
{
    Connection urzednik;
    urzednik.setParams(testsupport::createOperator(kBaza, "aktual_zmiany", "Haslo-Z1", {"m_przeglad", "m_zmiana"}));
    urzednik.open();
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    exec(db, QString("select IMP_PRZYWROC_DZIALKI(%1)").arg(kop));
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    exec(db, QString("select M_aktualizuj_oplaty(%1, false)").arg(kop));
    exec(db, QString("select M_aktualizuj_oplaty_ratalne(%1, 2025, true)").arg(kop));
    const int nowa = intOf(db, "select kod from M_OSF where kodSIT = 13");

    const QString zapiszOsobe = "select M_zapisz_osobaF(0, %1, %2, '%3', '%4', pesel => '%5', rodzaj => 2, "
                                "dokument => '%6', wersja => (select xmin::text from M_OSF where kod = %1))";
    const QString nalezy = QString("zmiana %1 aktualizacji z ewidencji gruntów (uruchomił ją ").arg(kop);
    for (const QString &zapis : {zapiszOsobe.arg(11).arg(1).arg("Kowalski-Nowy", "Jan", "70010199999", "ABC123456"),
                                 zapiszOsobe.arg(nowa).arg(0).arg("Wiśniewska", "Ewelina", "80030312345", "XYZ1"),
                                 QString("update M_DZIALKA set rio = 1 where kod = 5"),
                                 QString("update M_PODMIOT set teczka = 'GN.2' where kod = 2")}) {
        const QString blad = errorOf(urzednik, zapis);
        EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: ") && blad.contains(nalezy))
            << zapis.toStdString() << " -> " << blad.toStdString();
    }
    const int rata = intOf(db, "select min(kod) from M_RATY");
    exec(urzednik, QString("update M_RATY set kwota_brutto = 400 where kod = %1").arg(rata));
    EXPECT_EQ(errorOf(db, QString("select IMP_PORZUC(%1)").arg(kop)),
              QString("Aktualizacji nr %1 nie można porzucić: wiersze, które zapisała, zmieniono później "
                      "(rata za rok 2025: Kowalski-Nowy Jan, działka 1/1 (obręb 0001, jednostka Zielonka)). "
                      "Porzucenie cofnęłoby te zmiany; aktualizację można już tylko doprowadzić do końca.")
                  .arg(kop));
    EXPECT_EQ(rows(QString("select concat_ws(':', i.stan, i.krok, z.stan) from IMPORT i "
                           "join M_ZMIANA z on z.kod = i.kod where i.kod = %1").arg(kop)),
              "1:2:1");
    exec(db, QString("select AKTUALIZACJA_DZIALKI(%1); select AKTUALIZACJA_PODMIOT_GRUPA(%1)").arg(kop));
    EXPECT_EQ(rows(QString("select concat_ws(':', stan, krok) from IMPORT where kod = %1").arg(kop)), "2:4");
}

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

// Abandoning puts back only rows the run wrote, from the versions its steps
// kept: versions the owner slipped in, for a parcel the parcel step wrote and
// for a person the run never touched, are ignored.
TEST_F(UpdateRuns, AbandoningRestoresOnlyTheRunsOwnVersions)
{
    const QString rejestr = "select string_agg(t || ':' || (w - 'datax' - 'ktox')::text, ' | ' order by t, w->>'kod') "
                            "from (select 'dz' t, to_jsonb(x) w from M_DZIALKA x union all "
                            "select 'osf', to_jsonb(x) from M_OSF x) r";
    const QString przed = valueOf(db, rejestr).toString();
    const int kop = otworz();
    exec(db, QString("select IMP_START(%1)").arg(kop));
    exec(db, QString("select IMP_PRZYWROC_DZIALKI(%1)").arg(kop));
    zaznaczWszystko(kop);
    exec(db, QString("select AKTUALIZACJA_OSOB(%1)").arg(kop));
    exec(db, QString("select AKTUALIZACJA_DZIALKI(%1)").arg(kop));
    ASSERT_EQ(rows("select pow::text from M_DZIALKA where kod = 1"), "0.5500") << "the parcel step wrote parcel 1";
    const QString k = QString::number(kop);
    exec(db, "insert into IMP_WERSJA select " + k + ", 'm_dzialka', d.kod, "
             "jsonb_set(to_jsonb(d), '{numer}', '\"PLANTED\"') from M_DZIALKA d where d.kod = 1;"
             "insert into IMP_WERSJA select " + k + ", 'm_osf', f.kod, "
             "jsonb_set(to_jsonb(f), '{pesel}', '\"00000000000\"') from M_OSF f where f.kod = 12");
    EXPECT_EQ(intOf(db, QString("select IMP_PORZUC(%1)").arg(kop)), 0);
    EXPECT_EQ(valueOf(db, rejestr).toString(), przed);
}

// The change of an update run is ended or abandoned by the run's steps
// alone: a clerk or the administrator typing it into psql is refused, and the
// run can still be abandoned.
TEST_F(UpdateRuns, ARunsChangeIsEndedOnlyByTheRun)
{
    Connection adm;
    adm.setParams(testsupport::createOperator(kBaza, "aktual_kierownik", "Haslo-K1", {"m_adm", "m_zmiana"}));
    adm.open();
    Connection urzednik;
    urzednik.setParams(testsupport::createOperator(kBaza, "aktual_zmiany2", "Haslo-Z2", {"m_przeglad", "m_zmiana"}));
    urzednik.open();
    const int kop = intOf(adm, "select IMP_OTWORZ('Kierownika')");
    exec(adm, QString("select IMP_START(%1)").arg(kop));
    const QString odmowa = QString("Zmiana %1 należy do aktualizacji z ewidencji gruntów: zakończyć lub porzucić "
                                   "ją można tylko przez kroki tej aktualizacji.").arg(kop);
    const QString porzucenie = QString("Zmiana %1 należy do aktualizacji z ewidencji gruntów: porzucić ją można "
                                       "tylko, porzucając tę aktualizację.").arg(kop);
    for (Connection *c : {&urzednik, &adm}) {
        EXPECT_EQ(errorOf(*c, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(kop)), odmowa);
        EXPECT_EQ(errorOf(*c, QString("delete from M_ZMIANA where kod = %1").arg(kop)), odmowa);
        EXPECT_EQ(errorOf(*c, QString("select M_porzuc_zmiane(%1)").arg(kop)), porzucenie);
    }
    EXPECT_EQ(intOf(db, QString("select stan from M_ZMIANA where kod = %1").arg(kop)), 1);
    EXPECT_EQ(intOf(adm, QString("select IMP_PORZUC(%1)").arg(kop)), 0);
    EXPECT_EQ(rows(QString("select concat_ws(':', i.krok, z.stan) from IMPORT i "
                           "join M_ZMIANA z on z.kod = i.kod where i.kod = %1").arg(kop)),
              "5:11");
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
