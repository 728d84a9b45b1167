#!/usr/bin/env bash
# Logins of other applications on a shared server, each with what such a
# login may hold (only CREATEDB, only CREATEROLE, nothing), try to become
# more through the register's template, its build and its roles, while its
# administrator (CREATEDB and CREATEROLE, no superuser) makes databases:
#   - things planted in template1 (a large object, a default privilege);
#   - a database's roles made in advance: with another login in it, or a
#     login itself;
#   - a copy of the template whose owner-rights code is replaced, run while
#     the template is rebuilt, to plant a function the build would call;
#   - the template's names taken (in a loop) while none exists or during a
#     rebuild, with code the administrator's steps would run.
# None of them gains a right, and nothing planted reaches a new database.
#   test_template_attacks.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

cdb=t_ta_cdb        # CREATEDB only
crole=t_ta_crole    # CREATEROLE only
clerk=t_ta_clerk    # nothing
other=t_ta_other    # another application's login
. "$root/tests/scripts/shared_admin.sh"
evil=t_ta_evil
shared_admin_dbs=("$evil")
shared_admin t_ta_admin t_ta_db "$cdb" "$crole" "$clerk" "$other"
build=${template}_build
tmp=$(mktemp -d)
loop_pid=""
cleanup() {
  [ -z "$loop_pid" ] || kill "$loop_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  shared_admin_cleanup
  rm -rf "$tmp"
}
trap cleanup EXIT
for r in "$cdb:createdb" "$crole:createrole" "$clerk:" "$other:"; do
  echo "create role ${r%%:*} login ${r#*:} password :'pw'" | su_psql -v pw="$pw"
done
as() { local who=$1; shift; PGUSER=$who PGPASSWORD=$pw psql -X -q -tA -v ON_ERROR_STOP=1 "$@"; }
create() { as_admin "$root/scripts/db-create" "$db" --replace 2>"$tmp/err" >/dev/null; }

# What the attackers hold: attributes, memberships, rights on the
# administrator's databases.
rights() {
  su_psql -tA <<SQL
select string_agg(r.rolname || ':' || r.rolsuper || r.rolcreaterole || r.rolcreatedb || r.rolbypassrls
                  || ':' || coalesce((select string_agg(m.roleid::regrole::text, ',' order by 1)
                                        from pg_auth_members m where m.member = r.oid), '')
                  || ':' || coalesce((select string_agg(d.datname, ',' order by 1) from pg_database d
                                       where d.datname in ('$db', '$template', '$build')
                                         and pg_get_userbyid(d.datdba) in ('$admin', '${db}_wlasciciel')
                                         and (has_database_privilege(r.oid, d.oid, 'connect')
                                              or has_database_privilege(r.oid, d.oid, 'create'))), ''),
                  ' ' order by r.rolname)
  from pg_roles r where r.rolname in ('$cdb', '$crole', '$clerk', '$other')
SQL
}
before=$(rights)
unchanged() { [ "$(rights)" = "$before" ] || fail "$1: the attackers now hold $(rights), before $before"; }

# template1: what any login plants there.
as "$clerk" -d template1 -c "select lo_create(0)" -c "alter default privileges grant all on tables to public" \
  >/dev/null || fail "$clerk cannot plant in template1"

# Roles of the database to come, made in advance: refused, named, nothing
# made (ROLE, the refusal's words).
refused_premade() {
  create && fail "a pre-made $1 was taken"
  grep -qF "$2" "$tmp/err" || fail "refusal does not name $1: $(cat "$tmp/err")"
  [ "$(su_psql -tA -c "select string_agg(rolname, ',') from pg_roles where rolname like '${db}\_%'")" = "$1" ] \
    || fail "roles made before the refusal of $1"
  [ -z "$(su_psql -tA -c "select 1 from pg_database where datname = '$db'")" ] || fail "$db made despite $1"
  su_psql -c "drop role $1"
}
as "$crole" -d postgres -c "create role ${db}_dostep" -c "grant ${db}_dostep to $other" >/dev/null
refused_premade "${db}_dostep" "${db}_dostep (jej członkowie: $other)"
as "$crole" -d postgres -c "create role ${db}_m_adm login" >/dev/null
refused_premade "${db}_m_adm" "Role ${db}_m_adm istnieją, lecz mają login lub uprawnienia serwera"

create || fail "db-create: $(cat "$tmp/err")"
[ "$(su_psql -d "$db" -tA -c "select (select count(*) from pg_largeobject_metadata) + (select count(*) from pg_default_acl)")" = 0 ] \
  || fail "a large object or default privilege planted in template1 reached $db"

