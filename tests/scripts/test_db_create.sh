#!/usr/bin/env bash
# scripts/db-create run by an administrator of a shared server that may create
# databases and roles but is no superuser: the database, its access role and
# its operators are made, a stale template of its own is rebuilt, only
# members of the access role may connect, the database belongs to its own
# owner role, and its administrators make logins through the administrator's
# function; it upgrades its database with a clerk connected.
#   test_db_create.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }

operator=t_scripts_operator
stranger=t_scripts_stranger
made=t_scripts_made
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_scripts_admin t_scripts_admin_db "$operator" "$stranger" "$made"
echo "create role $stranger login password :'pw'" | su_psql -v pw="$pw"

create() { as_admin "$root/scripts/db-create" "$db" --replace || fail "db-create as $admin"; }

# Without what ending an operator's session needs, refused in Polish before
# anything is made, naming it and how the server's administrator gives it.
su_psql -c "revoke pg_read_all_stats, pg_signal_backend from $admin" >/dev/null
if out=$(as_admin "$root/scripts/db-create" "$db" 2>&1); then fail "db-create without pg_signal_backend passed"; fi
[[ $out == *"brakuje mu: pg_read_all_stats"*"pg_signal_backend"* && $out == *"grant pg_read_all_stats, pg_signal_backend to $admin"* ]] \
  || fail "db-create without the roles said: $out"
[ -z "$(su_psql -tA -c "select 1 from pg_database where datname in ('$db', '$template', '${template}_build')")" ] \
  || fail "db-create without the roles made a database"
su_psql -c "grant pg_read_all_stats, pg_signal_backend to $admin" >/dev/null

create
# A template left from older sql/ is rebuilt and replaced.
as_admin psql -X -q -d postgres -c "comment on database $template is 'stale'"
create
[ "$(su_psql -tA -c "select shobj_description(oid,'pg_database') from pg_database where datname='$template'")" != stale ] \
  || fail "stale template kept"
# A run killed between making the database and opening it leaves one that
# takes no connections: the next --replace makes it again.
as_admin psql -X -q -d postgres -c "alter database $db allow_connections false"
out=$(as_admin "$root/scripts/db-create" "$db" --replace 2>&1) || fail "--replace of a half-made database: $out"
[ "$(su_psql -tA -c "select datallowconn from pg_database where datname='$db'")" = t ] \
  || fail "the half-made database still takes no connections"
[ "$(su_psql -tA -c "select datdba::regrole from pg_database where datname='$db'")" = ${db}_wlasciciel ] \
  || fail "database not owned by ${db}_wlasciciel"
[ "$(su_psql -tA -c "select rolsuper or rolcreaterole or rolcreatedb or rolcanlogin from pg_roles where rolname='${db}_wlasciciel'")" = f ] \
  || fail "${db}_wlasciciel has rights on the server"

# The administrator adds an operator with two rights.
echo "select serwer.db_create_operator('$operator', :'pw', array['m_przeglad','m_slowniki'])" \
  | as_admin psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v pw="$pw" >/dev/null \
  || fail "operator not created"
rights=$(PGUSER=$operator PGPASSWORD=$pw psql -X -tA -d "$db" \
  -c "select nazwa || ' ' || return_value from M_uprawnienia()" \
  -c "select count(*) from M_SLOWNIK where typ = 12 and kodSIT = 0") \
  || fail "operator cannot work in $db"
# A database without demo data has the dictionaries the program's rules need.
[ "$rights" = "$(printf '%s\n%s' "$operator 24" 1)" ] || fail "operator sees: $rights"
[ "$(as_admin psql -X -tA -d "$db" -c "select nazwa || ' ' || return_value from M_uprawnienia()")" = "dbo 255" ] \
  || fail "the owner is not dbo"

# An administrator of the database makes a login (the SCRAM verifier the
# operator library would send) and gives it access.
echo "select serwer.db_create_operator('$operator', :'pw', array['m_adm'])" \
  | as_admin psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v pw="$pw" >/dev/null || fail "m_adm not given"
