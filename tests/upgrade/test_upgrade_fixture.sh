#!/usr/bin/env bash
# A database an older version left (tests/upgrade/v<VERSION>/, restored
# under a name of its own) moves to this version with scripts/db-create
# NAME --upgrade: its schema is then a fresh database's; a second upgrade
# changes nothing; clerk A's change, open across the upgrade, abandoned by
# A puts every row back as the snapshot before it has them (the address
# it made and the row it stamped only with kz2 go, the rows it took come
# back with the stamps they had, and so do the instalments A's program
# wrote in it, which the old version kept no record of), clerk B's ends
# keeping its rows, and clerk C's ended work stays.
#   test_upgrade_fixture.sh SOURCE_DIR VERSION   (PG* name a superuser of the test server)
set -euo pipefail
root=$1 ver=$2
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
up=$root/tests/upgrade dir=$root/tests/upgrade/v$ver
db=t_upg_$ver fresh=t_upg_${ver}_fresh
work=
cleanup() {
  drop_db "$db"; drop_db "$fresh"
  su_psql -tA -c "select rolname from pg_roles where rolname like '${db}\_%'" 2>/dev/null |
    while read -r r; do su_psql -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
cleanup
work=$(mktemp -d)
val() { sed -n "s/^$1=//p" "$dir/fixture.txt"; }
src=$(val database) password=$(val password) kz_a=$(val change_a) kz_b=$(val change_b) kz_c=$(val change_c)
as() { local who=$1; shift; PGUSER=${db}_$who PGPASSWORD=$password psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" "$@"; }
q() { psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }

"$up/restore-fixture" "$ver" "$db" >/dev/null
"$root/scripts/db-create" "$fresh" --replace >/dev/null
# The steps still pending run as the next ones.
version=$(steps_with_pending "$work/steps")
export ROLVANA_UPGRADE_DIR=$work/steps

# A, with its change held as its program held it, writes instalments the old
# version's way, which kept no record of them: a set for the holder A made
# (of the parcel A made), a new year's one for a holder A took, one for a
# holder A left alone; C, with no change, one for the holder A took. Only
# A's first two sets are A's change's; the others stay when A abandons.
raty() { echo "select M_InsertOrUpdateRaty($1, $2, 1, 1, $3, $4, $4, $5);"; }
other=$(q "select p.kod || ' ' || p.osoba || ' ' || p.obiekt from m_podmiot p
            where p.kz is null and p.kz2 is null and p.osoba is not null and p.rodzaj_obiekt = 1
              and p.obiekt not in (2, 3, 2297) order by p.kod limit 1")
read -r other_p other_o other_d <<<"$other"
as urz_a >/dev/null <<SQL || fail "A cannot write instalments under $ver"
select M_trzymaj_zmiane($kz_a);
$(raty 112 2297 100.50 2027 3877) $(raty 112 2297 110 2028 3877) $(raty 74 2 500 2031 296)
$(raty "$other_o" "$other_d" 7 2031 "$other_p")
select M_trzymaj_zmiane($kz_a, false);
SQL
as urz_c -c "$(raty 74 2 9 2032 296)" >/dev/null || fail "C cannot write instalments under $ver"
stay="kodp = $other_p and rok_oplaty = 2031 or kodp = 296 and rok_oplaty = 2032"

out=$("$root/scripts/db-create" "$db" --upgrade) || fail "upgrade: $out"
[[ $out == *"wersję schematu $version (miała "* ]] || fail "upgrade said: $out"
# The office is told what of A's work cannot come back.
[[ $out == *"Uwaga: Zmiana $kz_a (operator ${db}_urz_a), otwarta przed aktualizacją"*"dodano (3)"* ]] \
  || fail "the upgrade did not name change $kz_a: $out"
[ "$(q "select wersja from wersja_schematu")" = "$version" ] || fail "version not $version"
diff <(describe "$fresh" | grep -v '^version ') <(describe "$db" | grep -v '^version ') > "$work/schema.diff" \
  || { head -40 "$work/schema.diff"; fail "the schema differs from a fresh database's"; }

# The rows the schema keeps (references without keys, ...) are sql/'s, as a
# fresh database's; the planner has statistics.
while read -r t; do
  [[ $t =~ ^[a-z_]+\.[a-z_0-9]+$ ]] || continue
  [ "$t" != public.wersja_schematu ] || continue  # checked above, with the steps pending
  rows() { psql -X -tA -d "$1" -c "select x::text from $t x order by 1"; }
  diff <(rows "$fresh") <(rows "$db") >/dev/null || fail "the rows of $t are not a fresh database's"
done < "$root/sql/upgrade/template_tables"
[ "$(q "select count(*) > 0 from pg_stats where schemaname = 'public' and tablename = 'm_dzialka'")" = t ] \
  || fail "no statistics after the upgrade"

# The database's logins stay its administrators' to manage.
[ "$(q "select string_agg(r.rolname, ' ' order by r.rolname) from serwer.loginy l join pg_roles r on r.oid = l.rola")" \
  = "$(val logins | sed "s/${src}_/${db}_/g")" ] || fail "serwer.loginy: $(q "select count(*) from serwer.loginy")"

dump_of "$db" > "$work/after"
out=$("$root/scripts/db-create" "$db" --upgrade) || fail "second upgrade: $out"
[[ $out == *"ma już bieżącą wersję schematu"* ]] || fail "second upgrade said: $out"
dump_of "$db" | diff -q "$work/after" - >/dev/null || fail "the second upgrade changed the database"

# A abandons: every table as before A wrote, but A's own change row (and
# what the schema keeps).
[ "$(q "select count(*) from m_adres where kod = 596 and kz1 = $kz_a")" = 1 ] || fail "A's address not there"
[ "$(q "select count(*) from m_uwagi where kod = 223 and kz1 is null and kz2 = $kz_a")" = 1 ] || fail "A's kz2 row not there"
as urz_a -c "select M_porzuc_zmiane($kz_a)" >/dev/null || fail "A cannot abandon change $kz_a"
[ "$(q "select stan from m_zmiana where kod = $kz_a")" = 11 ] || fail "change $kz_a not abandoned"
[ "$(q "select count(*) from m_raty where $stay")" = 2 ] || fail "instalments not A's change's went with it"
q "delete from m_raty where $stay" >/dev/null
split() {
  mkdir -p "$1"
  awk -v d="$1" '/^-- [a-z_]+[.][a-z0-9_]+ [(]/{close(f); f = d "/" $2; printf "" > f; next} {print > f}'
}
gzip -dc "$dir/before.txt.gz" | split "$work/before"
"$up/snapshot" "$db" "$dir/before.txt.gz" "$src" | split "$work/now"
for f in "$work/before"/*; do
  t=$(basename "$f")
  # What the schema keeps is the new version's, not the office's.
  if grep -qx "$t" "$root/sql/upgrade/template_tables"; then
    continue
  elif [ "$t" = public.m_zmiana ]; then
    diff <(grep -v "^$kz_a	" "$f") <(grep -v "^$kz_a	" "$work/now/$t") >/dev/null || fail "$t differs beyond change $kz_a"
  else
    diff "$f" "$work/now/$t" > "$work/diff" || { head -6 "$work/diff"; fail "$t is not as before change $kz_a"; }
  fi
done

# B ends its change as the program does; its rows stay as it wrote them.
rows_b() { q "select m.wartosc || ' ' || m.kz2 from m_dzialka m where m.kod = 7
              union all select p.teczka || ' ' || p.kz2 from m_podmiot p where p.kod = 302"; }
before_b=$(rows_b)
as urz_b -c "select M_trzymaj_zmiane($kz_b)" -c "update M_ZMIANA set stan = 2 where kod = $kz_b" \
  -c "select M_trzymaj_zmiane($kz_b, false)" >/dev/null || fail "B cannot end change $kz_b"
[ "$(q "select stan from m_zmiana where kod = $kz_b")" = 2 ] || fail "change $kz_b not ended"
[ "$(rows_b)" = "$before_b" ] || fail "B's rows changed by ending: $(rows_b)"
[ "$(q "select count(*) from zmiana_stemple where zmiana in ($kz_a, $kz_b)")" = 0 ] || fail "stamps left"
# C's ended work: still there after all of it.
[ "$(q "select kz2 from m_dzialka where kod = 1")" = "$kz_c" ] || fail "C's work lost"
echo "ok $ver"
