#!/usr/bin/env bash
# A database backed up as the README says (its roles with pg_dumpall
# --roles-only, itself with pg_dump) and restored on a second server, where
# its logins get other OIDs: until its administrator binds it
# (scripts/db-create NAME --restored) it takes no OID for a login of the new
# server; then each clerk ends his own change and reads his work rows, and
# the database's administrator re-passwords and removes an operator. A
# login made again under a dropped one's name gets nothing, on either server.
#   test_restore_other_server.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

adm=t_rs_adm
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_rs_admin t_rs_db "$adm" t_rs_c1 t_rs_c2 t_rs_c3

# The second server: a private one of its own, in a directory and on a port
# of this test.
second=$(mktemp -d /var/tmp/rolvana-pg-second-XXXXXX)
dump=$(mktemp -d)
port2=$((PGPORT + 1000))
s2() { env -u ROLVANA_TEST_PG_PORT ROLVANA_TEST_PG_DIR="$second" ROLVANA_TEST_PG_PORT="$port2" "$root/scripts/pg" --test "$@"; }
trap 'shared_admin_cleanup; s2 stop >/dev/null 2>&1 || true; rm -rf "$second" "$dump"' EXIT
pw2=$(s2 start | sed -n 's/.* PGPASSWORD=\([^ ]*\) .*/\1/p')
on2() { PGPORT=$port2 "$@"; }
su2() { on2 env PGPASSWORD="$pw2" psql -X -q -tA -v ON_ERROR_STOP=1 "$@"; }


as_admin "$root/scripts/db-create" "$db" >/dev/null || fail "db-create"
operator "$adm" '{m_adm}'
for c in t_rs_c1 t_rs_c2 t_rs_c3; do operator "$c" '{m_zmiana}'; done
z1=$(open_change t_rs_c1)
as t_rs_c1 -c "insert into t_wybor (kop, co, obiekt) values (1, 1, 10), (1, 1, 11)"
# t_rs_c3 dropped past the functions with his change open, made again.
z3=$(open_change t_rs_c3)
as t_rs_c3 -c "insert into t_wybor (kop, co, obiekt) values (1, 1, 12)"
su_psql -c "drop role t_rs_c3"
operator t_rs_c3 '{m_zmiana}'

# On its own server binding changes nothing: the new t_rs_c3 is another login.
out=$(as_admin "$root/scripts/db-create" "$db" --restored) || fail "--restored on the database's own server: $out"
grep -q "nic nie zmieniono" <<<"$out" || fail "--restored on the database's own server: $out"
# Told so, not that the change is t_rs_c3's and only his.
dropped="Zmianę $z3 otworzył login t_rs_c3, który później usunięto: login założony potem pod tą samą nazwą \
to inny operator i nie przejmuje jego zmian."
# refused WHO STATEMENT MESSAGE: the statement fails with the whole message (as, or as2 on the second server).
refused() {
  local out
  out=$("${@:1:2}" -v VERBOSITY=terse -c "$3" 2>&1) && fail "$3 as $2: not refused"
  [ "${out#*:  }" = "$4" ] || fail "$3 as $2: $out"
}
for s in "update M_ZMIANA set stan = 2 where kod = $z3" "select M_trzymaj_zmiane($z3)" "select M_porzuc_zmiane($z3)"; do
  refused as t_rs_c3 "$s" "$dropped"
done

pg_dumpall --roles-only -f "$dump/roles.sql"
pg_dump -Fc -f "$dump/db.dump" "$db"
# Roles of the second server made first: its OIDs are not the first one's.
su2 -d postgres -c "create role t_rs_pad1" -c "create role t_rs_pad2"
# (The second server's superuser keeps his own password.)
grep -Ev "ROLE $PGUSER[ ;]" "$dump/roles.sql" | su2 -d postgres -v ON_ERROR_STOP=0 >/dev/null 2>&1
on2 env PGPASSWORD="$pw2" pg_restore -C -d postgres "$dump/db.dump" 2>"$dump/restore.err" \
  || { grep -v 'already exists' "$dump/restore.err" | grep -q . && fail "restore: $(cat "$dump/restore.err")"; }
[ "$(su2 -d postgres -c "select oid from pg_roles where rolname = 't_rs_c1'")" \
  != "$(su_psql -tA -c "select oid from pg_roles where rolname = 't_rs_c1'")" ] || fail "the servers gave t_rs_c1 one OID"

as2() { on2 as "$@"; }
# Before the binding no login of this server is taken for one of the copy.
out=$(as2 t_rs_c1 -c "update M_ZMIANA set stan = 2 where kod = $z1" 2>&1) && fail "a change ended before the binding"
grep -q "odtworzona z kopii innego serwera" <<<"$out" || fail "ending a change before the binding: $out"
out=$(as2 "$adm" -c "select kxu_usun_login('t_rs_c2')" 2>&1) && fail "a login removed before the binding"
grep -q "odtworzona z kopii innego serwera" <<<"$out" || fail "removing a login before the binding: $out"
# A clerk's own change: made by his name's login of the other server, bound by --restored.
for s in "select M_trzymaj_zmiane($z1)" "select M_porzuc_zmiane($z1)"; do
  refused as2 t_rs_c1 "$s" "Zmianę $z1 otworzył login t_rs_c1 na innym serwerze: baza danych \"$db\" została \
odtworzona z kopii tamtego serwera, a jej loginów nie przypisano jeszcze loginom tego serwera. Przypisuje je \
administrator serwera poleceniem scripts/db-create $db --restored."
done
# Another clerk's is his.
refused as2 t_rs_c2 "select M_trzymaj_zmiane($z1)" \
  "Zmiana $z1 należy do operatora t_rs_c1: otwartą w programie może ją mieć tylko on."

out=$(on2 as_admin "$root/scripts/db-create" "$db" --restored) || fail "--restored on the second server: $out"
grep -q "przypisano" <<<"$out" || fail "--restored on the second server: $out"

# Each clerk is himself: his work rows, his change.
[ "$(as2 t_rs_c1 -c "select count(*) from t_wybor")" = 2 ] || fail "t_rs_c1 lost his work rows"
as2 t_rs_c1 -c "select M_trzymaj_zmiane($z1)" >/dev/null || fail "t_rs_c1 cannot open his change $z1"
as2 t_rs_c1 -c "update M_ZMIANA set stan = 2 where kod = $z1" >/dev/null || fail "t_rs_c1 cannot end his change $z1"
# The dropped login's change and rows are nobody's, the new one of his name's neither.
[ "$(as2 t_rs_c3 -c "select count(*) from t_wybor")" = 0 ] || fail "the new t_rs_c3 reads the dropped one's rows"
refused as2 t_rs_c3 "update M_ZMIANA set stan = 2 where kod = $z3" "$dropped"
# The administrator manages his operators.
verifier=$(su2 -d postgres -c "select rolpassword from pg_authid where rolname = 't_rs_c2'")
echo "select kxu_zmien_haslo('t_rs_c2', :'v')" | as2 "$adm" -v v="$verifier" >/dev/null \
  || fail "$adm cannot re-password t_rs_c2"
as2 "$adm" -c "select kxu_usun_login('t_rs_c2')" >/dev/null || fail "$adm cannot remove t_rs_c2"
[ -z "$(su2 -d postgres -c "select 1 from pg_roles where rolname = 't_rs_c2'")" ] || fail "t_rs_c2 stayed"
# A second binding changes nothing.
out=$(on2 as_admin "$root/scripts/db-create" "$db" --restored) || fail "a second --restored: $out"
grep -q "nic nie zmieniono" <<<"$out" || fail "a second --restored: $out"
echo ok
