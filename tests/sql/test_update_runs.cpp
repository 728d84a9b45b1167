// Update runs from the land register against the real server: the buffers a
// run prepares, the register rows each step writes, the fees and
// instalments that follow the shares, abandoning a run, and the initial load
// of an empty register.
#include "tests/sql/UpdateRuns.h"

namespace {

const QString UpdateRuns::kBaza = "t_sql_update_runs";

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
