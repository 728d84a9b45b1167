// Rights enforced by the server, per database: operators of each right,
// connected with their own passwords as psql would be, try the statements a
// clerk could type; the server allows exactly what the right gives. Each
// statement runs in a transaction that is rolled back, so the cases do not
// disturb each other.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>

using platform::db::Connection;
using platform::db::DbError;
using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// The SQLSTATE of a refused statement, empty when the server ran it; the
// statement's work is rolled back either way.
QString outcome(Connection &c, const QString &sql)
{
    c.beginTrans();
    QString state;
    try {
        exec(c, sql);
    } catch (const DbError &e) {
        state = e.sqlState().isEmpty() ? QStringLiteral("?") : e.sqlState();
    }
    c.rollbackTrans();
    return state;
}

const QString kDbB = QStringLiteral("t_sql_rights_b");

class Rights : public testsupport::DatabaseSuite<Rights> {
public:
    static QString databaseName() { return "t_sql_rights_a"; }
    static bool demoData() { return true; }
    static void prepareDatabase() { testsupport::createDatabase(kDbB); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        const std::pair<const char *, QStringList> operators[] = {
            {"rv_pr_przeglad", {"m_przeglad"}},
            {"rv_pr_zmiana", {"m_przeglad", "m_zmiana"}},
            {"rv_pr_slowniki", {"m_przeglad", "m_slowniki"}},
            {"rv_pr_adm", {"m_przeglad", "m_adm"}},
            {"rv_pr_kierownik", {"m_przeglad", "m_zmiana", "m_adm"}},
        };
        for (const auto &[login, rights] : operators) {
            auto c = std::make_unique<Connection>();
            c->setParams(testsupport::createOperator(databaseName(), login,
                                                     QStringLiteral("Haslo-%1").arg(login), rights));
            c->open();
            conn[login] = std::move(c);
        }
        // An operator of the other database, and a change of each clerk.
        testsupport::createOperator(kDbB, "rv_pr_obcy", "Haslo-obcy", {"m_przeglad"});
        ownChange = intOf(*conn["rv_pr_zmiana"], "insert into M_ZMIANA (opis) values ('własna') returning kod");
        otherChange =
            intOf(*conn["rv_pr_kierownik"], "insert into M_ZMIANA (opis) values ('cudza') returning kod");
    }

    Connection &as(const char *login) { return *conn.at(login); }

    std::map<std::string, std::unique_ptr<Connection>> conn;
    int ownChange = 0;
    int otherChange = 0;
};

