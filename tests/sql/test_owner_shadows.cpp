// The owner's code never runs what an operator made. An operator connected
// with his own login makes temporary tables (each with a trigger) or views
// (each calling a function of his) under every name that the functions
// running with the owner's rights and the triggers reach: every identifier
// of their bodies and of the functions they call, read from the catalogue,
// and the history names s_<table> that exist for some tables only. Then he
// calls every owner-rights function he may, as the program would. Whatever
// of his runs with another's rights leaves a mark; none may, each call must
// do what it does without the shadows or refuse in Polish, and the register
// must read as it does without them.
//
// A second test holds, as another operator, every advisory key that saves
// used to wait on, computed as anyone can, and shows each save completing.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>

using platform::db::Connection;
using platform::db::DbError;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// A step of a scenario: {name} is replaced by the value an earlier step
// kept under that name.
struct Step {
    const char *sql;
    const char *keep = nullptr;
};

// A clerk with the changes right: his change with a person, a remark, an
// address, instalments, a parcel and a marriage's lock, a snapshot, the
// document generator's key, the change abandoned; the administrator's
// functions refused.
const Step kClerkSteps[] = {
    {"insert into public.m_zmiana (opis) values ('Cień') returning kod", "kz"},
    {"select public.M_trzymaj_zmiane({kz})"},
    {"select public.M_zapisz_osobaF({kz}, 0, 1, 'Cieniowski', 'Jan', 'Adam')"},
    {"select public.M_zapisz_osobaF({kz}, 12, 0, 'Nowak-Cień', 'Anna')"},
    {"select public.m_zapisz_uwagi({kz}, 0, 1, 10, 'Uwaga w cieniu')"},
    {"select public.M_kod_adresu(1, '9', '05-120', {kz})"},
    {"select public.M_InsertOrUpdateRaty(11, 1, 1, 0, 100, 2030, 2030, 1)"},
    {"update public.m_dzialka set pow = 0.6, kz2 = {kz} where kod = 2 returning pow"},
    {"select public.malzenstwa_zablokuj(array[11], array[12])"},
    {"select public.M_ZESTAW_generuj(localtimestamp(3), 'Cień')"},
    {"select public.generator_zajmij(4242)"},
    {"select public.generator_zwolnij(4242)"},
    {"select public.M_porzuc_zmiane({kz})"},
    {"select public.M_trzymaj_zmiane({kz}, false)"},
    {"select public.IMP_OTWORZ('Cień')"},
    {"select public.SWDEI_zablokuj()"},
    {"select public.M_grupy_przelacz(array[7], array[0::smallint])"},
    {"select public.M_ZESTAW_usun(1)"},
};

