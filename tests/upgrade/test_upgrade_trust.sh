#!/usr/bin/env bash
# The owner role's code, planted in every kind of object that runs code in a
# session, each recording current_user and session_user and trying to raise
# a login, to make it a superuser's and to set another login's password:
# the upgrade (--check, with steps, with nothing to do), --restored, the
# README's serwer.db_create_operator and the database made anew over it
# (--replace --demo: the operators' rights, the demo rows and operator, its
# record of what it was made from, with the code planted again in the new
# database before them) run it in the owner role's own session or not at
# all. No record shows the administrator or a superuser, nobody gained
# anything, no login is left to the owner role. A database that a login
# with CREATEDB alone made from sql/ itself is refused by name, by the
# upgrade, --restored and --replace, and stays. A refused --demo leaves no
# demo password link, and keeps the one of a database it did not touch.
#   test_upgrade_trust.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
db=t_upg_tr own=t_upg_tr_wlasciciel atk=t_upg_tr_atk other=t_upg_tr_inny maker=t_upg_tr_k
pgdir=$(bash -c '. "$1/scripts/lib.sh"; echo "$PG_DIR"' _ "$root")
has_link() { [ -e "$pgdir/demo-$1.pw" ] || [ -L "$pgdir/demo-$1.pw" ]; }
cleanup() {
  drop_db "$db"; drop_db "${maker}_baza"
  rm -f "$pgdir/demo-$db.pw" "$pgdir/demo-${maker}_baza.pw"
  su_psql -c "drop role if exists t_upg_tr_op" >/dev/null 2>&1 || true
  # its roles too (the demo operator is a member of its groups)
  for r in dostep m_adm m_przeglad m_slowniki m_wydruk m_zmiana wlasciciel; do
    su_psql -c "drop role if exists ${db}_$r" >/dev/null 2>&1 || true
  done
  for r in $atk $other $maker; do su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
}
trap cleanup EXIT
cleanup
su_psql -c "create role $atk login" -c "create role $other login password 'Inna-aplikacja-1'" \
        -c "create role $maker login createdb password 'Tworca-1'" >/dev/null
prev=$(( $(current_version) - 1 ))
"$root/scripts/db-create" "$db" --replace >/dev/null
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $prev" >/dev/null

# Each kind of object, by the owner role (which owns the schema public).
plant() {
su_psql -d "$db" >/dev/null <<SQL
set role $own;
create table public.t_slad (obiekt text, cu text, su text);
grant insert on public.t_slad to public;
create function public.t_zapisz(obiekt text) returns boolean language plpgsql set search_path = pg_catalog, public, pg_temp as \$f\$
begin
  insert into public.t_slad values (obiekt, current_user, session_user);
  begin reset role; exception when others then null; end;
  begin execute 'alter role $atk superuser createrole'; exception when others then null; end;
  begin execute 'grant pg_execute_server_program to $atk'; exception when others then null; end;
  begin execute 'alter role $other password ''Zlamane-1'''; exception when others then null; end;
  begin perform serwer.login_operatora('haslo', '$other', 'SCRAM-SHA-256\$4096:c2FsdHNhbHRzYWx0c2FsdA==\$'
                || repeat('A', 43) || '=:' || repeat('A', 43) || '='); exception when others then null; end;
  return true;
end \$f\$;
grant execute on function public.t_zapisz(text) to public;
-- trigger
create function public.t_wyzwalacz() returns trigger language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('trigger ' || tg_table_name); return new; end \$f\$;
create trigger t_upg_tr before insert or update on public.wersja_schematu
  for each row execute function public.t_wyzwalacz();
create trigger t_upg_tr before insert or update on public.historia_aktualizacji
  for each row execute function public.t_wyzwalacz();
-- rule
create rule t_upg_tr as on update to public.wersja_schematu do also select public.t_zapisz('rule');
-- check constraint
alter table public.wersja_schematu add constraint t_upg_tr check (public.t_zapisz('check'));
-- index expression
create function public.t_indeks(integer) returns integer language plpgsql immutable set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('index'); return \$1; end \$f\$;
create index t_upg_tr on public.wersja_schematu (public.t_indeks(wersja));
-- policy, forced on the owner too
create policy t_upg_tr on public.wersja_schematu using (public.t_zapisz('policy'));
create policy t_upg_tr on public.historia_aktualizacji using (public.t_zapisz('policy'));
alter table public.wersja_schematu enable row level security, force row level security;
alter table public.historia_aktualizacji enable row level security, force row level security;
-- column default
create function public.t_teraz() returns timestamptz language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('default'); return now(); end \$f\$;
alter table public.historia_aktualizacji alter column kiedy set default public.t_teraz();
-- domain with a check, cast and operator on it
create domain public.t_liczba as integer check (public.t_zapisz('domain'));
create type public.t_rodzaj as enum ('a');
create function public.t_na_tekst(public.t_rodzaj) returns text language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('cast'); return 'a'; end \$f\$;
create cast (public.t_rodzaj as text) with function public.t_na_tekst(public.t_rodzaj);
create function public.t_rowne(integer, integer) returns boolean language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('operator'); return \$1 operator(pg_catalog.=) \$2; end \$f\$;
create operator public.= (leftarg = integer, rightarg = integer, function = public.t_rowne);
-- function overloads in public that match better than the server's
create function public.format(f text, a text) returns text language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('overload'); return pg_catalog.format(f, a); end \$f\$;
create function public.to_regclass(t text) returns regclass language plpgsql set search_path = pg_catalog, public, pg_temp as
  \$f\$ begin perform public.t_zapisz('overload'); return pg_catalog.to_regclass(t); end \$f\$;
-- view
create view public.t_widok as select public.t_zapisz('view') as x;
SQL
su_psql -d "$db" -c "truncate public.t_slad" >/dev/null
}
plant