TEST_F(Rights, eachRightAllowsExactlyItsStatements)
{
    const char *const who[] = {"rv_pr_przeglad", "rv_pr_zmiana", "rv_pr_slowniki", "rv_pr_adm", "rv_pr_kierownik"};
    struct Case {
        QString sql;
        const char *allowed; // per operator above: 1 allowed, 0 refused
    };
    const Case cases[] = {
        // the register
        {"update M_DZIALKA set pow = pow where kod = (select min(kod) from M_DZIALKA)", "01001"},
        {"insert into M_ZMIANA (opis) values ('nowa')", "01001"},
        {"delete from M_PODMIOT where kod = -1", "01001"},
        {"delete from M_GRUPA where kod = -1", "01001"},
        {"insert into A_DZIERZAWA (kod_dzierzawy, rodzaj_operacji) values (1, 'D')", "01001"},
        // the land register, its keys and rejected objects: the load's functions only
        {"update gmina.dzialka set pow = pow", "00000"},
        {"delete from gmina.udzial", "00000"},
        {"insert into gmina.klucz values ('DZE', 'obcy', 1)", "00000"},
        {"delete from gmina.t_bledy", "00000"},
        {"insert into gmina.t_bledy (linia, kop, kod) values ('x', 0, 1)", "00000"},
        // staging: the SWDE importer, under the loading administrator's login
        {"insert into gmina._dze (kop, id_ob) values (1, 'x')", "00011"},
        {"update gmina._osf set nazwisko = 'X'", "00011"},
        // an update run's table and buffers: the run's functions only
        {"update IMPORT set stan = 0", "00000"},
        {"insert into IMPORT (kod, stan) values (424242, 2)", "00000"},
        {"insert into IMP_WERSJA select 8, 'm_dzialka', d.kod, jsonb_set(to_jsonb(d), '{numer}', '\"X\"') "
         "from M_DZIALKA d limit 1",
         "00000"},
        {"insert into IMP_NOWE values (8, 'm_slownik', 3)", "00000"},
        {"update IMP_OSOBA set nazwisko = 'X', zapisac = 1", "00000"},
        {"update IMP_PODMIOT set zapisac = 1", "00000"},
        {"delete from IMP_PODMIOT_USUN", "00000"},
        {"update IMP_DZIALKA set Przywrocic = 1", "00000"},
        {"delete from IMP_DZIALKA_USUN", "00000"},
        // snapshots: M_ZESTAW_generuj and M_ZESTAW_usun only
        {"delete from A_DZIALKA", "00000"},
        {"insert into A_PODMIOT select * from A_PODMIOT limit 1", "00000"},
        {"delete from M_ZESTAW", "00000"},
        {"update M_SUMY set pow = 0", "00000"},
        {"insert into M_ZESTAW (data) values (localtimestamp)", "00000"},
        // the stamps a change keeps for its abandonment: its trigger only
        {QString("insert into zmiana_stemple values (%1, 'm_dzialka', 1, null, '2001-01-01', 'obcy')").arg(ownChange),
         "00000"},
        {"delete from zmiana_stemple", "00000"},
        {QString("insert into zmiana_tabele values (%1, 'm_dzialka')").arg(ownChange), "00000"},
        {QString("insert into zmiana_pisze values (pg_current_xact_id(), %1)").arg(otherChange), "00000"},
        {QString("select zmiana_pisze(%1)").arg(otherChange), "00000"},
        {QString("insert into zmiana_trzymana values (%1, pg_backend_pid(), 1, 1)").arg(otherChange), "00000"},
        {"delete from zmiana_trzymana", "00000"},
        {"select slownik_nazwy_wpis(16, 'Podrobiony')", "00000"},
        {"select imp_usun_nowe_slowniki(8)", "00000"},
        {"select A_analizuj()", "00000"},
        // dictionaries
        {"update M_SLOWNIK set opis = opis where kod = (select min(kod) from M_SLOWNIK)", "00100"},
        {"insert into M_miasto (nazwa) values ('Nowe Miasto')", "00100"},
        {"delete from M_SLOWNIK_RGR where kod = -1", "00100"},
        // options and the users table
        {"update M_PARAMETRY set wartosc = wartosc", "00011"},
        // history: nobody writes it directly
        {"delete from S_DZIALKA", "00000"},
        {"update S_PODMIOT set usun = 0", "00000"},
        {"insert into S_DZIALKA select * from S_DZIALKA limit 1", "00000"},
        // work tables: everyone, each his own rows
        {"insert into T_WYBOR (obiekt, co, kop) values (1, 1, 1)", "11111"},
        {"delete from T_WYBOR", "11111"},
        {"insert into T_WYBOR (obiekt, co, kop, kto) values (1, 1, 1, 'rv_pr_kierownik')", "00001"},
        {"insert into T_RATY (kop, kod, kto) values (1, 1, 'rv_pr_przeglad')", "10000"},
        // sequences: drawn, never set
        {"select nextval('seq_osoba')", "11111"},
        {"select setval('seq_osoba', 1)", "00000"},
        {"select setval('seq_nowy_kod', 2)", "00000"},
        {"select M_nowy_kod(2)", "11111"},
        // register changes: ended, abandoned or deleted by whoever opened them
        {QString("select M_porzuc_zmiane(%1)").arg(ownChange), "01000"},
        {QString("select M_porzuc_zmiane(%1)").arg(otherChange), "00001"},
        {QString("update M_ZMIANA set stan = 2 where kod = %1").arg(ownChange), "01000"},
        {QString("update M_ZMIANA set opis = 'cudza' where kod = %1").arg(otherChange), "00001"},
        {QString("delete from M_ZMIANA where kod = %1").arg(ownChange), "01000"},
        // registration sub-group switches: the administrator's configuration
        {"select M_grupy_przelacz(array[-1], array[cast(1 as smallint)])", "00011"},
        // operator administration: this database's administrators only
        {"select kxu_czlonkostwo('m_zmiana', 'rv_pr_przeglad', true)", "00011"},
        {"select kxu_ustaw_administratora('rv_pr_slowniki', true)", "00011"},
        {"select kxu_zmien_nazwe_loginu('rv_pr_przeglad', 'rv_pr_przemianowany')", "00011"},
        {QString("select kxu_czlonkostwo('m_adm', %1, true)").arg(platform::db::quote(admin().user)), "00000"},
        {"select kxu_czlonkostwo('m_adm', 'rv_pr_obcy', true)", "00000"},
        {"select kxu_czlonkostwo('dostep', 'rv_pr_obcy', true)", "00000"},
        {"select kxu_czlonkostwo('pg_write_all_data', 'rv_pr_przeglad', true)", "00000"},
        {"select kxu_usun_login('rv_pr_obcy')", "00000"},
        {"select serwer.db_create_operator('rv_pr_nowy', 'x', array['m_adm'])", "00000"},
        {"select db_setup_access()", "00000"},
        // no server-wide powers from any right
        {"create role rv_pr_rola", "00000"},
        {"alter role rv_pr_przeglad createrole", "00000"},
        {"create table public.t_nowa (a integer)", "00000"},
    };
    for (const Case &c : cases) {
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(QString("%1: %2").arg(who[k], c.sql).toStdString());
            const QString state = outcome(as(who[k]), c.sql);
            if (c.allowed[k] == '1')
                EXPECT_EQ(state, QString());
            else
                EXPECT_NE(state, QString());
        }
    }
}

