// What an update run refuses and to whom: one open run at a time, steps out
// of order or without the administrator's right, rows planted in the run's
// tables, the run's rows and change kept from clerks while it is open, and
// an abandonment once rows it wrote were written again.
#include "tests/sql/UpdateRuns.h"

namespace {

const QString UpdateRuns::kBaza = "t_sql_update_run_refusals";

} // namespace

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
