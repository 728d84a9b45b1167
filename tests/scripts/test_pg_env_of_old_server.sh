#!/usr/bin/env bash
# scripts/pg env pointed at another checkout's server by its data directory
# alone (ROLVANA_PG_DIR) names that server's port, as its configuration has
# it; ROLVANA_PG_PORT, when given, still wins.
#   test_pg_env_of_old_server.sh SOURCE_DIR
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/data"
printf 'port = 5432\nlisten_addresses = %s\nport = 54917\n' "'127.0.0.1'" > "$dir/data/postgresql.conf"
printf 'x' > "$dir/superuser.pw"
env -u ROLVANA_SERVER -u ROLVANA_PG_PORT ROLVANA_PG_DIR="$dir" "$root/scripts/pg" env | grep -q ' PGPORT=54917 ' \
  || fail "the old server's port not named: $(env -u ROLVANA_SERVER ROLVANA_PG_DIR="$dir" "$root/scripts/pg" env)"
env -u ROLVANA_SERVER ROLVANA_PG_DIR="$dir" ROLVANA_PG_PORT=54001 "$root/scripts/pg" env | grep -q ' PGPORT=54001 ' \
  || fail "ROLVANA_PG_PORT not taken"
echo ok