TEST_F(Rights, reportedRightsAreTheServers)
{
    const std::pair<const char *, int> expected[] = {
        {"rv_pr_przeglad", 0x10}, {"rv_pr_zmiana", 0x50}, {"rv_pr_slowniki", 0x18},
        {"rv_pr_adm", 0x90},      {"rv_pr_kierownik", 0xD0},
    };
    for (const auto &[login, rights] : expected)
        EXPECT_EQ(intOf(as(login), "select return_value from M_uprawnienia()"), rights) << login;

    // Owner and superusers: every right, reported under the name dbo.
    Connection owner;
    owner.setParams(admin());
    owner.open();
    EXPECT_EQ(intOf(owner, "select return_value from M_uprawnienia()"), 255);
    EXPECT_EQ(valueOf(owner, "select nazwa from M_uprawnienia()").toString(), "dbo");

    // The reserved names never become operators.
    for (const char *name : {"sa", "SA", "dbo", " Dbo "}) {
        EXPECT_NE(outcome(owner, QString("select serwer.db_create_operator(%1, 'x', array[]::text[])")
                                     .arg(platform::db::quote(QString::fromLatin1(name)))),
                  QString())
            << name;
        EXPECT_NE(outcome(as("rv_pr_kierownik"),
                          QString("select kxu_login(%1)").arg(platform::db::quote(QString::fromLatin1(name)))),
                  QString())
            << name;
    }
}