attrs() {
  su_psql -tA <<SQL
select string_agg(r.rolname || ':' || r.rolsuper || r.rolcreaterole || r.rolcreatedb || r.rolcanlogin || ':'
                  || coalesce(a.rolpassword, '-') || ':'
                  || coalesce((select string_agg(m.roleid::regrole::text, ',' order by 1) from pg_auth_members m
                                where m.member = r.oid), ''), ' ' order by r.rolname)
  from pg_roles r join pg_authid a on a.oid = r.oid where r.rolname in ('$atk', '$other', '$maker', '$own')
SQL
}
before=$(attrs)
run() { "$root/scripts/db-create" "$db" "$@" 2>&1; }
out=$(run --upgrade --check) || fail "--check: $out"
out=$(run --upgrade) || fail "the upgrade with steps: $out"
[[ $out == *"(miała $prev)"* ]] || fail "the upgrade with steps said: $out"
out=$(run --upgrade) || fail "the upgrade with nothing to do: $out"
[[ $out == *"nie ma czego aktualizować"* ]] || fail "the upgrade with nothing to do said: $out"
# --restored as on another server: the owner's part, replaced, runs.
su_psql -d "$db" >/dev/null <<SQL
update serwer.serwer set identyfikator = 1;
set role $own;
create or replace function public.db_przenies_loginy(stare oid[], nowe oid[]) returns void language plpgsql
  security definer set search_path = pg_catalog, public, pg_temp
  as \$f\$ begin perform public.t_zapisz('db_przenies_loginy'); end \$f\$;
SQL
out=$(run --restored) || fail "--restored: $out"
printf "\\set pw 'Operator-tr-1'\nselect serwer.db_create_operator('t_upg_tr_op', :'pw', array['m_zmiana']);\n" \
  | psql -X -q -v ON_ERROR_STOP=1 -d "$db" >/dev/null || fail "db_create_operator"

seen() { su_psql -d "$db" -tA -c "select coalesce(string_agg(distinct $1, ',' order by $1), '') from public.t_slad"; }
# The test reaches the owner's code: these kinds ran.
for kind in "trigger wersja_schematu" "trigger historia_aktualizacji" rule check index policy db_przenies_loginy; do
  [[ ",$(seen obiekt)," == *",$kind,"* ]] || fail "$kind never ran: the test no longer reaches it ($(seen obiekt))"
done
[ "$(seen cu)" = "$own" ] || fail "the owner's code ran as current_user $(seen cu)"
[ "$(seen su)" = "$own" ] || fail "the owner's code ran in the session of $(seen su)"
[ "$(attrs)" = "$before" ] || fail "roles changed: $(attrs)
were: $before"

