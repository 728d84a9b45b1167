#!/usr/bin/env bash
# The fixtures of databases older versions left (tests/upgrade/v*/), each
# restored by tests/upgrade/restore-fixture under a name of its own, hold what
# their fixture.txt says: the row counts, the open changes, the rows each
# clerk's change wrote; the operators log in with the fixture's password and
# hold their rights under the new name; logins kept by OID are the new
# roles; and the snapshot "before" differs from the restored data only in
# the tables clerk A wrote after it.
#   test_upgrade_fixtures.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
up=$root/tests/upgrade
fail() { echo "FAIL ($ver): $*" >&2; exit 1; }

names=()
cleanup() {
  for n in "${names[@]}"; do
    psql -X -q -d postgres -c "drop database if exists $n with (force)" >/dev/null 2>&1 || true
    psql -X -q -d postgres -tA -c "select rolname from pg_roles where rolname like '${n}\_%'" 2>/dev/null |
      while read -r r; do psql -X -q -d postgres -c "drop role if exists $r" >/dev/null 2>&1 || true; done
  done
}

# A snapshot split into one file per table (rows only), in directory $1.
split_snapshot() {
  mkdir -p "$1"
  awk -v d="$1" '/^-- [a-z_]+[.][a-z0-9_]+ [(]/{close(f); f = d "/" $2; printf "" > f; next} {print > f}'
}
tmp=$(mktemp -d)
trap 'cleanup; rm -rf "$tmp"' EXIT

for dir in "$up"/v*/; do
  ver=$(basename "$dir"); ver=${ver#v}
  name=t_upfx_$ver
  names+=("$name")
  "$up/restore-fixture" "$ver" "$name" || fail "restore-fixture"
  val() { sed -n "s/^$1=//p" "$dir/fixture.txt"; }
  src=$(val database)
  q() { psql -X -q -tA -v ON_ERROR_STOP=1 -d "$name" -c "$1"; }
  mapped() { sed "s/${src}_/${name}_/g"; }

  while IFS='=' read -r key want; do
    t=${key#count_}
    got=$(q "select count(*) from $t")
    [ "$got" = "$want" ] || fail "$t: $got rows, the fixture says $want"
  done < <(grep '^count_' "$dir/fixture.txt")

  want=$(val open_changes | mapped)
  got=$(q "select string_agg(kod || ':' || kto, ' ' order by kod) from M_ZMIANA where stan in (0, 1)")
  [ "$got" = "$want" ] || fail "open changes: $got, the fixture says $want"

  for who in a b c; do
    kz=$(val change_$who)
    [ -n "$kz" ] || continue
    got=$("$up/change-rows" "$name" "$kz")
    [ "$got" = "$(val rows_$who)" ] || fail "rows of change $kz ($who): $got"
  done

  # Every login logs in with the fixture's password under the new name and
  # holds its rights there; the clerks' open changes are theirs, held by no
  # program (the sessions that opened them are gone).
  password=$(val password)
  for login in $(val logins | mapped); do
    as() { PGUSER=$login PGPASSWORD=$password psql -X -q -tA -v ON_ERROR_STOP=1 -d "$name" -c "$1"; }
    rights=$(as "select return_value from M_uprawnienia()") || fail "$login cannot log in"
    case $login in
      *_adm) [ "$rights" = 248 ] || fail "$login holds rights $rights" ;;
      *) [ "$rights" = 112 ] || fail "$login holds rights $rights" ;;
    esac
  done
  for who in a b; do
    kz=$(val change_$who)
    [ -n "$kz" ] || continue
    got=$(PGUSER=${name}_urz_$who PGPASSWORD=$password psql -X -q -tA -d "$name" \
            -c "select string_agg(kod::text, ' ') from M_zmiany_pozostawione()")
    [ "$got" = "$kz" ] || fail "${name}_urz_$who left changes: '$got', not $kz"
  done

  # The list of the database's logins (by OID) names the restored logins.
  if [ -n "$(q "select to_regclass('serwer.loginy')")" ]; then
    got=$(q "select string_agg(coalesce(r.rolname, l.rola::text), ' ' order by r.rolname)
               from serwer.loginy l left join pg_roles r on r.oid = l.rola")
    [ "$got" = "$(val logins | mapped)" ] || fail "serwer.loginy: $got"
  fi

  # The snapshot "before" is the restored data but for clerk A's writes:
  # the tables that differ are those A wrote and their S_ versions.
  if [ -f "$dir/before.txt.gz" ] && [ -n "$(val change_a)" ]; then
    gzip -dc "$dir/before.txt.gz" | split_snapshot "$tmp/$ver.before"
    "$up/snapshot" "$name" "$dir/before.txt.gz" "$src" | split_snapshot "$tmp/$ver.now"
    diffs=$(cd "$tmp/$ver.before" && for t in *; do cmp -s "$t" "../$ver.now/$t" || echo "${t#public.}"; done | xargs)
    wrote=$(val rows_a | tr ' ' '\n' | cut -d: -f1 | sort -u | xargs)
    for t in $diffs; do
      case " $wrote " in
        *" $t "*|*" m_${t#s_} "*) ;;
        *) fail "the snapshot differs in $t, which change A did not write" ;;
      esac
    done
    for t in $wrote; do
      case " $diffs " in *" $t "*) ;; *) fail "change A wrote $t, but the snapshot has it" ;; esac
    done
  fi
  echo "ok $ver"
done