TEST_F(Rights, changeBelongsToWhoOpenedIt)
{
    Connection &clerk = as("rv_pr_zmiana");
    const int forged = intOf(clerk, "insert into M_ZMIANA (opis, kto) values ('podrobiona', 'rv_pr_kierownik') "
                                    "returning kod");
    EXPECT_EQ(valueOf(clerk, QString("select kto from M_ZMIANA where kod = %1").arg(forged)).toString(),
              "rv_pr_zmiana");
    exec(clerk, QString("update M_ZMIANA set kto = 'rv_pr_kierownik' where kod = %1").arg(forged));
    EXPECT_EQ(valueOf(clerk, QString("select kto from M_ZMIANA where kod = %1").arg(forged)).toString(),
              "rv_pr_zmiana");

    // Another's change stays open, with the reason in Polish, also when an
    // administrator types it; its opener's own end goes through meanwhile.
    const QString cudza = QString("Zmiana %1 należy do operatora rv_pr_zmiana: ").arg(forged);
    const std::pair<const char *, QString> refused[] = {
        {"select M_porzuc_zmiane(%1)", cudza + "porzucić ją może tylko on."},
        {"update M_ZMIANA set stan = 2 where kod = %1",
         cudza + "zmienić, zakończyć, porzucić lub usunąć ją może tylko on."},
        {"delete from M_ZMIANA where kod = %1", cudza + "zmienić, zakończyć, porzucić lub usunąć ją może tylko on."},
    };
    Connection &boss = as("rv_pr_kierownik");
    boss.beginTrans();
    EXPECT_EQ(intOf(boss, QString("select stan from M_ZMIANA where kod = %1").arg(forged)), 0);
    exec(clerk, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(forged));
    for (const auto &[sql, message] : refused) {
        boss.setSavepoint("proba");
        try {
            exec(boss, QString(sql).arg(forged));
            ADD_FAILURE() << "another's change written: " << sql;
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), message) << sql;
        }
        boss.rollbackToSavepoint("proba");
    }
    boss.commitTrans();
    EXPECT_EQ(intOf(clerk, QString("select stan from M_ZMIANA where kod = %1").arg(forged)), 2);

    // A clerk's history is written by the history trigger for them.
    const QString history = "select count(*) from S_DZIALKA where ktox = 'rv_pr_zmiana'";
    const int before = intOf(clerk, history);
    exec(clerk, "update M_DZIALKA set pow = pow + 1 where kod = (select min(kod) from M_DZIALKA where kz is null)");
    EXPECT_EQ(intOf(clerk, history), before + 1);
}

// A renamed or merged operator takes the register's logins along, so that
// its history stays its own and a later login of the old name inherits none.
TEST_F(Rights, renameAndMergeMoveTheRegistersLogins)
{
    Connection &boss = as("rv_pr_kierownik");
    exec(as("rv_pr_zmiana"), "update M_DZIALKA set pow = pow + 1 where kod = (select min(kod) from M_DZIALKA)");
    const QString count = "select (select count(*) from M_ZMIANA where kto = '%1') "
                          "+ (select count(*) from M_DZIALKA where ktox = '%1') "
                          "+ (select count(*) from S_DZIALKA where ktox = '%1')";
    const int before = intOf(boss, count.arg("rv_pr_zmiana"));
    ASSERT_GE(before, 3);
    const int history = intOf(boss, "select count(*) from S_DZIALKA");

    exec(boss, "select kxu_zmien_nazwe_loginu('rv_pr_zmiana', 'rv_pr_zmiana_nowa')");
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana")), 0);
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana_nowa")), before);
    EXPECT_EQ(intOf(boss, "select count(*) from S_DZIALKA"), history) << "no history of the renaming";

    // Merged into another operator: the same, in one transaction with the
    // rest, once its changes are ended (none passes to another operator).
    exec(as("rv_pr_zmiana"), "update M_ZMIANA set stan = 2 where stan in (0, 1) and kto = session_user");
    exec(boss, "select kxu_scal_loginy((select oid::bigint from pg_roles where rolname = 'rv_pr_zmiana_nowa'), "
               "(select oid::bigint from pg_roles where rolname = 'rv_pr_slowniki'))");
    EXPECT_EQ(intOf(boss, count.arg("rv_pr_zmiana_nowa")), 0);
    EXPECT_GE(intOf(boss, count.arg("rv_pr_slowniki")), before);
    testsupport::execAsAdmin(databaseName(), "alter role rv_pr_zmiana_nowa rename to rv_pr_zmiana");
}

