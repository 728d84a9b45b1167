#!/usr/bin/env bash
# A database made by an administrator of a shared server who is no
# superuser ends sessions as a superuser's does: an operator who locked a
# register row and lifted his idle limit, idle past the database's limit, is ended
# by the save that waits for him (its second session's look, as the
# program's), and the database's administrator ends an operator's session
# with M_zakoncz_sesje.
#   test_session_ending.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

adm=t_se_adm
c1=t_se_c1
c2=t_se_c2
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_se_admin t_se_db "$adm" "$c1" "$c2"

as_admin "$root/scripts/db-create" "$db" --replace >/dev/null || fail "db-create as $admin"
operator "$adm" '{m_adm}'
operator "$c1" '{m_zmiana}'
operator "$c2" '{m_zmiana}'
su_psql -c "alter database $db set idle_in_transaction_session_timeout = '2s'" >/dev/null
# A remark on a parcel: a register row any clerk with the changes right writes.
kod=$(su_psql -d "$db" -tA -c "insert into public.M_UWAGI (obiekt, tresc) values (1, 'x') returning kod" | head -1)
[ -n "$kod" ] || fail "no row to lock"
alive() { [ -n "$(su_psql -tA -c "select 1 from pg_stat_activity where pid = $1")" ]; }

# c1 locks the row, lifts his limit and stays idle in his transaction.
coproc HOLDER { PGUSER=$c1 PGPASSWORD=$pw psql -X -q -tA -d "$db" 2>&1; }
echo "select pg_backend_pid();" >&"${HOLDER[1]}"
read -r -t 10 holder <&"${HOLDER[0]}" || fail "no session of $c1"
echo "begin; update M_UWAGI set tresc = 'A' where kod = $kod; set idle_in_transaction_session_timeout = 0;" \
  >&"${HOLDER[1]}"
sleep 3
alive "$holder" || fail "$c1's session gone before anyone waited"

# c2's save waits; its second session looks at the wait, as the program does.
PGUSER=$c2 PGPASSWORD=$pw PGOPTIONS="$PGOPTIONS -c lock_timeout=20s" \
  psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" -c "update M_UWAGI set tresc = 'B' where kod = $kod" &
saver=$!
waiting=
for _ in $(seq 50); do
  waiting=$(su_psql -tA -c "select pid from pg_stat_activity where usename = '$c2' and wait_event_type = 'Lock'")
  [ -n "$waiting" ] && break
  sleep 0.1
done
[ -n "$waiting" ] || fail "$c2's save does not wait"
as "$c2" -c "select sesje from m_czekanie($waiting)" >/dev/null || fail "$c2 cannot look at his wait"
wait "$saver" || fail "$c2's save failed"
alive "$holder" && fail "$c1 idle past the limit, not ended"
[ "$(as "$c2" -c "select tresc from M_UWAGI where kod = $kod")" = B ] || fail "$c2's save not written"

# The database's administrator ends an operator's session (at work, too).
PGUSER=$c1 PGPASSWORD=$pw psql -X -q -d "$db" -c "select pg_sleep(300)" >/dev/null 2>&1 &
sleeper=$!
target=
for _ in $(seq 50); do
  target=$(su_psql -tA -c "select pid from pg_stat_activity where usename = '$c1' and state = 'active'")
  [ -n "$target" ] && break
  sleep 0.1
done
[ -n "$target" ] || fail "no session of $c1 to end"
out=$(as "$adm" -c "select M_zakoncz_sesje($target)" 2>&1) || fail "M_zakoncz_sesje: $out"
wait "$sleeper" 2>/dev/null && fail "$c1's session not ended"
alive "$target" && fail "$c1's session still there"
echo "ok"
