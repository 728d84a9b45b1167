# Sourced by the upgrade tests (PG* name a superuser of the test server).
su_psql() { psql -X -q -v ON_ERROR_STOP=1 -d postgres "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The schema of a database, as tests/upgrade/schema.sql describes it.
describe() { psql -X -q -v ON_ERROR_STOP=1 -d "$1" -f "$root/tests/upgrade/schema.sql"; }

# Its rows (the office's: not those the template makes, nor the record of
# the upgrades it went through), sequences included.
rows_of() {
  local x=(-T public.historia_aktualizacji) t
  while read -r t; do [[ $t =~ ^[a-z_]+\.[a-z_0-9]+$ ]] && x+=(-T "$t"); done < "$root/sql/upgrade/template_tables"
  pg_dump --data-only --no-owner --no-privileges -N serwer "${x[@]}" "$1" | grep -v '^--\|^$\|^\\\(un\)\?restrict '
}

# The whole of a database, as pg_dump gives it (but its random session key).
dump_of() { pg_dump "$1" | grep -v '^\\\(un\)\?restrict '; }

# Drops a database and whatever an upgrade of it may have left.
drop_db() {
  local d
  for d in "$1" "$1_upg" "$1_upg_src" "$1_upg_old"; do
    su_psql -c "drop database if exists $d with (force)" >/dev/null 2>&1 || true
  done
}

# The steps of sql/upgrade/: the last one's file, and the version it gives.
last_step() { (cd "$root/sql/upgrade" && ls [0-9][0-9][0-9][0-9]_*.sql | sort | tail -1); }
current_version() { local f; f=$(last_step); echo $((10#${f:0:4})); }

# The steps as they will be once merged: those of sql/upgrade/ and, numbered
# after the last in the order of their names, those still waiting in
# sql/upgrade-pending/; copied to $1. Prints the version they give.
steps_with_pending() {
  local dir=$1 n f
  mkdir -p "$dir"
  cp -r "$root/sql/upgrade/." "$dir/"
  n=$(current_version)
  for f in "$root"/sql/upgrade-pending/*.sql; do
    [ -e "$f" ] || continue
    n=$((n + 1))
    cp "$f" "$dir/$(printf %04d $n)_$(basename "$f")"
  done
  echo "$n"
}

# The steps of sql/upgrade/ copied to $1 with the tests' own after them
# (tests/upgrade/holds.sql: where it holds a run). Prints the version they give.
steps_with_holds() {
  local dir=$1 n
  mkdir -p "$dir"
  cp -r "$root/sql/upgrade/." "$dir/"
  n=$(( $(current_version) + 1 ))
  cp "$root/tests/upgrade/holds.sql" "$dir/$(printf %04d $n)_test_holds.sql"
  echo "$n"
}

# A session of the test's holding what a run will wait for, in the
# background until released (release_holds), its lock taken on return:
#   table DB      a register table (the run locks them all first)
#   step DB       the tests' step (7310901)
#   commit DB     the run's COMMIT (7310902)
#   refuse DB     refuses the run's COMMIT (7310903)
#   role DB       the owner role's row: the run waits to give it its login
#   database DB   the database's row (the run's grants on it)
#   serwer DB     the administrator's schema serwer
# A hold's session is named by its database and kind, so that the tests
# running beside each other on the server never take or end another's.
hold_name() { printf 't_hold:%s:%s' "$1" "$2"; }
# How many holds of NAME are taken (asleep, their lock in hand).
holders() {
  su_psql -tA -v n="$1" <<'SQL'
select count(*) from pg_stat_activity
 where application_name = :'n' and state = 'active' and query like '%pg_sleep%'
SQL
}
hold() {
  local kind=$1 db=$2 s d=$2 n
  case "$kind" in
    table) s="begin; lock table public.m_dzialka in access share mode;" ;;
    step) s="select pg_advisory_lock(7310901);" ;;
    commit) s="select pg_advisory_lock(7310902);" ;;
    refuse) s="select pg_advisory_lock(7310903);" ;;
    database) d=postgres s="begin; grant connect on database $db to public;" ;;
    role) d=postgres s="begin; alter role ${db}_wlasciciel connection limit -1;" ;;
    serwer)
      # (the administrator's part revokes on it first, or makes it)
      if [ "$(psql -X -tA -d "$db" -c "select to_regnamespace('serwer') is not null")" = t ]; then
        s="begin; grant usage on schema serwer to public;"
      else
        s="begin; create schema serwer;"
      fi ;;
    *) fail "no hold $kind" ;;
  esac
  n=$(holders "$(hold_name "$db" "$kind")")
  PGAPPNAME=$(hold_name "$db" "$kind") psql -X -q -v ON_ERROR_STOP=1 -d "$d" -c "$s select pg_sleep(900)" >/dev/null 2>&1 &
  for _ in $(seq 200); do
    [ "$(holders "$(hold_name "$db" "$kind")")" -gt "$n" ] && return 0
    sleep 0.05
  done
  fail "the hold $kind on $db not taken"
}
# Releases the holds on $db of KIND, or all of them.
release_holds() {
  su_psql -tA -v n="$(hold_name "$db" "${1:-}")" -v all="${1:+f}" >/dev/null <<'SQL'
select pg_terminate_backend(pid) from pg_stat_activity
 where application_name = :'n' or (:'all' = '' and pg_catalog.starts_with(application_name, :'n'))
SQL
}

# Until a session of rolvana-db waits for a lock of KINDS (pg_locks'
# locktypes, by commas: relation, advisory, transactionid) behind a hold on
# $db; fails when the run PID ended first. KINDS "end": until the run ended.
await_wait() {
  local kinds=$1 pid=$2
  for _ in $(seq 3000); do
    if [ "$kinds" = end ]; then
      kill -0 "$pid" 2>/dev/null || return 0
    else
      [ "$(su_psql -tA -v k="$kinds" -v h="$(hold_name "$db" "")" <<'SQL'
select count(*) from pg_stat_activity a join pg_locks l on l.pid = a.pid and not l.granted
 where a.application_name = 'rolvana-db' and l.locktype = any (string_to_array(:'k', ','))
   and exists (select 1 from pg_stat_activity b
                where b.pid = any (pg_blocking_pids(a.pid)) and pg_catalog.starts_with(b.application_name, :'h'))
SQL
)" -gt 0 ] && return 0
      kill -0 "$pid" 2>/dev/null || return 1
    fi
    sleep 0.1
  done
  return 1
}

# What a run says, whole: that DB went from version HAD to NOW (its last
# two lines), and how it names the session of LOGIN on DB.
said_upgraded() {
  printf '%s\n%s' "Baza danych $1 ma wersję schematu $3 (miała $2); zaktualizowano ją w miejscu, w jednej transakcji." \
    "Właścicielem bazy danych $1 i jej obiektów jest rola $1_wlasciciel (bez loginu, nie superużytkownik)."
}
said_session() {
  su_psql -tA -v l="$2" -v d="$1" <<'SQL'
select string_agg(usename || ' (od ' || to_char(backend_start, 'YYYY-MM-DD HH24:MI:SS') || ', sesja ' || pid || ')', ', '
                  order by backend_start, pid)
  from pg_stat_activity where usename = :'l' and datname = :'d'
SQL
}