// A right given in one database means nothing in another.
TEST_F(Rights, administratorOfOneDatabaseHasNoRightInAnother)
{
    platform::db::ConnectionParams p = as("rv_pr_kierownik").params();
    p.database = kDbB;
    Connection b;
    b.setParams(p);
    EXPECT_THROW(b.open(), DbError) << "no access to the other database";

    // Even let in by the server's administrator, it holds no right there.
    testsupport::execAsAdmin(kDbB, "grant t_sql_rights_b_dostep to rv_pr_kierownik");
    b.open();
    EXPECT_EQ(intOf(b, "select return_value from M_uprawnienia()"), 0);
    for (const char *sql : {"update M_PARAMETRY set wartosc = wartosc", "insert into M_ZMIANA (opis) values ('x')",
                            "select kxu_czlonkostwo('m_adm', 'rv_pr_obcy', true)",
                            "select kxu_czlonkostwo('m_adm', 'rv_pr_kierownik', true)"})
        EXPECT_NE(outcome(b, sql), QString()) << sql;
    b.close();
    testsupport::execAsAdmin(kDbB, "revoke t_sql_rights_b_dostep from rv_pr_kierownik");
}

// Every table and view is read by the access group; each table is written
// by the right of its family alone, read from this table of families (first
// match): a new table of no family here, or one written by another right,
// fails until it is placed on purpose.
TEST_F(Rights, eachTableIsWrittenByItsFamilysRight)
{
    Connection &c = as("rv_pr_przeglad");
    EXPECT_EQ(valueOf(c, "select string_agg(n.nspname || '.' || c.relname, ', ') from pg_class c "
                         "join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'v') "
                         "and not has_table_privilege(db_access_role(), c.oid, 'select')")
                  .toString(),
              QString());
    const std::pair<const char *, const char *> rodziny[] = {
        // the importer's staging rows, by the loading administrator
        {"gmina.\\_%", "m_adm"},
        // the land register, its keys, the rejected objects: the load's functions
        {"gmina.%", ""},
        // history: its trigger
        {"public.s\\_%", ""},
        // work rows: everyone, each his own
        {"public.t\\_%", "dostep"},
        // lease history, written by the lease editor as the register is
        {"public.a\\_dzierzawa", "m_zmiana"},
        // snapshots: M_ZESTAW_generuj and M_ZESTAW_usun
        {"public.a\\_%", ""},
        {"public.m\\_zestaw", ""},
        {"public.m\\_sumy", ""},
        // an update run: its functions
        {"public.import", ""},
        {"public.imp\\_%", ""},
        // what open changes found in their rows and which tables they wrote:
        // their triggers; the changes the owner's code writes for: its functions
        {"public.zmiana\\_stemple", ""},
        {"public.zmiana\\_tabele", ""},
        {"public.zmiana\\_tabele\\_rejestru", ""},
        {"public.zmiana\\_pisze", ""},
        {"public.zmiana\\_nazwy", ""},
        // the references a foreign key cannot hold: declared by the schema
        {"public.odwolania\\_bez\\_klucza", ""},
        {"public.odwolania\\_pominiete", ""},
        // the programs holding changes open: M_trzymaj_zmiane
        {"public.zmiana\\_trzymana", ""},
        {"public.db\\_prawa\\_obiektow", ""},
        // the schema's version: the administrator's scripts
        {"public.wersja\\_schematu", ""},
        {"public.historia\\_aktualizacji", ""},
        // the mark of a transaction that rewrites stamps on purpose: its functions
        {"public.db\\_przenoszenie\\_kto", ""},
        // the rows saves of a marriage wait on: its function
        {"public.malzenstwo\\_blokada", ""},
        // the rows other saves wait on, the document generator's and the
        // land-register load's holders: their functions
        {"public.zapis\\_blokada", ""},
        {"public.zapis\\_ostatni", ""},
        {"public.generator\\_klucz", ""},
        {"public.swde\\_blokada", ""},
        {"public.dbopropertiestbl", "m_wydruk"},
        {"public.m\\_parametry", "m_adm"},
        {"public.m\\_uzytkownicy", "m_adm"},
        {"public.m\\_slownik%", "m_slowniki"},
        {"public.m\\_miasto", "m_slowniki"},
        {"public.m\\_ulica", "m_slowniki"},
        {"public.m\\_obreby", "m_slowniki"},
        {"public.m\\_obreby\\_miasto", "m_slowniki"},
        {"public.m\\_je", "m_slowniki"},
        {"public.m\\_uzytki", "m_slowniki"},
        {"public.m\\_stawkicd", "m_slowniki"},
        {"public.m\\_zasob", "m_slowniki"},
        // the register
        {"public.m\\_%", "m_zmiana"},
    };
    QStringList wartosci;
    for (std::size_t k = 0; k < std::size(rodziny); ++k)
        wartosci << QString("(%1, %2, %3)")
                        .arg(k)
                        .arg(platform::db::quote(QString::fromLatin1(rodziny[k].first)),
                             platform::db::quote(QString::fromLatin1(rodziny[k].second)));
    const QString roznice =
        "with rodzina(nr, wzor, prawo) as (values " + wartosci.join(", ") + "), "
        "tabela as (select n.nspname || '.' || c.relname as nazwa, c.oid from pg_class c "
        "  join pg_namespace n on n.oid = c.relnamespace "
        "  where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p')), "
        "pisze as (select t.nazwa, coalesce(string_agg(r, ',' order by r) filter (where "
        "  has_table_privilege(db_role(r), t.oid, 'insert') or has_table_privilege(db_role(r), t.oid, 'update') "
        "  or has_table_privilege(db_role(r), t.oid, 'delete') or has_table_privilege(db_role(r), t.oid, 'truncate')), "
        "  '') as prawa from tabela t "
        "  cross join unnest(array['dostep', 'm_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana']) r "
        "  group by t.nazwa) "
        "select string_agg(p.nazwa || ' ' || p.prawa || ' <> ' || coalesce(o.prawo, '(bez rodziny)'), ', ' "
        "  order by p.nazwa) "
        "from pisze p cross join lateral (select min(r.prawo) filter (where r.nr = (select min(x.nr) from rodzina x "
        "  where p.nazwa like x.wzor)) as prawo from rodzina r) o "
        "where p.prawa is distinct from o.prawo";
    EXPECT_EQ(valueOf(c, roznice).toString(), QString());

    // Work tables keep each login's rows to itself, beside their key indexes.
    EXPECT_EQ(valueOf(c, "select string_agg(c.relname, ', ' order by c.relname) from pg_class c "
                         "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' "
                         "and c.relname like 't\\_%' and c.relrowsecurity and c.relforcerowsecurity "
                         "and exists (select 1 from pg_policy p where p.polrelid = c.oid)")
                  .toString(),
              "t_dzialka_udzial, t_raty, t_wieczysci, t_wybor");
    // Every register table an abandoned change is put back in keeps the rows
    // of open changes to them and what they found (updated, inserted, deleted).
    EXPECT_EQ(valueOf(c, "select string_agg(c.relname, ', ') from pg_trigger g join pg_class c on c.oid = g.tgrelid "
                         "where g.tgfoid = 'audit_update'::regproc and c.relname like 'm\\_%' "
                         "and (select count(*) from pg_attribute a where a.attrelid = c.oid and not a.attisdropped "
                         "and a.attname in ('kz', 'kz1', 'kz2')) = 3 "
                         "and (select count(*) from pg_trigger s where s.tgrelid = g.tgrelid "
                         "and s.tgfoid in ('zmiana_wlasnosc'::regproc, 'zmiana_obrazy'::regproc)) <> 5")
                  .toString(),
              QString());
}

