#!/usr/bin/env bash
# The demo operator as scripts/run prepares it for the operator library keeps
# every right: saving its users-table row must not take the administrator's
# right away.
#   test_demo_operator.sh SOURCE_DIR BUILD_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
bin=${2:-$root/build}/bin
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
db=t_scripts_demo_operator
tmp=$(mktemp -d)
cleanup() {
  psql -X -q -d postgres -c "drop database if exists $db with (force)" >/dev/null 2>&1 || true
  # Its roles too: a later run makes them anew (it takes no role with members).
  for r in dostep m_adm m_przeglad m_slowniki m_wydruk m_zmiana wlasciciel; do
    psql -X -q -d postgres -c "drop role if exists ${db}_$r" >/dev/null 2>&1 || true
  done
  rm -rf "$tmp"
}
fail() { echo "FAIL: $*" >&2; exit 1; }
trap cleanup EXIT

out=$("$root/scripts/db-create" "$db" --replace --demo) || fail "db-create --demo"
pw=$(sed -n 's/.*hasło //p' <<<"$out")
[ -n "$pw" ] || fail "no demo password printed"
rights() { PGUSER=demo PGPASSWORD=$pw psql -X -tA -d "$db" -c "select return_value from M_uprawnienia()"; }
[ "$(rights)" = 248 ] || fail "demo operator made without every right: $(rights)"

ln -s "$bin/libKxUserMgr.so" "$tmp/libKxUserMgr.so"
printf '%s\n' "$pw" | "$bin/kxu_operator_demo" "$tmp" demo "$PGHOST:$PGPORT" "$db" >/dev/null \
  || fail "kxu_operator_demo"
[ "$(rights)" = 248 ] || fail "demo operator lost rights through the operator library: $(rights)"
echo ok