verifier=$(su_psql -tA -c "select rolpassword from pg_authid where rolname = '$operator'")
printf "select kxu_utworz_login('%s', :'v');\nselect kxu_czlonkostwo('dostep', '%s', true);\n" "$made" "$made" \
  | PGUSER=$operator PGPASSWORD=$pw psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v v="$verifier" >/dev/null \
  || fail "the database's administrator cannot make a login"
PGUSER=$made PGPASSWORD=$pw psql -X -tA -d "$db" -c "select 1" >/dev/null || fail "the new login cannot connect"

# A database made when the administrator owned it and all its objects, with
# neither the owner role nor the administrator's schema nor a recorded
# version: the upgrade, run by the same administrator (no superuser), makes
# it anew for its owner role, and logins are made again.
su_psql -d "$db" <<SQL >/dev/null
reassign owned by ${db}_wlasciciel to $admin;
drop schema serwer cascade;
drop table public.wersja_schematu;
drop owned by ${db}_wlasciciel;
drop role ${db}_wlasciciel;
SQL
as_admin "$root/scripts/db-create" "$db" --upgrade >/dev/null || fail "upgrade as $admin"
[ "$(su_psql -d "$db" -tA -c "select datdba::regrole from pg_database where datname='$db'" \
      -c "select count(*) from pg_class where relnamespace = 'public'::regnamespace and relowner::regrole::text <> '${db}_wlasciciel'")" \
  = "$(printf '%s\n0' "${db}_wlasciciel")" ] || fail "upgrade left the database or objects to $admin"
printf "select kxu_usun_login('%s');\nselect kxu_utworz_login('%s', :'v');\n" "$made" "$made" \
  | PGUSER=$operator PGPASSWORD=$pw psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v v="$verifier" >/dev/null \
  || fail "the database's administrator cannot make a login after the upgrade"

# Set back a version, with a clerk connected: the administrator is told who
# is connected; he may end the session only with pg_signal_backend (said
# so); then the upgrade ends it. A login that is neither a superuser nor
# the database owner's member is refused, naming the right.
su_psql -d "$db" -c "update public.wersja_schematu set wersja = wersja - 1" >/dev/null
PGUSER=$operator PGPASSWORD=$pw psql -X -q -d "$db" -c "select pg_sleep(300)" >/dev/null 2>&1 &
clerk=$!
for _ in $(seq 50); do
  [ -n "$(su_psql -tA -c "select 1 from pg_stat_activity where usename = '$operator'")" ] && break
  sleep 0.2
done
if out=$(as_admin "$root/scripts/db-create" "$db" --upgrade 2>&1); then fail "upgrade with a clerk connected passed"; fi
[[ $out == *"połączone sesje: $operator"* && $out == *"Nic nie zmieniono"* ]] || fail "the clerk not named: $out"
su_psql -c "revoke pg_signal_backend from $admin" >/dev/null
if out=$(as_admin "$root/scripts/db-create" "$db" --upgrade --end-sessions 2>&1); then fail "ended sessions without the right"; fi
[[ $out == *"pg_signal_backend"* ]] || fail "the right to end sessions not named: $out"
if out=$(PGUSER=$stranger PGPASSWORD=$pw "$root/scripts/db-create" "$db" --upgrade 2>&1); then fail "$stranger upgraded"; fi
[[ $out == *"brak członkostwa w roli ${db}_wlasciciel"* ]] || fail "$stranger not told the right he lacks: $out"
su_psql -c "grant pg_signal_backend to $admin" >/dev/null
out=$(as_admin "$root/scripts/db-create" "$db" --upgrade --end-sessions 2>&1) || fail "upgrade --end-sessions as $admin: $out"
[[ $out == *"Kończę sesje połączone z bazą danych $db: $operator"* ]] || fail "--end-sessions said: $out"
wait "$clerk" 2>/dev/null || true

# A login role outside the access role may not connect.
if PGUSER=$stranger PGPASSWORD=$pw psql -X -tA -d "$db" -c "select 1" >/dev/null 2>&1; then
  fail "$stranger connected without the access role"
fi
echo "ok"