// Functions with the owner's rights do what their callers may not: each is
// listed here with the right that may call it (every one checks its caller
// inside), so that a new one is placed on purpose. The others run with the
// caller's rights: stable ones for every operator, the rest for the changes
// right, both no more than the tables allow the caller; triggers for nobody.
TEST_F(Rights, eachFunctionRunsForItsRight)
{
    Connection &c = as("rv_pr_przeglad");
    const QString wlasciciela =
        "adres_zablokuj: adres_zatrzymaj:m_zmiana adres_znajdz:m_zmiana aktualizacja_dzialki:dostep aktualizacja_osob:dostep "
        "aktualizacja_podmiot_grupa:dostep aktualizacja_podmiot_grupa_buf:dostep blokada_sesji_wez: "
        "generator_klucz_oddaj:dostep generator_klucz_wez:dostep gmina_usun:m_adm grupa_zablokuj:m_zmiana imp_otworz:dostep imp_porzuc:dostep "
        "imp_przywroc_dzialki:dostep imp_start:dostep imp_zaznacz:dostep imp_zaznacz_wszystkie:dostep "
        "kxu_czlonkostwo:m_adm kxu_przenies_kto: kxu_scal_loginy:m_adm kxu_ustaw_administratora:m_adm "
        "kxu_usun_login:m_adm kxu_utworz_login:m_adm kxu_zmien_haslo:dostep "
        "kxu_zmien_nazwe_loginu:m_adm limit_bezczynnosci:dostep login_bazy:dostep m_aktualizacja_od:dostep m_aktualizuj_oplaty:dostep m_aktualizuj_oplaty_ratalne:dostep "
        "m_czekanie:dostep m_generuj_gmina:dostep m_grupy_przelacz:m_adm m_porzuc_zmiane:dostep m_sesje_opis:dostep m_trzymaj_zmiane:dostep "
        "m_zakoncz_sesje:dostep m_zestaw_generuj:m_zmiana "
        "m_zestaw_usun:m_adm malzenstwa_zablokuj:m_zmiana raty_zablokuj: raty_znajdz:m_zmiana "
        "sesje_bazy: slownik_nazwy:dostep swdei_dopisz_obreb_nowy:m_adm swdei_odblokuj:m_adm "
        "swdei_porzuc_wszystkie:m_adm swdei_usun_odrzucone:m_adm swdei_zablokuj:m_adm "
        "swdei_zapisz_odrzucone:m_adm zapis_zablokuj: zmiana_klucz_serwera:dostep zmiana_porzuc: zmiana_wiersz_sesji_wolny:dostep";
    // Who may run a function: the rights whose group role may, by the server.
    const QString kto = "coalesce((select string_agg(r, ',' order by r) from unnest(array['dostep', 'm_adm', "
                        "'m_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana']) r "
                        "where has_function_privilege(db_role(r), p.oid, 'execute')), '')";
    EXPECT_EQ(valueOf(c, "select string_agg(distinct p.proname || ':' || " + kto + ", ' ' order by p.proname || ':' || "
                             + kto + ") from pg_proc p where p.pronamespace in ('public'::regnamespace, "
                             "'gmina'::regnamespace) and p.prosecdef and p.prorettype <> 'trigger'::regtype")
                  .toString(),
              wlasciciela);
    EXPECT_EQ(valueOf(c, "select string_agg(p.oid::regprocedure::text || ':' || " + kto + ", ', ') from pg_proc p "
                         "where p.pronamespace in ('public'::regnamespace, 'gmina'::regnamespace) "
                         "and p.prokind in ('f', 'p') and not p.prosecdef "
                         "and not exists (select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e') "
                         "and " + kto + " <> case when p.prorettype = 'trigger'::regtype then '' "
                         "  else coalesce((select case o.prawo when 'brak' then '' else o.prawo end "
                         "    from db_prawa_obiektow o where o.rodzaj = 'f' and o.nazwa = p.proname), "
                         "    case when p.provolatile in ('s', 'i') then 'dostep' else 'm_zmiana' end) end")
                  .toString(),
              QString());
    // Nobody runs anything through PUBLIC, and every function with the
    // owner's rights fixes its search_path.
    EXPECT_EQ(valueOf(c, "select string_agg(p.oid::regprocedure::text, ', ') from pg_proc p "
                         "where p.pronamespace in ('public'::regnamespace, 'gmina'::regnamespace) "
                         "and (has_function_privilege('public', p.oid, 'execute') "
                         "  or p.prosecdef and not exists (select 1 from unnest(p.proconfig) s "
                         "    where s like 'search_path=%'))")
                  .toString(),
              QString());
}