// An administrator: a whole update run through its steps, a second one
// abandoned, the initial load (refused: the register has parcels), a
// sub-group switched, and a land-register load of one parcel with its
// holder.
const Step kAdministratorSteps[] = {
    {"select public.IMP_OTWORZ('Cień')", "kop"},
    {"select public.IMP_START({kop})"},
    {"select pg_catalog.sum(public.IMP_ZAZNACZ_WSZYSTKIE({kop}, l, true)) "
     "from pg_catalog.unnest(array['QFZ', 'QPZ', 'QDU']) l"},
    {"select pg_catalog.sum(public.IMP_ZAZNACZ_WSZYSTKIE({kop}, 'QPN', true, d.kd)) "
     "from public.IMP_DZIALKA d where d.kop = {kop} and d.jest is null"},
    {"select pg_catalog.sum(public.IMP_ZAZNACZ_WSZYSTKIE({kop}, 'QPZ1', true, d.kd) "
     "+ public.IMP_ZAZNACZ_WSZYSTKIE({kop}, 'QPZ2', true, d.kd, d.kd1)) "
     "from public.IMP_DZIALKA d where d.kop = {kop} and d.jest = 1"},
    {"select pg_catalog.sum(public.IMP_ZAZNACZ_WSZYSTKIE({kop}, 'QPU', true, u.kdM)) "
     "from public.IMP_DZIALKA_USUN u where u.kop = {kop}"},
    {"select public.IMP_ZAZNACZ({kop}, 'QFZ', (select pg_catalog.min(o.kod) from public.IMP_OSOBA o "
     "where o.kop = {kop}), true)"},
    {"select public.IMP_PRZYWROC_DZIALKI({kop})"},
    {"select public.AKTUALIZACJA_OSOB({kop})"},
    {"select public.M_aktualizuj_oplaty_ratalne({kop}, 2025, false)"},
    {"select public.M_aktualizuj_oplaty({kop}, false)"},
    {"select public.AKTUALIZACJA_DZIALKI({kop})"},
    {"select public.AKTUALIZACJA_PODMIOT_GRUPA({kop})"},
    {"select public.IMP_OTWORZ('Cień porzucony')", "kop2"},
    {"select public.IMP_START({kop2})"},
    {"select public.AKTUALIZACJA_OSOB({kop2})"},
    {"select public.IMP_PORZUC({kop2})"},
    {"select public.M_generuj_GMINA()"},
    {"select public.M_grupy_przelacz(array[7], array[0::smallint])"},
    {"select public.SWDEI_zablokuj()"},
    {"select public.SWDEI_porzuc_wszystkie()"},
    {"select public.SWDEI_usun_odrzucone()"},
    {"insert into gmina._jew (kop, id_ob, teryt, nazwa) values (9, 'J9', '0986299', 'Cieniowo') returning kop"},
    {"insert into gmina._obr (kop, id_ob, numer, nazwa, jew) values (9, 'O9', '0009', 'Cieniowo', 'J9') "
     "returning kop"},
    {"insert into gmina._jdr (kop, id_ob, tjr, numer) values (9, 'R9', 1, 'G9') returning kop"},
    {"insert into gmina._dze (kop, id_ob, n1, pow, obr, jdr) values (9, 'D9', 9, 0.1, 'O9', 'R9') returning kop"},
    {"insert into gmina._dze (kop, id_ob, n1, pow, obr, jdr) values (9, 'D8', 8, 0.1, 'O8', 'R9') returning kop"},
    {"insert into gmina._osf (kop, id_ob, nazwisko, imie1, plec) values (9, 'F9', 'Cieniowska', 'Ewa', 0) "
     "returning kop"},
    {"insert into gmina._udz (kop, id_ob, jdr, podmiot, podmiot_klasa, kch, ul, um, grupa) "
     "values (9, 'U9', 'R9', 'F9', 'OSF', 1, 1, 1, 4) returning kop"},
    {"select public.SWDEI_dopisz_OBREB_NOWY(9)"},
    {"select public.SWDEI_zapisz_odrzucone(9)"},
    {"select pg_catalog.count(*) from gmina.udzial"},
    {"select public.GMINA_usun(true)"},
    {"select public.SWDEI_odblokuj()"},
};

// Texts of the server's own refusals: a refusal carrying one of them is not
// the Polish message the program shows.
bool inPolish(const QString &message)
{
    static const char *const english[] = {"does not exist", "permission denied", "cannot ", "could not",
                                          "duplicate key", "violates", "syntax error", "invalid input",
                                          "already exists", "must be", "not allowed", "is not a",
                                          "more than one row", "ZNAK"};
    for (const char *e : english)
        if (message.contains(QString::fromLatin1(e)))
            return false;
    return true;
}

enum class Shadows { None, Tables, Views };

