#!/usr/bin/env bash
# One upgrade at a time, decided inside its transaction: two runs started
# 0.5 s apart run the steps once, the second finding nothing to do or
# refused; a clerk holding advisory locks changes nothing; a record of the
# upgrades another session holds stops the run with an error. The office's
# trigger on a register table, grants on a program's view and function and
# a comment on the view stay, a default calling the program's code on a
# table the owner role may not alter is named and refused. A COMMIT whose
# connection is lost (held from the server by the tests' step, its session
# ended) is followed by a look at the version: the message says what is
# true.
#   test_upgrade_one_run.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
db=t_upg_1r clerk=t_upg_1r_urz reports=t_upg_1r_raporty pw=Haslo-1r-1
work= bg=()
cleanup() {
  for p in ${bg[@]+"${bg[@]}"}; do kill "$p" 2>/dev/null || true; done
  release_holds 2>/dev/null || true
  drop_db "$db"
  su_psql -c "drop role if exists $clerk" -c "drop role if exists $reports" >/dev/null 2>&1 || true
  # (a run killed here leaves its owner role's login to the next run)
  su_psql -tA -c "select rolname from pg_roles where rolname like '${db}\_%'" 2>/dev/null |
    while read -r r; do su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
cleanup
work=$(mktemp -d)
prev=$(( $(current_version) - 1 ))
q() { psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }
"$root/scripts/db-create" "$db" --replace >/dev/null
echo "select serwer.db_create_operator('$clerk', '$pw', array['m_zmiana'])" | su_psql -d "$db" >/dev/null
# The last step counts its runs (in a copy of the steps, the tests' own after).
steps_with_holds "$work/steps" >/dev/null
echo "insert into public.t_upg_1r_licznik default values;" >> "$work/steps/$(last_step)"
q "set role ${db}_wlasciciel; create table public.t_upg_1r_licznik (kiedy timestamptz default clock_timestamp())"
back() { q "update public.wersja_schematu set wersja = $prev"; }
upgrade() { ROLVANA_UPGRADE_DIR=$work/steps "$root/scripts/db-create" "$db" --upgrade "$@"; }
ran() { q "select count(*) from public.t_upg_1r_licznik"; }

# Two runs 0.5 s apart: the step once.
back
upgrade >"$work/a" 2>&1 & pa=$!
sleep 0.5
upgrade >"$work/b" 2>&1 & pb=$!
ra=0; wait $pa || ra=$?
rb=0; wait $pb || rb=$?
[ "$(ran)" = 1 ] || fail "the last step ran $(ran) times: $(cat "$work/a" "$work/b")"
# Whichever comes first upgrades; the other finds nothing to do or is refused.
[ "$(cat "$work/a" "$work/b" | grep -c "(miała $prev)")" = 1 ] || fail "two runs: $(cat "$work/a" "$work/b")"
for r in a b; do
  grep -q "(miała $prev)\|nie ma czego aktualizować\|już trwa" "$work/$r" || fail "run $r: $(cat "$work/$r")"
done
[ $ra = 0 ] || [ $rb = 0 ] || fail "neither run passed"

# A clerk holding advisory locks (the old upgrade's key among them) is a
# session like any: named, or ended with --end-sessions.
back
PGUSER=$clerk PGPASSWORD=$pw psql -X -q -d "$db" \
  -c "select pg_advisory_lock(7349101), pg_advisory_lock(0, 7349101), pg_advisory_lock(1)" -c "select pg_sleep(60)" \
  >/dev/null 2>&1 & bg+=($!)
for i in $(seq 50); do
  [ "$(q "select count(*) from pg_locks l join pg_database d on d.oid = l.database
           where d.datname = current_database() and l.locktype = 'advisory' and l.granted")" -ge 3 ] && break
  sleep 0.1
done
if out=$(upgrade 2>&1); then fail "upgraded beside a connected clerk: $out"; fi
session=$(said_session "$db" "$clerk")
[ "$(tail -n 2 <<<"$out")" = "Z bazą danych $db są połączone sesje: $session. Zamknij programy (albo użyj --end-sessions, by je zakończyć).
Aktualizacja bazy danych $db przerwana: baza pozostała bez zmian. Nic nie zmieniono." ] \
  || fail "beside the clerk's advisory locks: $out"
out=$(upgrade --end-sessions 2>&1) || fail "--end-sessions beside the clerk's advisory locks: $out"
[ "$(tail -n 2 <<<"$out")" = "$(said_upgraded "$db" "$prev" "$(( $(current_version) + 1 ))")" ] \
  || fail "--end-sessions said: $out"
[ "$(ran)" = 2 ] || fail "the last step ran $(ran) times in all"

# The record of the upgrades held by another session: the run stops.
back
PGAPPNAME=t_upg_1r_holder psql -X -q -d "$db" -c "begin" -c "lock table public.historia_aktualizacji in access exclusive mode" \
  -c "select pg_sleep(60)" >/dev/null 2>&1 & holder=$!; bg+=($holder)
for i in $(seq 100); do
  [ "$(q "select count(*) from pg_locks l join pg_database d on d.oid = l.database
           where d.datname = current_database() and l.relation = 'public.historia_aktualizacji'::regclass
             and l.mode = 'AccessExclusiveLock' and l.granted")" = 1 ] && break
  sleep 0.1
done
for flag in --check ""; do
  if out=$(upgrade $flag 2>&1); then fail "upgrade $flag passed with its record held: $out"; fi
  # The server's own words in the middle (its language is the server's).
  [[ $(tail -n 1 <<<"$out") =~ ^"Nie można odczytać wersji schematu ani historii aktualizacji bazy danych $db: "[^:]+" Nic nie zmieniono."$ ]] \
    || fail "upgrade $flag, record held: $out"
done
su_psql -c "select pg_terminate_backend(pid) from pg_stat_activity where application_name = 't_upg_1r_holder'" >/dev/null
wait $holder 2>/dev/null || true
[ "$(ran)" = 2 ] && [ "$(q "select wersja from public.wersja_schematu")" = $prev ] || fail "the held run changed something"

# The office's objects on the program's code.
su_psql -d "$db" >/dev/null <<SQL
create role $reports login password '$pw';
create function public.biuro_wyzwalacz() returns trigger language plpgsql set search_path = pg_catalog, pg_temp
  as \$f\$ begin return new; end \$f\$;
create trigger biuro_dzialka before update on public.m_dzialka for each row execute function public.biuro_wyzwalacz();
grant select on public.v_podstawa_oplaty to $reports;
grant execute on function public.getdate() to $reports;
comment on view public.v_podstawa_oplaty is 'Biuro: podstawa opłaty';
create table public.biuro_notatki (id integer, kiedy timestamp default public.getdate());
SQL
office() {
  q "select (select count(*) from pg_trigger where tgname = 'biuro_dzialka') || ' '
         || has_table_privilege('$reports', 'public.v_podstawa_oplaty', 'select') || ' '
         || has_function_privilege('$reports', 'public.getdate()', 'execute') || ' '
         || coalesce(obj_description('public.v_podstawa_oplaty'::regclass, 'pg_class'), '-') || ' '
         || coalesce(pg_get_expr(d.adbin, d.adrelid), '-')
       from pg_attrdef d where d.adrelid = 'public.biuro_notatki'::regclass"
}
before=$(office)
if out=$(upgrade 2>&1); then fail "upgraded, dropping the office's default: $out"; fi
[[ $out == *"biuro_notatki"* && $out == *"Nic nie zmieniono"* ]] || fail "the office's default not named: $out"
q "alter table public.biuro_notatki owner to ${db}_wlasciciel"
# A trigger of the office's that runs the program's function and a policy
# of its own on a register table go with the code: the office is told
# what they were.
su_psql -d "$db" >/dev/null <<SQL
create table public.biuro_wpisy (data1 timestamp, kto1 text, datax timestamp, ktox text);
create trigger biuro_wpis before insert on public.biuro_wpisy for each row execute function public.audit_insert();
create policy biuro_odczyt on public.m_dzialka for select to $reports using (kod > 0);
SQL
if out=$(upgrade 2>&1); then fail "upgraded, dropping a trigger on the office's table: $out"; fi
[[ $out == *"wyzwalacz biuro_wpis tabeli biuro_wpisy"* && $out == *"Nic nie zmieniono"* ]] \
  || fail "the trigger on the office's table not named: $out"
q "alter table public.biuro_wpisy owner to ${db}_wlasciciel"
out=$(upgrade 2>&1) || fail "the upgrade with the office's objects: $out"
[ "$(office)" = "$before" ] || fail "the office's objects: $(office), were $before"
[[ $out == *"Wyzwalacz biuro_wpis tabeli biuro_wpisy uruchamiał kod programu i został usunięty; jeśli jest potrzebny, zrób go na nowo: CREATE TRIGGER biuro_wpis BEFORE INSERT ON public.biuro_wpisy FOR EACH ROW EXECUTE FUNCTION audit_insert()"* ]] \
  || fail "the office's trigger on the program's function went without a word: $out"
[[ $out == *"Zasada dostępu biuro_odczyt tabeli m_dzialka, której ta wersja nie ma, została usunięta; jeśli jest potrzebna, zrób ją na nowo: create policy biuro_odczyt on m_dzialka as PERMISSIVE for SELECT to $reports using ((kod > 0))"* ]] \
  || fail "the office's policy went without a word: $out"

# A run stopped after its COMMITs, before it wrote its record of sql/ (held
# there from the server: the version's table asked for by a session queued
# behind the run while it waits at its COMMIT): the next run makes the code
# and serwer again, the record being the stopped run's mark.
back
hold commit "$db"
setsid env ROLVANA_UPGRADE_DIR="$work/steps" "$root/scripts/db-create" "$db" --upgrade >"$work/s" 2>&1 & run=$!; bg+=($run)
await_wait advisory $run || fail "the run did not reach its COMMIT: $(cat "$work/s")"
PGAPPNAME=$(hold_name "$db" version) psql -X -q -d "$db" \
  -c "begin; lock table public.wersja_schematu in share mode; select pg_sleep(900)" >/dev/null 2>&1 &
for i in $(seq 100); do
  [ "$(su_psql -tA -c "select count(*) from pg_stat_activity a join pg_locks l on l.pid = a.pid and not l.granted
                        where a.application_name = '$(hold_name "$db" version)'")" = 1 ] && break
  sleep 0.1
done
release_holds commit
await_wait relation $run || fail "the run did not wait after its COMMITs: $(cat "$work/s")"
kill -9 -- -$run
wait $run 2>/dev/null || true
# Its statement waiting on the server goes with it, as one in flight would.
su_psql -c "select pg_terminate_backend(pid, 10000) from pg_stat_activity
             where datname = '$db' and application_name = 'rolvana-db'" >/dev/null
release_holds
now=$(( $(current_version) + 1 ))
[ "$(q "select wersja || ' ' || (pliki like 'aktualizacja %')
         from public.wersja_schematu")" = "$now true" ] || fail "stopped after its COMMITs: $(q "table public.wersja_schematu")"
su_psql -d "$db" -c "drop function serwer.sesje_bazy()" >/dev/null
out=$(upgrade 2>&1) || fail "the run after one stopped after its COMMITs: $out"
[ "$(tail -n 2 <<<"$out")" = "$(said_upgraded "$db" "$now" "$now")" ] || fail "after one stopped after its COMMITs: $out"
[ "$(q "select to_regprocedure('serwer.sesje_bazy()') is not null")" = t ] || fail "serwer not made again"

# A COMMIT whose connection is lost: the message matches the database.
back
hold commit "$db"
ROLVANA_UPGRADE_DIR=$work/steps "$root/scripts/db-create" "$db" --upgrade >"$work/c" 2>&1 & run=$!; bg+=($run)
await_wait advisory $run || fail "the run did not reach its COMMIT: $(cat "$work/c")"
su_psql -tA -c "select pg_terminate_backend(pid) from pg_stat_activity
                 where datname = '$db' and usename = '${db}_wlasciciel'" >/dev/null
rc=0; wait $run || rc=$?
release_holds
[ $rc != 0 ] && [ "$(tail -n 1 "$work/c" | sed 's/aktualizacji (.*): aktualizacja/aktualizacji (…): aktualizacja/')" \
  = "Połączenie z bazą danych $db zerwało się przy zatwierdzaniu aktualizacji (…): aktualizacja nie weszła, baza pozostała bez zmian. Uruchom ją ponownie." ] \
  || fail "a lost COMMIT said: $(cat "$work/c")"
[ "$(q "select wersja from public.wersja_schematu")" = $prev ] || fail "the lost COMMIT changed the version"
[ "$(su_psql -tA -c "select rolcanlogin from pg_roles where rolname = '${db}_wlasciciel'")" = f ] \
  || fail "the owner role kept its login"
echo ok