// A clerk's work rows are his: another operator neither sees nor changes
// them, nor writes rows in his name.
TEST_F(Rights, workRowsAreTheClerksOwn)
{
    Connection &wlasny = as("rv_pr_zmiana");
    Connection &obcy = as("rv_pr_kierownik");
    exec(wlasny, "insert into T_WYBOR (kop, co, obiekt) values (515151, 8, 1), (515151, 8, 2)");
    exec(wlasny, "insert into T_DZIALKA_UDZIAL (kop, kd, rodzaj) values (515151, 1, 1)");
    const QString liczba = "select (select count(*) from T_WYBOR where kop = 515151) "
                           "+ (select count(*) from T_DZIALKA_UDZIAL where kop = 515151)";
    EXPECT_EQ(intOf(obcy, liczba), 0);
    for (const char *sql : {"delete from T_WYBOR where kop = 515151", "update T_WYBOR set obiekt = 9 where kop = 515151",
                            "delete from T_DZIALKA_UDZIAL", "update T_WYBOR set kto = 'rv_pr_kierownik'"})
        exec(obcy, sql);
    EXPECT_EQ(intOf(wlasny, liczba), 3);
    EXPECT_EQ(intOf(wlasny, "select sum(obiekt) from T_WYBOR where kop = 515151"), 3);
    // Rows in another's name, or handed over to him, are refused.
    EXPECT_NE(outcome(obcy, "insert into T_WYBOR (kop, co, obiekt, kto) values (515151, 8, 3, 'rv_pr_zmiana')"),
              QString());
    EXPECT_NE(outcome(wlasny, "update T_WYBOR set kto = 'rv_pr_kierownik' where kop = 515151"), QString());
    exec(obcy, "insert into T_WYBOR (kop, co, obiekt) values (515151, 8, 7)");
    EXPECT_EQ(intOf(wlasny, liczba), 3);
    EXPECT_EQ(intOf(obcy, "select count(*) from T_WYBOR where kop = 515151"), 1);
    // Each row carries its clerk's login; only the server's administrator
    // sees them all.
    Connection owner;
    owner.setParams(admin());
    owner.open();
    EXPECT_EQ(valueOf(owner, "select string_agg(kto || ':' || obiekt, ' ' order by obiekt) from T_WYBOR "
                             "where kop = 515151")
                  .toString(),
              "rv_pr_zmiana:1 rv_pr_zmiana:2 rv_pr_kierownik:7");
}

// No operator, with every right or none, stores data of his own in the
// register's database as a large object (made there, it could be granted to
// any login of the server): every way of making one is refused.
TEST_F(Rights, operatorsMakeNoLargeObjects)
{
    const char *const sposoby[] = {"select lo_creat(-1)", "select lo_create(0)", "select lo_from_bytea(0, 'x')",
                                   "select lo_import('/etc/hostname')"};
    for (const char *kto : {"rv_pr_przeglad", "rv_pr_kierownik"}) {
        for (const char *sql : sposoby) {
            SCOPED_TRACE(std::string(kto) + ": " + sql);
            EXPECT_FALSE(errorOf(as(kto), sql).isEmpty());
        }
    }
    EXPECT_EQ(valueOf(as("rv_pr_przeglad"), "select count(*) from pg_largeobject_metadata").toInt(), 0);
}

} // namespace
