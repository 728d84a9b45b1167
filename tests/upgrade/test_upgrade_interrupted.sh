#!/usr/bin/env bash
# An upgrade stopped anywhere leaves the database exactly as it was: from
# each fixture, scripts/db-create NAME --upgrade is held at a stage and then
# its script killed (SIGKILL: its psql finds the end of its input), its
# whole process group killed (psql too), or the server restarted under it
# (an immediate stop, as a crash). Each time NAME's dump, owner, grants,
# settings, comment and locale are as before, clerks connect, no database
# was made or dropped (NAME_upg, made beforehand, stays) and no role was
# made, and no file holds its rows. While one run is held, a second one is
# refused.
#   test_upgrade_interrupted.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
# The private test server can be restarted; a server of PG* settings is not.
pg_data=
if [ "${ROLVANA_SERVER:-test}" = test ]; then
  pg_data=$(ROLVANA_SERVER=test bash -c ". '$root/scripts/lib.sh'; echo \"\$PG_DIR/data\"")
  [ -f "$pg_data/PG_VERSION" ] || pg_data=
fi
# The server's programs where the scripts find them (PGBIN).
pg_bin=$(bash -c ". '$root/scripts/lib.sh'; echo \"\$PGBIN\"")
work= pid= sleeper=
names=()
cleanup() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  [ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null || true
  for n in "${names[@]}"; do
    drop_db "$n"
    su_psql -tA -c "select rolname from pg_roles where rolname like '${n}\_%'" 2>/dev/null |
      while read -r r; do su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d)

# What must not change, beside the dump: the server's databases and the
# database's own facts, the roles of its name.
server_facts() {
  su_psql -tA -v db="$1" <<'SQL'
select string_agg(d.datname || ' ' || pg_get_userbyid(d.datdba) || ' ' || coalesce(d.datacl::text, '-') || ' '
                  || d.datallowconn || ' ' || d.datcollate || ' ' || d.datctype || ' '
                  || coalesce(shobj_description(d.oid, 'pg_database'), '-'), E'\n' order by d.datname)
  from pg_database d;
select coalesce(string_agg(coalesce(s.setrole::regrole::text, '*') || ' ' || array_to_string(s.setconfig, ' '), E'\n'
                           order by 1), '-')
  from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase where d.datname = :'db';
select string_agg(rolname, ' ' order by rolname) from pg_roles where rolname like :'db' || '\_%';
SQL
}
sessions_on() { su_psql -tA -c "select count(*) from pg_stat_activity where datname = '$1' and pid <> pg_backend_pid()"; }

# A run held at STAGE, stopped by HOW (script, group or crash).
interrupt() {
  local db=$1 stage=$2 how=$3 i
  : >"$work/out"
  rm -rf "$work/tmp"; mkdir "$work/tmp"
  setsid env ROLVANA_UPGRADE_PAUSE="$stage" TMPDIR="$work/tmp" "$root/scripts/db-create" "$db" --upgrade >"$work/out" 2>&1 &
  pid=$!
  for i in $(seq 600); do
    grep -q "Etap $stage: wstrzymano" "$work/out" && break
    kill -0 "$pid" 2>/dev/null || fail "$db: the upgrade ended before $stage: $(cat "$work/out")"
    sleep 0.2
  done
  grep -q "Etap $stage: wstrzymano" "$work/out" || fail "$db: $stage not reached"
  sleeper=$(pgrep -P "$pid" -x sleep || true)
  if [ "$stage" = kroki ]; then
    # A second run beside the first: refused at once.
    if out=$("$root/scripts/db-create" "$db" --upgrade 2>&1); then fail "$db: a second run passed: $out"; fi
    [[ $out == *"już trwa"* ]] || fail "$db: the second run said: $out"
  fi
  case "$how" in
    script) kill -9 "$pid" ;;
    group) kill -9 -- -"$pid" ;;
    crash)
      runuser=(); [ "$(id -u)" = 0 ] && runuser=(runuser -u postgres --)
      "${runuser[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w restart >/dev/null
      kill -9 "$pid" ;;
  esac
  wait "$pid" 2>/dev/null || true
  pid=
  [ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null || true
  sleeper=
  for i in $(seq 150); do
    [ "$(sessions_on "$db")" = 0 ] && break
    sleep 0.2
  done
  [ "$(sessions_on "$db")" = 0 ] || fail "$db: the upgrade's session stayed after $how at $stage"
}

for dir in "$root"/tests/upgrade/v*/; do
  ver=$(basename "$dir"); ver=${ver#v}
  db=t_upi_$ver
  names+=("$db" "${db}_upg")
  drop_db "$db"
  "$root/tests/upgrade/restore-fixture" "$ver" "$db" >/dev/null
  # A database of the name the old upgrade took for its own.
  su_psql -c "create database ${db}_upg template template0" >/dev/null
  password=$(sed -n 's/^password=//p' "$dir/fixture.txt")
  dump_of "$db" >"$work/dump"
  server_facts "$db" >"$work/facts"
  while read -r stage how; do
    [ "$how" != crash ] || [ -n "$pg_data" ] || continue
    interrupt "$db" "$stage" "$how"
    dump_of "$db" | diff -q "$work/dump" - >/dev/null || fail "$db changed after $how at $stage"
    server_facts "$db" | diff "$work/facts" - || fail "$db: the server's facts changed after $how at $stage"
    # Nothing of the office's rows left in a file (the work files hold the
    # template's schema only).
    ! grep -rqs "${db}_urz" "$work/tmp" || fail "$db: its rows left in a file after $how at $stage"
    PGUSER=${db}_urz_a PGPASSWORD=$password psql -X -tA -d "$db" -c "select 1" >/dev/null \
      || fail "$db: a clerk cannot connect after $how at $stage"
  done <<'POINTS'
sesje script
kroki script
schemat crash
gotowe group
POINTS
  drop_db "$db"
  echo "ok $ver"
done