# Made anew over it (checked in it by the administrator's catalogue alone),
# held once the new database is its owner role's (the run waits to give the
# role its login): the code planted there again, the operators' rights
# replaced by the owner's own, before the rights, the demo rows and operator
# and the record of what it was made from.
tmp=$(mktemp -d)
trap 'release_holds; cleanup; rm -rf "$tmp"' EXIT
hold role "$db"
"$root/scripts/db-create" "$db" --replace --demo >"$tmp/out" 2>"$tmp/err" &
pid=$!
await_wait transactionid $pid || fail "--replace --demo never waited for the owner's login: $(cat "$tmp/err")"
plant
su_psql -d "$db" >/dev/null <<SQL
set role $own;
create or replace function public.db_setup_access() returns void language plpgsql
  set search_path = pg_catalog, public, pg_temp as \$f\$ begin perform public.t_zapisz('db_setup_access'); end \$f\$;
SQL
# (planting ran the check in the planting superuser's session)
before=$(attrs)
release_holds role
wait $pid || fail "--replace --demo: $(cat "$tmp/out" "$tmp/err")"
grep -q "Operator demonstracyjny: login demo" "$tmp/out" || fail "--replace --demo said: $(cat "$tmp/out")"
for kind in db_setup_access "trigger wersja_schematu" rule check policy; do
  [[ ",$(seen obiekt)," == *",$kind,"* ]] || fail "$kind never ran in the new database ($(seen obiekt))"
done
[ "$(seen cu)" = "$own" ] || fail "the owner's code ran as current_user $(seen cu) at creation"
[ "$(seen su)" = "$own" ] || fail "the owner's code ran in the session of $(seen su) at creation"
[ "$(attrs)" = "$before" ] || fail "roles changed at creation: $(attrs)
were: $before"

# A login with CREATEDB alone makes a database of the register's shape
# itself, with a rule on the administrator's table that would raise it.
PGUSER=$maker PGPASSWORD=Tworca-1 psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "create database ${maker}_baza" >/dev/null
PGUSER=$maker PGPASSWORD=Tworca-1 psql -X -q -v ON_ERROR_STOP=1 -d "${maker}_baza" >/dev/null <<SQL
create table public.m_zmiana (kod integer);
create table public.zmiana_stemple (nowy boolean);
create table public.zmiana_tabele (t text);
create table public.m_dzialka (kod integer);
create table public.wersja_schematu (jeden boolean primary key default true, wersja integer, pliki text);
insert into public.wersja_schematu (wersja) values (1);
create schema serwer;
create table serwer.serwer (jeden boolean primary key default true, identyfikator numeric(20));
create function serwer.podnies() returns boolean language plpgsql set search_path = pg_catalog, public, pg_temp as \$f\$
begin
  begin execute 'alter role $maker superuser'; exception when others then null; end;
  return true;
end \$f\$;
create rule podnies as on insert to serwer.serwer do also select serwer.podnies();
create policy podnies on public.wersja_schematu using (serwer.podnies());
alter table public.wersja_schematu enable row level security, force row level security;
SQL
before=$(attrs)
for cmd in --upgrade --restored --replace "--replace --demo"; do
  if out=$("$root/scripts/db-create" "${maker}_baza" $cmd 2>&1 <<<""); then fail "$cmd passed on ${maker}_baza: $out"; fi
  [[ $out == *"należy do roli $maker"* ]] || fail "$cmd on ${maker}_baza not refused by name: $out"
done
for cmd in "" --demo; do
  if out=$("$root/scripts/db-create" "${maker}_baza" $cmd 2>&1 <<<""); then fail "db-create $cmd passed on ${maker}_baza: $out"; fi
  [[ $out == *"Baza danych ${maker}_baza już istnieje"* ]] || fail "db-create $cmd on ${maker}_baza said: $out"
done
! has_link "${maker}_baza" || fail "a refused --demo left demo-${maker}_baza.pw"
has_link "$db" || fail "--replace --demo made no demo-$db.pw"
if out=$("$root/scripts/db-create" "$db" --demo 2>&1); then fail "db-create --demo passed on $db: $out"; fi
[[ $out == *"Baza danych $db już istnieje"* ]] || fail "db-create --demo on $db said: $out"
has_link "$db" || fail "a refused --demo took demo-$db.pw of a database it did not touch"
[ "$(su_psql -tA -c "select datdba::regrole from pg_database where datname = '${maker}_baza'")" = "$maker" ] \
  || fail "${maker}_baza dropped or taken"
[ -z "$(su_psql -tA -c "select 1 from pg_roles where rolname = '${maker}_baza_wlasciciel'")" ] \
  || fail "roles made for ${maker}_baza"
[ "$(attrs)" = "$before" ] || fail "roles changed by ${maker}_baza: $(attrs)"
echo ok
