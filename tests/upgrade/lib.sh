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
