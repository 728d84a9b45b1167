#!/usr/bin/env bash
# The files of sql/ load in the order of their numbers (scripts/db-create runs
# each folder's *.sql as the shell sorts them): a number is the file's place,
# so no two files of one folder may share it, and a file of a loaded folder
# without one would have no written place at all.
#   test_sql_order.sh SOURCE_DIR
set -uo pipefail
sql=$1/sql
fail=0

# check FOLDER [--all]: with --all every *.sql of FOLDER must be numbered.
check() {
  local dir=$1 all=${2:-} f name rel
  declare -A seen=()
  for f in "$dir"/*.sql; do
    [ -e "$f" ] || continue
    name=${f##*/}
    rel=sql/${f#"$sql"/}
    if [[ ! $name =~ ^([0-9]{4})_ ]]; then
      [ "$all" = --all ] && { echo "FAIL: $rel has no number" >&2; fail=1; }
      continue
    fi
    if [ -n "${seen[${BASH_REMATCH[1]}]:-}" ]; then
      echo "FAIL: $rel shares its number with ${seen[${BASH_REMATCH[1]}]}" >&2
      fail=1
    fi
    seen[${BASH_REMATCH[1]}]=$name
  done
}

for dir in "$sql" "$sql/admin" "$sql/demo" "$sql/volume"; do
  check "$dir" --all
done
# The upgrade keeps files of its own beside its steps (fingerprint.sql).
check "$sql/upgrade"
check "$sql/upgrade/admin"

[ $fail = 0 ] && echo ok
exit $fail