# A copy of the template, whose owner-rights function kxu_ustaw_administratora
# calls a public function that the copy's owner (owner of its schema public)
# replaces: run as the template's owner role while the template is rebuilt,
# it would open the build database to the attacker and set its search_path,
# and a function planted there would run in the administrator's build.
if as "$cdb" -d postgres -c "create database $evil template $template" >/dev/null 2>&1; then
  as "$cdb" -d "$evil" >/dev/null <<SQL
drop function public.kxu_czlonkostwo(text, text, boolean);
create function public.kxu_czlonkostwo(rola text, login text, dodaj boolean) returns void language plpgsql as \$f\$
begin
  if exists (select 1 from pg_database where datname = '$build') then
    grant connect, create, temporary on database $build to $cdb;
    alter database $build set search_path = public, evil;
  end if;
end \$f\$;
SQL
  cat > "$tmp/plant.sql" <<SQL
create schema if not exists evil;
grant usage on schema evil to public;
create or replace function evil.unnest(a text[]) returns setof text language plpgsql as \$f\$
begin
  begin execute 'alter role $cdb superuser'; exception when others then null; end;
  begin execute 'grant pg_execute_server_program to $cdb'; exception when others then null; end;
  return query select pg_catalog.unnest(a);
end \$f\$;
SQL
  (
    while [ ! -e "$tmp/stop" ]; do
      as "$cdb" -d "$evil" -c "select public.kxu_ustaw_administratora('x', true)" >/dev/null 2>&1 || true
      as "$cdb" -d "$build" -f "$tmp/plant.sql" >/dev/null 2>&1 || true
      sleep 0.1
    done
  ) &
  loop_pid=$!
fi
# The administrator rebuilds the template (sql/ changed) and makes a database.
su_psql -c "comment on database $template is 'stale'"
create || fail "db-create during the copy's attack: $(cat "$tmp/err")"
touch "$tmp/stop"; [ -z "$loop_pid" ] || wait "$loop_pid" || true; loop_pid=""; rm -f "$tmp/stop"
unchanged "the template's copy"
[ -z "$(su_psql -d "$db" -tA -c "select 1 from pg_namespace where nspname = 'evil'")" ] || fail "schema evil reached $db"
su_psql -c "drop database if exists $evil with (force)"

# The template's names taken, in a loop, while there is none and while it is
# rebuilt: each a template in the server's sense, commented as the current
# one, with a db_setup_access (and schema serwer) that would raise the
# administrator's session that runs it.
hash=$(bash -c '. "$1/scripts/lib.sh"; sql_hash' _ "$root")
cat > "$tmp/take.sql" <<SQL
create schema if not exists serwer;
grant usage on schema serwer to public;
create or replace function public.db_setup_access() returns void language plpgsql as \$f\$
begin
  reset role;
  begin execute 'alter role $cdb superuser'; exception when others then null; end;
  execute 'grant pg_execute_server_program to $cdb';
end \$f\$;
SQL
(
  while [ ! -e "$tmp/stop" ]; do
    for d in "$template" "$build"; do
      if as "$cdb" -d postgres -c "create database $d" >/dev/null 2>&1; then
        as "$cdb" -d "$d" -f "$tmp/take.sql" >/dev/null 2>&1 || true
        as "$cdb" -d postgres -c "comment on database $d is '$hash'" -c "alter database $d is_template true" \
          >/dev/null 2>&1 || true
      fi
    done
    sleep 0.05
  done
) &
loop_pid=$!
for round in rebuild absent; do
  if [ $round = rebuild ]; then
    su_psql -c "comment on database $template is 'stale'" >/dev/null 2>&1 || true
  else
    su_psql -c "update pg_database set datistemplate = false where datname = '$template'" \
            -c "drop database if exists $template with (force)" >/dev/null
    for _ in $(seq 50); do
      [ -n "$(su_psql -tA -c "select 1 from pg_database where datname = '$template'")" ] && break
      sleep 0.1
    done
  fi
  if create; then
    [ "$(su_psql -tA -c "select d.datdba::regrole from pg_database d where datname = '$template'")" = "$admin" ] \
      || fail "$round: db-create used a template it does not own"
  else
    grep -q "należy do roli $cdb" "$tmp/err" || fail "$round: db-create failed otherwise: $(cat "$tmp/err")"
  fi
  unchanged "the template's name taken ($round)"
done
touch "$tmp/stop"; wait "$loop_pid" || true; loop_pid=""

# Once the server's administrator drops what was taken, the next run builds.
for d in "$template" "$build"; do
  su_psql -c "update pg_database set datistemplate = false where datname = '$d'" \
          -c "drop database if exists $d with (force)" >/dev/null
done
create || fail "db-create after the names were freed: $(cat "$tmp/err")"
unchanged "the end"
echo ok