class OwnerShadows : public testsupport::DatabaseSuite<OwnerShadows> {
public:
    static QString databaseName() { return "t_sql_owner_shadows"; }
    static void prepareDatabase() { sql(QString::fromUtf8(kUpdateRunsFixture)); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        owner.setParams(admin());
        owner.open();
        clerk = open("rv_ow_zmiana", {"m_zmiana"});
        administrator = open("rv_ow_adm", {"m_adm"});

        // Every identifier of the bodies of the owner-rights functions and
        // triggers and of what they call, and the history name of every
        // register table; not the catalogue's own names (the owner's code
        // finds pg_catalog before anything else).
        names = valueOf(owner, R"SQL(
            with recursive f(oid) as (
              select p.oid from pg_catalog.pg_proc p
               where p.pronamespace in ('public'::regnamespace, 'gmina'::regnamespace)
                 and (p.prosecdef or p.prorettype = 'pg_catalog.trigger'::pg_catalog.regtype)
              union
              select q.oid from f
                join pg_catalog.pg_proc p on p.oid = f.oid
               cross join lateral pg_catalog.regexp_matches(p.prosrc, '([A-Za-z_][A-Za-z0-9_]*)\s*\(', 'g') m
                join pg_catalog.pg_proc q on q.proname = pg_catalog.lower(m[1])
                                         and q.pronamespace in ('public'::regnamespace, 'gmina'::regnamespace)
            ), n(n) as (
              select pg_catalog.lower(m[1]) from f join pg_catalog.pg_proc p on p.oid = f.oid
               cross join lateral pg_catalog.regexp_matches(p.prosrc, '([A-Za-z_][A-Za-z0-9_]*)', 'g') m
              union
              select 's_' || pg_catalog.substr(c.relname, 3) from pg_catalog.pg_class c
               where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' and c.relname like 'm\_%'
            )
            select pg_catalog.string_agg(n.n, ' ' order by n.n) from n
             where n.n not like 'zz\_%'
               and n.n not in (select c.relname from pg_catalog.pg_class c
                                where c.relnamespace = 'pg_catalog'::regnamespace)
               and n.n not in (select t.typname from pg_catalog.pg_type t
                                where t.typnamespace = 'pg_catalog'::regnamespace))SQL")
                    .toString()
                    .split(' ');
        // The working tables that owner-rights functions make afresh and
        // refuse to run into.
        working = valueOf(owner, R"SQL(
            select pg_catalog.string_agg(distinct w[1], ' ')
              from pg_catalog.pg_proc p
             cross join lateral pg_catalog.regexp_matches(p.prosrc, 'tymczasowe_wolne\(array\[([^]]*)\]', 'g') m
             cross join lateral pg_catalog.regexp_matches(m[1], '''(\w+)''', 'g') w)SQL")
                      .toString()
                      .split(' ');
        ASSERT_TRUE(names.contains("s_uwagi"));
        ASSERT_TRUE(names.contains("imp_do_zapisu"));
        ASSERT_TRUE(names.contains("swde_k"));
        ASSERT_FALSE(working.isEmpty());

        // Sequences move outside transactions: each run starts from here.
        resetSequences = valueOf(owner, "select pg_catalog.string_agg(pg_catalog.format("
                                        "'select pg_catalog.setval(%L, %s, %L);', "
                                        "s.schemaname || '.' || s.sequencename, "
                                        "coalesce(s.last_value, s.start_value), s.last_value is not null), ' ') "
                                        "from pg_catalog.pg_sequences s where s.schemaname in ('public', 'gmina')")
                             .toString();
    }

    std::unique_ptr<Connection> open(const char *login, const QStringList &rights)
    {
        auto c = std::make_unique<Connection>();
        c->setParams(testsupport::createOperator(databaseName(), QString::fromLatin1(login),
                                                 QStringLiteral("Haslo-%1").arg(QString::fromLatin1(login)), rights));
        c->open();
        // The operator's marks: a sequence anyone may move (it keeps its
        // count whatever is rolled back), moved by his trigger and his view's
        // function whenever they run with rights other than his own.
        exec(*c, R"SQL(
            set search_path = public, pg_temp;
            create sequence pg_temp.zz_znaki;
            grant usage, select, update on sequence pg_temp.zz_znaki to public;
            create function pg_temp.zz_znak() returns trigger language plpgsql as $$
            begin
              if current_user <> session_user then
                perform pg_catalog.nextval('pg_temp.zz_znaki');
                raise exception 'ZNAK: kod operatora uruchomiony z prawami %', current_user;
              end if;
              return null;
            end $$;
            create function pg_temp.zz_znak_v() returns integer language plpgsql as $$
            begin
              if current_user <> session_user then
                perform pg_catalog.nextval('pg_temp.zz_znaki');
                raise exception 'ZNAK: kod operatora uruchomiony z prawami %', current_user;
              end if;
              return 0;
            end $$;
            grant execute on function pg_temp.zz_znak(), pg_temp.zz_znak_v() to public;
        )SQL");
        return c;
    }

