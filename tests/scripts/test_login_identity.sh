#!/usr/bin/env bash
# A login is the login itself, not its name: what one login opened or wrote
# (changes, work rows) stays his through renames past the database's
# functions, and passes to no later login of his name, made after a raw
# drop; no change is opened while its login is being removed.
#   test_login_identity.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

adm=t_li_adm
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_li_admin t_li_db "$adm" t_li_c1 t_li_c1b t_li_c2 t_li_c3 t_li_c3x t_li_c4

as_admin "$root/scripts/db-create" "$db" >/dev/null || fail "db-create"
operator "$adm" '{m_adm}'
for c in t_li_c1 t_li_c2 t_li_c3 t_li_c4; do operator "$c" '{m_zmiana}'; done

# A login dropped past the functions and made again under its name: the
# first one's open change is not the new one's, neither to block his
# removal nor to be relabelled when he is renamed; the work rows neither.
z1=$(open_change t_li_c1)
as t_li_c2 -c "insert into t_wybor (kop, co, obiekt) values (1, 1, 10), (1, 1, 11)"
su_psql -c "drop role t_li_c1" -c "drop role t_li_c2"
operator t_li_c1 '{m_zmiana}'
operator t_li_c2 '{m_zmiana}'
as "$adm" -c "select kxu_zmien_nazwe_loginu('t_li_c1', 't_li_c1b')" >/dev/null || fail "the new t_li_c1 not renamed"
[ "$(su_psql -d "$db" -tA -c "select kto from M_ZMIANA where kod = $z1")" = t_li_c1 ] \
  || fail "renaming the new t_li_c1 relabelled the first one's change"
as "$adm" -c "select kxu_usun_login('t_li_c1b')" >/dev/null || fail "the new t_li_c1 not removed"
[ "$(as t_li_c2 -c "select count(*) from t_wybor")" = 0 ] || fail "the new t_li_c2 reads the first one's work rows"
[ "$(as t_li_c2 -c "with u as (update t_wybor set obiekt = 0 returning 1) select count(*) from u")" = 0 ] \
  || fail "the new t_li_c2 updates the first one's work rows"

# Renamed past the functions: his open change is still his and keeps him.
z3=$(open_change t_li_c3)
su_psql -c "alter role t_li_c3 rename to t_li_c3x"
out=$(as "$adm" -c "select kxu_usun_login('t_li_c3x')" 2>&1) && fail "t_li_c3x removed with change $z3 open"
grep -q "otwarte zmiany rejestru: $z3" <<<"$out" || fail "removal of t_li_c3x: $out"

# A change opened while its login is being removed waits, and is refused.
# (The clerk connects first; each waits for the other through a file.)
sync=$(mktemp -d)
printf '%s\n' "begin;" "select kxu_usun_login('t_li_c4');" "\\! touch $sync/locked" "select pg_sleep(1);" "commit;" \
  | as "$adm" >/dev/null 2>&1 &
out=$(printf '%s\n' "\\! while [ ! -e $sync/locked ]; do sleep 0.05; done" \
        "insert into M_ZMIANA (stan, opis) values (1, 'c4') returning kod;" | as t_li_c4 2>&1) || true
wait; rm -rf "$sync"
# (Refused by the server's rights, the login's being gone, or by the
# change's trigger when it comes through the owner's code.)
grep -Eq 'Login "t_li_c4" został usunięty|permission denied|odmowa dostępu' <<<"$out" \
  || fail "a change opened while its login was removed: $out"
[ "$(su_psql -d "$db" -tA -c "select count(*) from M_ZMIANA where kto = 't_li_c4'")" = 0 ] || fail "t_li_c4's change stayed"
echo ok
