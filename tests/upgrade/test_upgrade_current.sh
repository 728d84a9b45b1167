#!/usr/bin/env bash
# scripts/db-create NAME --upgrade on a database of this version set back
# by hand to the version before (its version table says so): the rows are
# kept and the schema is a fresh database's; a second run changes nothing;
# a step that fails, a column the new schema lacks and rows that break a
# foreign key each leave the database as it was; one of this version made
# from other files of sql/ is made anew; connected programs are
# named and refused, or ended with --end-sessions; a database newer than the
# code, or another application's, is refused; so is a step changed after
# it ran; db-create NAME on an existing database refuses; the office's own
# idle limit stays.
#   test_upgrade_current.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
db=t_upg_cur fresh=t_upg_cur_fresh other=t_upg_cur_obca op=t_upg_cur_op pw=Haslo-upg-1
work=
cleanup() {
  [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null
  drop_db "$db"; drop_db "$fresh"; drop_db "$other"
  su_psql -c "drop role if exists $op" >/dev/null 2>&1 || true
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
cleanup
work=$(mktemp -d)
cur=$(current_version) prev=$(( $(current_version) - 1 )) last=$(last_step)
next=$(printf '%04d' $((cur + 1)))
upgrade() { "$root/scripts/db-create" "$db" --upgrade "$@"; }

"$root/scripts/db-create" "$db" --replace --volume 40 >/dev/null
"$root/scripts/db-create" "$fresh" --replace >/dev/null
echo "select serwer.db_create_operator('$op', '$pw', array['m_zmiana'])" | su_psql -d "$db" >/dev/null
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $prev"
# A row the schema keeps, gone from the old database: it comes back from sql/.
su_psql -d "$db" -c "delete from public.odwolania_bez_klucza where tabela = 'm_raty'" >/dev/null
rows_of "$db" > "$work/rows"
dump_of "$db" > "$work/before"

# A failing upgrade leaves everything as it was: the database, its dump,
# and no work database behind.
steps() { rm -rf "$work/steps"; cp -r "$root/sql/upgrade" "$work/steps"; printf '%s\n' "$2" > "$work/steps/$1"; }
while IFS='|' read -r file sql said; do
  steps "$file" "$sql"
  if out=$(ROLVANA_UPGRADE_DIR=$work/steps upgrade </dev/null 2>&1); then fail "upgrade with $file passed: $out"; fi
  [[ $out == *"$said"* ]] || fail "$file: not said \"$said\": $out"
  [[ $out == *"pozostała bez zmian"* ]] || fail "$file: not said the database is unchanged: $out"
  dump_of "$db" | diff -q "$work/before" - >/dev/null || fail "$file changed the database"
  [ "$(su_psql -tA -c "select string_agg(datname || ' ' || datallowconn, ',' order by datname) from pg_database where datname ~ '^${db}(_upg.*)?$'")" = "$db true" ] \
    || fail "$file left: $(su_psql -tA -c "select string_agg(datname, ' ') from pg_database where datname ~ '^${db}_upg'")"
done <<CASES
$last|select 1/0;|$last
${next}_extra.sql|alter table public.m_dzialka add column zbedna integer;|zbedna
${next}_extra.sql|alter table public.m_dz_adr drop constraint m_dz_adr_kd_fkey; update public.m_dz_adr set kd = -kd;|m_dz_adr_kd_fkey
CASES

out=$(upgrade) || fail "upgrade: $out"
[ "$(tail -n 2 <<<"$out")" = "$(said_upgraded "$db" "$prev" "$cur")" ] || fail "upgrade said: $out"
diff <(describe "$fresh") <(describe "$db") > "$work/schema.diff" || { head -40 "$work/schema.diff"; fail "the schema differs from a fresh database's"; }
diff "$work/rows" <(rows_of "$db" | grep -v wersja_schematu) > "$work/rows.diff" \
  || { head -20 "$work/rows.diff"; fail "rows changed"; }
PGUSER=$op PGPASSWORD=$pw psql -X -tA -d "$db" -c "select return_value from M_uprawnienia()" | grep -qx 64 \
  || fail "the operator lost his rights"
refs() { psql -X -tA -d "$1" -c "select x::text from public.odwolania_bez_klucza x order by 1"; }
diff <(refs "$fresh") <(refs "$db") >/dev/null || fail "odwolania_bez_klucza is not sql/'s"

dump_of "$db" > "$work/after"
out=$(upgrade) || fail "second upgrade: $out"
[ "$out" = "Baza danych $db ma już bieżącą wersję schematu ($cur): nie ma czego aktualizować." ] \
  || fail "second upgrade said: $out"
dump_of "$db" | diff -q "$work/after" - >/dev/null || fail "the second upgrade changed the database"

# The same version made from other files of sql/ (a function changed, no
# step): made anew all the same, its rows kept, and the office's own idle
# limit with them.
limit() { su_psql -tA -c "select c from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase, unnest(s.setconfig) c
                           where d.datname = '$db' and s.setrole = 0 and c like 'idle_in_transaction_session_timeout=%'"; }
su_psql -c "alter database $db set idle_in_transaction_session_timeout = '30min'" >/dev/null
su_psql -d "$db" -c "update public.wersja_schematu set pliki = 'inne pliki sql/'"
out=$(upgrade) || fail "upgrade after sql/ changed: $out"
[ "$(tail -n 2 <<<"$out")" = "$(said_upgraded "$db" "$cur" "$cur")" ] || fail "upgrade after sql/ changed said: $out"
diff "$work/rows" <(rows_of "$db" | grep -v wersja_schematu) >/dev/null || fail "rows changed when made anew"
[ "$(limit)" = "idle_in_transaction_session_timeout=30min" ] || fail "the office's idle limit not kept: $(limit)"

# A program connected: named and refused; ended when told so.
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $prev"
PGUSER=$op PGPASSWORD=$pw psql -X -q -d "$db" -c "select pg_sleep(300)" >/dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do
  [ -n "$(su_psql -tA -c "select 1 from pg_stat_activity where usename = '$op'")" ] && break
  sleep 0.2
done
if out=$(upgrade 2>&1); then fail "upgrade with a session open passed"; fi
session=$(said_session "$db" "$op")
[ "$(tail -n 2 <<<"$out")" = "Z bazą danych $db są połączone sesje: $session. Zamknij programy (albo użyj --end-sessions, by je zakończyć).
Aktualizacja bazy danych $db przerwana: baza pozostała bez zmian. Nic nie zmieniono." ] || fail "sessions not named: $out"
[ "$(su_psql -tA -d "$db" -c "select wersja from public.wersja_schematu")" = "$prev" ] || fail "changed while refusing"
out=$(upgrade --end-sessions) || fail "upgrade --end-sessions: $out"
[ "$out" = "Kończę sesje połączone z bazą danych $db: $session.
$(said_upgraded "$db" "$prev" "$cur")" ] || fail "--end-sessions said: $out"
wait "$holder" 2>/dev/null || true
holder=
[ "$(su_psql -tA -d "$db" -c "select wersja from public.wersja_schematu")" = "$cur" ] || fail "not upgraded after ending sessions"

# Newer than the code, or nobody's: refused before anything changes.
su_psql -d "$db" -c "update public.wersja_schematu set wersja = 99"
if out=$(upgrade 2>&1); then fail "a newer database upgraded"; fi
[[ $out == *"nowszą niż ten program"* ]] || fail "newer: $out"
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $cur"

# A step changed after it ran here: refused, naming it.
steps "$last" "$(cat "$root/sql/upgrade/$last"; echo '-- changed')"
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $prev"
dump_of "$db" > "$work/before"
if out=$(ROLVANA_UPGRADE_DIR=$work/steps upgrade 2>&1); then fail "an edited step passed: $out"; fi
[[ $out == *"$last zmieniono"* && $out == *"Nic nie zmieniono"* ]] || fail "edited step: $out"
dump_of "$db" | diff -q "$work/before" - >/dev/null || fail "the edited step changed the database"

# scripts/db-create NAME on an existing database: refused, pointing to
# --upgrade, nothing lost.
if out=$("$root/scripts/db-create" "$db" 2>&1); then fail "db-create on an existing database passed"; fi
[[ $out == *"już istnieje"* && $out == *"--upgrade"* ]] || fail "db-create on an existing database said: $out"
dump_of "$db" | diff -q "$work/before" - >/dev/null || fail "db-create on an existing database changed it"

# Another application's database with a table of the same name (its version
# in text) and a session of its own: refused before anything, its session,
# rows and roles untouched.
su_psql -c "create database $other template template0" >/dev/null
su_psql -d "$other" -c "create table public.wersja_schematu (wersja text); insert into public.wersja_schematu values ('2.1-beta')"
psql -X -q -d "$other" -c "select pg_sleep(300)" >/dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do
  [ "$(su_psql -tA -c "select count(*) from pg_stat_activity where datname = '$other' and pid <> pg_backend_pid()")" = 1 ] && break
  sleep 0.2
done
dump_of "$other" > "$work/other"
if out=$("$root/scripts/db-create" "$other" --upgrade --end-sessions 2>&1); then fail "another application's database upgraded"; fi
[[ $out == *"nie jest bazą rejestru"* ]] || fail "another application's database: $out"
kill -0 "$holder" 2>/dev/null || fail "the other application's session was ended"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=
dump_of "$other" | diff -q "$work/other" - >/dev/null || fail "another application's database changed"
[ -z "$(su_psql -tA -c "select string_agg(rolname, ' ') from pg_roles where rolname like '${other}\_%'")" ] \
  || fail "roles made for another application's database"
echo ok
