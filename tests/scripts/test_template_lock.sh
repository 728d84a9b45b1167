#!/usr/bin/env bash
# The template is built under a lock of the server that every checkout
# shares and no clerk can take: two checkouts whose sql/ differ (by a
# comment) make a database each at the same moment, each from its own
# template, and neither drops the other's build; a clerk holding advisory
# locks in the database postgres delays nothing; a build killed midway
# leaves its database to the next run, which drops it and builds.
#   test_template_lock.sh SOURCE_DIR BUILD_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
export ROLVANA_BUILD_DIR=${2:-$root/build}
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

clerk=t_tk_clerk
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_tk_admin t_tk_a "$clerk"
shared_admin_dbs=(t_tk_b)
tmp=$(mktemp -d)
clerk_pid=""
cleanup() {
  [ -z "$clerk_pid" ] || kill "$clerk_pid" 2>/dev/null || true
  su_psql -c "select pg_terminate_backend(pid) from pg_stat_activity where usename = '$clerk'" >/dev/null 2>&1 || true
  shared_admin_cleanup
  echo "drop role if exists t_tk_b_dostep, t_tk_b_m_adm, t_tk_b_m_przeglad, t_tk_b_m_slowniki, t_tk_b_m_wydruk, t_tk_b_m_zmiana;
        drop role if exists t_tk_b_wlasciciel;" | psql -X -q -d postgres >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
echo "create role $clerk login password :'pw'" | su_psql -v pw="$pw"

# Two checkouts: what rolvana-db reads of a source tree, sql/ differing by a comment.
# A third, c, is a's with a last file that waits: its build is seen waiting
# on the server and killed there.
for c in a b c; do
  mkdir -p "$tmp/$c/dbadmin"
  cp -r "$root/sql" "$root/scripts" "$tmp/$c/"
  cp -r "$root/dbadmin/sql" "$tmp/$c/dbadmin/"
  echo "-- checkout $c" >> "$tmp/$c/sql/0010_core.sql"
done
echo "select pg_catalog.pg_sleep(600);" > "$tmp/c/sql/9999_t_tk_czekaj.sql"
hash() { bash -c '. "$1/scripts/lib.sh"; sql_hash' _ "$tmp/$1"; }
made_from() { su_psql -d "$1" -tA -c "select pliki from public.wersja_schematu"; }
template_hash() { su_psql -tA -c "select shobj_description(oid, 'pg_database') from pg_database where datname = '$template'"; }

# A clerk holds the advisory locks a build might have used, in postgres,
# and cannot reach the administrator's lock database.
PGUSER=$clerk PGPASSWORD=$pw psql -X -q -d postgres \
  -c "select pg_advisory_lock(k) from generate_series(7349000, 7349999) k" -c "select pg_sleep(600)" >/dev/null 2>&1 &
clerk_pid=$!
sleep 1

as_admin "$tmp/a/scripts/db-create" t_tk_a >"$tmp/a.out" 2>&1 &
a=$!
as_admin "$tmp/b/scripts/db-create" t_tk_b >"$tmp/b.out" 2>&1 &
b=$!
wait $a || fail "checkout a: $(cat "$tmp/a.out")"
wait $b || fail "checkout b: $(cat "$tmp/b.out")"
[ "$(made_from t_tk_a)" = "$(hash a)" ] || fail "t_tk_a not made from checkout a's sql/"
[ "$(made_from t_tk_b)" = "$(hash b)" ] || fail "t_tk_b not made from checkout b's sql/"
if PGUSER=$clerk PGPASSWORD=$pw psql -X -q -d "${template}_lock" -c "select 1" >/dev/null 2>&1; then
  fail "$clerk connected to ${template}_lock"
fi

# A build killed midway (waiting in its last file), while another waits.
as_admin "$tmp/b/scripts/db-create" --template >"$tmp/b.out" 2>&1 || fail "checkout b's template: $(cat "$tmp/b.out")"
env PGUSER="$admin" PGPASSWORD="$pw" "$tmp/c/scripts/db-create" --template >"$tmp/c.out" 2>&1 &
a=$!
building() {
  su_psql -tA -c "select count(*) from pg_stat_activity
                   where datname = '${template}_build' and query like '%pg_sleep(600)%' and state = 'active'"
}
for _ in $(seq 600); do [ "$(building)" = 1 ] && break; sleep 0.1; done
[ "$(building)" = 1 ] || fail "the build never reached its last file: $(cat "$tmp/c.out")"
as_admin "$tmp/b/scripts/db-create" --template >"$tmp/b.out" 2>&1 &
b=$!
sleep 2
kill -0 $b 2>/dev/null || fail "checkout b did not wait for the build of a: $(cat "$tmp/b.out")"
[ "$(template_hash)" = "$(hash b)" ] || fail "the template changed before the build went in"
kill -9 $a; wait $a 2>/dev/null || true
wait $b || fail "the run after a killed build: $(cat "$tmp/b.out")"
[ "$(template_hash)" = "$(hash b)" ] || fail "the template is not checkout b's"
[ -z "$(su_psql -tA -c "select 1 from pg_database where datname = '${template}_build'")" ] \
  || fail "the killed build's database stayed"
as_admin "$tmp/a/scripts/db-create" --template >"$tmp/a.out" 2>&1 || fail "a build after: $(cat "$tmp/a.out")"
[ "$(template_hash)" = "$(hash a)" ] || fail "the template is not checkout a's"
echo ok
