#!/usr/bin/env bash
# An upgrade stopped anywhere leaves the database exactly as it was: from
# each fixture, scripts/db-create NAME --upgrade is made to wait from the
# server (a lock the test holds, in a copy of the steps with the tests' own
# last, tests/upgrade/holds.sql), seen waiting in pg_locks and then its
# script killed, its whole process group killed, or the server restarted
# under it (an immediate stop, as a crash). Each time NAME's dump (serwer
# included), owner, grants, settings, comment and locale are as before,
# clerks connect, no database was made or dropped (NAME_upg, made
# beforehand, stays) and no role was made, and no file holds its rows. While
# one run is held, a second one is refused. A crash at the COMMIT is
# followed by a look at the version, and a COMMIT refused after the
# administrator's part ran leaves serwer as it was too.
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
work= pid=
names=()
cleanup() {
  [ -z "$pid" ] || kill -9 -- -"$pid" 2>/dev/null || true
  release_holds 2>/dev/null || true
  for n in "${names[@]}"; do
    drop_db "$n"
    su_psql -tA -c "select rolname from pg_roles where rolname like '${n}\_%'" 2>/dev/null |
      while read -r r; do su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d)
steps_with_holds "$work/steps" >/dev/null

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

restart_server() {
  local runuser=(); [ "$(id -u)" = 0 ] && runuser=(runuser -u postgres --)
  "${runuser[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w restart >/dev/null
}
# The session of the run that waits for a lock (the owner's, in its steps).
waiting_run() {
  su_psql -tA -c "select string_agg(distinct a.pid::text, ', ') from pg_stat_activity a
                    join pg_locks l on l.pid = a.pid and not l.granted
                   where a.application_name = 'rolvana-db' and a.datname = '$db'"
}

# A run made to wait by HOLDS (KIND:LOCKTYPE, as lib.sh's hold and
# await_wait take them), each but the first taken once the run waits for the
# one before, which is then released; then stopped by HOW: script, group, or
# crash (the program killed after), or crash-look (the program left to look
# at the version and end).
interrupt() {
  local db=$1 how=$2 h prev= i; shift 2
  : >"$work/out"
  rm -rf "$work/tmp"; mkdir "$work/tmp"
  hold "${1%%:*}" "$db"
  setsid env ROLVANA_UPGRADE_DIR="$work/steps" TMPDIR="$work/tmp" "$root/scripts/db-create" "$db" --upgrade \
    >"$work/out" 2>&1 &
  pid=$!
  for h in "$@"; do
    if [ -n "$prev" ]; then hold "${h%%:*}" "$db"; release_holds "$prev"; fi
    await_wait "${h#*:}" "$pid" || fail "$db: the run did not wait for the hold ${h%%:*}: $(cat "$work/out")"
    prev=${h%%:*}
  done
  if [ "$prev" = step ]; then
    # A second run beside the first: refused at once, naming the first.
    local first; first=$(waiting_run)
    if out=$(ROLVANA_UPGRADE_DIR="$work/steps" "$root/scripts/db-create" "$db" --upgrade 2>&1); then
      fail "$db: a second run passed: $out"
    fi
    [ "$(tail -n 1 <<<"$out")" = "Aktualizacja bazy danych $db już trwa (sesja $first): ta nie zaczęła się." ] \
      || fail "$db: the second run said: $out"
  fi
  case "$how" in
    script) kill -9 "$pid" ;;
    group) kill -9 -- -"$pid" ;;
    crash) restart_server; kill -9 "$pid" 2>/dev/null || true ;;
    crash-look) restart_server ;;
  esac
  wait "$pid" 2>/dev/null || true
  pid=
  release_holds
  for i in $(seq 150); do
    [ "$(sessions_on "$db")" = 0 ] && break
    sleep 0.2
  done
  [ "$(sessions_on "$db")" = 0 ] || fail "$db: the upgrade's session stayed after $how"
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
  # A database its administrator owned whole is handed over, its row and
  # schemas with it, inside the run: held after its schema where serwer is made.
  owned=$(su_psql -tA -c "select pg_get_userbyid(datdba) = '${db}_wlasciciel' from pg_database where datname = '$db'")
  while read -r point how holds; do
    [ "${how%-look}" != crash ] || [ -n "$pg_data" ] || continue
    [ "$owned" = t ] || holds=${holds/database:transactionid/serwer:transactionid}
    # shellcheck disable=SC2086
    interrupt "$db" "$how" $holds
    case "$point" in
      commit)
        # Not committed: the program says so, having looked at the version.
        grep -qx "Połączenie z bazą danych $db zerwało się przy zatwierdzaniu aktualizacji (.*): aktualizacja nie weszła, baza pozostała bez zmian\. Uruchom ją ponownie\." "$work/out" \
          || fail "$db: a crash at its COMMIT said: $(cat "$work/out")" ;;
      refused)
        [ "$(tail -n 2 "$work/out")" = "Zatwierdzenie aktualizacji bazy danych $db nie powiodło się: Test: zatwierdzenie odrzucone.
Aktualizacja bazy danych $db przerwana: baza pozostała bez zmian. Nic nie zmieniono." ] \
          || fail "$db: a refused COMMIT said: $(cat "$work/out")" ;;
    esac
    dump_of "$db" | diff "$work/dump" - >"$work/diff" || fail "$db changed after $how at $point: $(head -40 "$work/diff")"
    server_facts "$db" | diff "$work/facts" - || fail "$db: the server's facts changed after $how at $point"
    # Nothing of the office's rows left in a file (the work files hold the
    # template's schema only).
    ! grep -rqs "${db}_urz" "$work/tmp" || fail "$db: its rows left in a file after $how at $point"
    PGUSER=${db}_urz_a PGPASSWORD=$password psql -X -tA -d "$db" -c "select 1" >/dev/null \
      || fail "$db: a clerk cannot connect after $how at $point"
  done <<'POINTS'
sessions script table:relation
steps script step:advisory
schema crash step:advisory database:transactionid
done group step:advisory serwer:transactionid
commit crash-look commit:advisory
refused none refuse:end
POINTS
  drop_db "$db"
  echo "ok $ver"
done
