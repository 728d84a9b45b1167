#!/usr/bin/env bash
# What the office made stays through an upgrade of the oldest fixture,
# restored with the Polish locale: its own view (and its grant), index,
# table comment, the database's comment, grants to a reporting role,
# database settings and the locale. A view of its own on a view of the program, which the upgrade
# would have to drop, is named and the upgrade refused with nothing
# changed. --check runs the whole upgrade and changes nothing. (The
# program's own setting, idle_in_transaction_session_timeout, is set.)
#   test_upgrade_office.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8' || { echo "no pl_PL.UTF-8 locale"; exit 77; }
ver=16254b3 db=t_upo reports=t_upo_raporty
work=
cleanup() {
  drop_db "$db"
  su_psql -tA -c "select rolname from pg_roles where rolname like '${db}\_%'" 2>/dev/null |
    while read -r r; do su_psql -c "drop owned by $r" -d postgres >/dev/null 2>&1 || true
                        su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
cleanup
work=$(mktemp -d)
q() { psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }
upgrade() { "$root/scripts/db-create" "$db" --upgrade "$@"; }

ROLVANA_FIXTURE_LOCALE=pl_PL.UTF-8 "$root/tests/upgrade/restore-fixture" "$ver" "$db" >/dev/null
[ "$(su_psql -tA -c "select datcollate from pg_database where datname = '$db'")" = pl_PL.UTF-8 ] \
  || fail "the fixture not restored with the Polish locale"
su_psql -d "$db" >/dev/null <<SQL
create role $reports login password 'Raporty-1';
create view public.raport_dzialek as select kod, numer from public.m_dzialka;
grant select on public.raport_dzialek, public.m_podmiot to $reports;
grant connect on database $db to $reports;
create index raport_dzialek_pow on public.m_dzialka (pow);
comment on table public.m_dzialka is 'Działki gminy';
comment on database $db is 'Rejestr gminy: baza wydziału';
alter database $db set work_mem = '8MB';
alter role $reports in database $db set statement_timeout = '7s';
SQL
office() {
  q "select (select string_agg(x, ' ') from (select c.relname::text || ':' || coalesce(c.relacl::text, '-') as x
               from pg_class c where c.relname in ('raport_dzialek', 'raport_dzialek_pow') order by 1) c)
         || ' ' || obj_description('public.m_dzialka'::regclass, 'pg_class')
         || ' ' || (select shobj_description(oid, 'pg_database') from pg_database where datname = current_database())
         || ' ' || has_table_privilege('$reports', 'public.m_podmiot', 'select')
         || ' ' || has_database_privilege('$reports', '$db', 'connect')
         || ' ' || (select string_agg(c, ' ' order by c) from pg_db_role_setting, unnest(setconfig) c
                     where setdatabase = (select oid from pg_database where datname = current_database())
                       and c !~ '^idle_in_transaction_session_timeout=')
         || ' ' || (select datcollate || '/' || datctype from pg_database where datname = current_database())"
}
before=$(office)

# A view of its own on the program's view: named, nothing changed.
q "create view public.moja_oplata as select * from public.v_podstawa_oplaty"
dump_of "$db" >"$work/dump"
if out=$(upgrade 2>&1); then fail "upgrade passed with a view on the program's view"; fi
[[ $out == *"moja_oplata"* && $out == *"Nic nie zmieniono"* ]] || fail "the blocking view not named: $out"
dump_of "$db" | diff -q "$work/dump" - >/dev/null || fail "the refused upgrade changed the database"
q "drop view public.moja_oplata"

# --check: everything run and rolled back, what it would do said.
dump_of "$db" >"$work/dump"
out=$(upgrade --check) || fail "upgrade --check: $out"
[[ $out == *"0001_whole_open_changes.sql"* && $out == *"nic nie zmieniono"* ]] || fail "--check said: $out"
dump_of "$db" | diff -q "$work/dump" - >/dev/null || fail "--check changed the database"

out=$(upgrade) || fail "upgrade: $out"
[ "$(office)" = "$before" ] || fail "the office's own things changed: $(office) (were: $before)"
[ "$(PGUSER=$reports PGPASSWORD=Raporty-1 psql -X -tA -d "$db" -c "select count(*) > 0 from public.raport_dzialek")" = t ] \
  || fail "the reporting role cannot read its view"
# The steps recorded, with their checksums; statistics are there.
[ "$(q "select string_agg(krok || ':' || (suma ~ '^[0-9a-f]{32}$') || ':' || (kto = current_user), ' ' order by krok)
         from public.historia_aktualizacji")" = "$(seq -s ' ' -f '%g:true:true' 1 "$(current_version)")" ] \
  || fail "steps recorded: $(q "select string_agg(krok::text, ' ') from public.historia_aktualizacji")"
[ "$(q "select count(*) > 0 from pg_stats where tablename = 'm_dzialka'")" = t ] || fail "no statistics after the upgrade"
echo ok