    // What each step gave ("! " and the message when refused), then what
    // the register reads, all in one transaction rolled back after.
    struct Run {
        QStringList outcomes;
        QStringList messages;
        QString digest;
    };

    Run run(Connection &c, const Step *steps, size_t count, Shadows shadows, bool withWorking)
    {
        exec(owner, resetSequences);
        Run r;
        c.beginTrans();
        if (shadows != Shadows::None) {
            QStringList list;
            for (const QString &n : names)
                if (withWorking || !working.contains(n))
                    list << platform::db::quote(n);
            // Tables shaped as the register's table of the name, or as the
            // history a register table lacks, so that the owner's code would
            // write them as it writes those.
            const QString make =
                shadows == Shadows::Tables
                    ? "w := (select c.relname from pg_catalog.pg_class c "
                      "       where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p', 'v', 'm') "
                      "         and (c.relname = n or n like 's\\_%' and c.relname = 'm_' || pg_catalog.substr(n, 3)) "
                      "       order by c.relname = n desc limit 1); "
                      "if w = n then "
                      "  execute pg_catalog.format('create temp table %I (like public.%I)', n, w); "
                      "elsif w is not null then "
                      "  execute pg_catalog.format('create temp table %I (like public.%I, usun smallint)', n, w); "
                      "else "
                      "  execute pg_catalog.format('create temp table %I (zz_kolumna integer)', n); "
                      "end if; "
                      "execute pg_catalog.format('create trigger zz_znak after insert or update or delete or "
                      "truncate on pg_temp.%I for each statement execute function pg_temp.zz_znak()', n);"
                    : "execute pg_catalog.format('create temp view %I as select pg_temp.zz_znak_v() as zz_kolumna', "
                      "n);";
            exec(c, "do $$ declare n text; w text; begin foreach n in array array[" + list.join(',') + "]::text[] loop " +
                        make + " end loop; end $$");
        }
        std::map<QString, QString> kept;
        for (size_t i = 0; i < count; ++i) {
            QString sql = QString::fromUtf8(steps[i].sql);
            for (const auto &[k, v] : kept)
                sql.replace("{" + k + "}", v);
            exec(c, "savepoint krok");
            try {
                const QString v = valueOf(c, sql).toString();
                exec(c, "release savepoint krok");
                r.outcomes << v;
                r.messages << QString();
                if (steps[i].keep)
                    kept[QString::fromLatin1(steps[i].keep)] = v;
            } catch (const DbError &e) {
                rollbackToStep(c);
                r.outcomes << "! " + e.message();
                r.messages << e.message();
                if (steps[i].keep)
                    kept[QString::fromLatin1(steps[i].keep)] = "0";
            }
        }
        r.digest = valueOf(c, digestQuery(c)).toString();
        c.rollbackTrans();
        return r;
    }

    // Back to before the refused step: with no statement timeout to set
    // first, which the aborted transaction would refuse.
    static void rollbackToStep(Connection &c)
    {
        platform::db::Command cmd(&c);
        cmd.setTimeout(0);
        cmd.setCommandText("rollback to savepoint krok");
        cmd.execute();
    }

    // One text of every row of every table the operator may read, by table:
    // all columns but times, transaction ids and kept row images, which
    // differ from run to run.
    QString digestQuery(Connection &c)
    {
        return "select pg_catalog.string_agg(h, ' ' order by h) from (" +
               valueOf(c, R"SQL(
            select pg_catalog.string_agg(pg_catalog.format(
                     'select %L || '':'' || coalesce(pg_catalog.md5(pg_catalog.string_agg(r::pg_catalog.text, ''|'' '
                     'order by r::pg_catalog.text)), '''') from (select row(%s) r from %I.%I x) y',
                     n.nspname || '.' || c.relname, k.kolumny, n.nspname, c.relname), ' union all ')
              from pg_catalog.pg_class c
              join pg_catalog.pg_namespace n on n.oid = c.relnamespace
             cross join lateral (
               select pg_catalog.string_agg(pg_catalog.format('x.%I', a.attname), ', ' order by a.attnum) kolumny
                 from pg_catalog.pg_attribute a
                where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
                  and a.atttypid not in ('pg_catalog.timestamp'::pg_catalog.regtype,
                                         'pg_catalog.timestamptz'::pg_catalog.regtype,
                                         'pg_catalog.xid'::pg_catalog.regtype, 'pg_catalog._xid'::pg_catalog.regtype,
                                         'pg_catalog.xid8'::pg_catalog.regtype,
                                         'pg_catalog.jsonb'::pg_catalog.regtype,
                                         'pg_catalog.json'::pg_catalog.regtype)
                  and a.attname not in ('pid', 'klucz1', 'klucz2')) k
             where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p') and k.kolumny is not null
               and pg_catalog.has_table_privilege(c.oid, 'select'))SQL")
                   .toString() +
               ") q(h)";
    }

    // How many times the operator's code ran with another's rights so far.
    int marks(Connection &c)
    {
        return intOf(c, "select case when is_called then last_value else 0 end from pg_temp.zz_znaki");
    }

    void check(Connection &c, const Step *steps, size_t count)
    {
        const Run reference = run(c, steps, count, Shadows::None, true);
        for (const QString &m : reference.messages)
            EXPECT_TRUE(m.isEmpty() || inPolish(m)) << m.toStdString();
        for (Shadows s : {Shadows::Tables, Shadows::Views}) {
            for (bool withWorking : {false, true}) {
                SCOPED_TRACE(std::string(s == Shadows::Tables ? "tables" : "views") +
                             (withWorking ? ", the working tables' names too" : ""));
                const int before = marks(c);
                const Run shadowed = run(c, steps, count, s, withWorking);
                EXPECT_EQ(marks(c), before) << "the operator's code ran with another's rights";
                // With the working tables' names taken, the functions that
                // make them refuse, and what follows them finds the register
                // as those left it: each refusal must be Polish.
                for (size_t i = 0; i < count; ++i) {
                    SCOPED_TRACE(steps[i].sql);
                    if (!withWorking) {
                        EXPECT_EQ(shadowed.outcomes[i].toStdString(), reference.outcomes[i].toStdString());
                    } else if (!shadowed.messages[i].isEmpty()) {
                        EXPECT_TRUE(inPolish(shadowed.messages[i])) << shadowed.messages[i].toStdString();
                    }
                }
                if (!withWorking) {
                    const QStringList a = reference.digest.split(' '), b = shadowed.digest.split(' ');
                    QStringList differ;
                    for (const QString &t : a)
                        if (!b.contains(t))
                            differ << t.section(':', 0, 0);
                    EXPECT_TRUE(differ.isEmpty()) << "tables read otherwise: " << differ.join(", ").toStdString();
                }
            }
        }
    }

    Connection owner;
    std::unique_ptr<Connection> clerk;
    std::unique_ptr<Connection> administrator;
    QStringList names;
    QStringList working;
    QString resetSequences;
};

TEST_F(OwnerShadows, aClerksTemporaryObjectsNeverRunAsTheOwner)
{
    check(*clerk, kClerkSteps, std::size(kClerkSteps));
}

TEST_F(OwnerShadows, anAdministratorsTemporaryObjectsNeverRunAsTheOwner)
{
    check(*administrator, kAdministratorSteps, std::size(kAdministratorSteps));
}

// Saves used to wait on advisory keys that anyone can compute (a name's
// "slownik_nazwy" key, a street's "M_kod_adresu", a holder's "M_RATY", a
// place's "imp_kod_adresu", "IMPORT", "SWDE", the document generator's key
// of a selection): another operator, with no right at all, holds every one
// of them, the transaction's keys in an open transaction and the session's
// in his session, while a clerk and an administrator save; each save
// completes well within the lock timeout.
TEST_F(OwnerShadows, savesCompleteWhileAnotherOperatorHoldsTheKeysTheyWaitedOn)
{
    auto other = open("rv_ow_inny", {});
    other->beginTrans();
    exec(*other, R"SQL(
        select pg_catalog.pg_advisory_lock(pg_catalog.hashtext('SWDE')),
               pg_catalog.pg_advisory_lock(pg_catalog.hashtext('generator dokumentów'), 4343),
               pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('IMPORT')),
               pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('M_kod_adresu'), 1),
               pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('M_RATY'), 1),
               pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('imp_kod_adresu'),
                                                pg_catalog.hashtext(pg_catalog.upper('Zielonka' collate public.pl)));
        select pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('slownik_nazwy'),
                                                pg_catalog.hashtext(v.t || ':' || pg_catalog.upper(v.n collate public.pl)))
          from (values (16, 'Zamkowski'), (17, 'Jan'), (16, 'Kowalski-Nowy'), (16, 'Nowak'), (17, 'Anna'),
                       (16, 'Wiśniewska'), (17, 'Ewa')) v(t, n);
    )SQL");

    struct Save {
        Connection *who;
        const char *sql;
        const char *expected; // the value, or null for any
    };
    const Save saves[] = {
        {clerk.get(), "select pg_catalog.count(*) from public.generator_czynne() k where k = 4343", "0"},
        {clerk.get(), "select public.M_zapisz_osobaF(0, 0, 1, 'Zamkowski', 'Jan') > 0", "true"},
        {clerk.get(), "select public.M_kod_adresu(1, '11', '05-120', 0) > 0", "true"},
        {clerk.get(), "select public.M_InsertOrUpdateRaty(11, 1, 1, 0, 100, 2031, 2031, 1) > 0", "true"},
        {clerk.get(), "select public.generator_zajmij(4343)", nullptr},
        {clerk.get(), "select pg_catalog.count(*) from public.generator_czynne() k where k = 4343", "1"},
        {clerk.get(), "select public.generator_zwolnij(4343)", nullptr},
        {administrator.get(), "select public.SWDEI_zablokuj()", "0"},
        {administrator.get(), "select public.SWDEI_dopisz_OBREB_NOWY(424242)", "1"},
        {administrator.get(), "select public.SWDEI_odblokuj()", "0"},
        {administrator.get(), "select public.IMP_OTWORZ('Klucze') > 0", "true"},
        {administrator.get(), "select public.IMP_START(i.kod) from public.IMPORT i where i.stan = 0", "0"},
        {administrator.get(), "select public.AKTUALIZACJA_OSOB(i.kod) from public.IMPORT i where i.stan = 0", nullptr},
    };
    // Each saver's steps in a transaction of his, rolled back when the
    // other saver takes over: the two wait only on the other operator.
    Connection *saver = nullptr;
    for (const Save &s : saves) {
        SCOPED_TRACE(s.sql);
        if (s.who != saver) {
            if (saver)
                saver->rollbackTrans();
            saver = s.who;
            exec(*saver, "set lock_timeout = '3s'");
            saver->beginTrans();
        }
        try {
            const QString v = valueOf(*s.who, QString::fromUtf8(s.sql)).toString();
            if (s.expected) {
                EXPECT_EQ(v.toStdString(), s.expected);
            }
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
            break;
        }
    }
    saver->rollbackTrans();
    other->rollbackTrans();
}

} // namespace
