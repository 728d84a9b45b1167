#!/usr/bin/env bash
# The private server reports errors in Polish when the machine has the Polish
# locale (scripts/run and scripts/test generate it as root).
#   test_server_locale.sh SOURCE_DIR
set -euo pipefail
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8' || { echo "no Polish locale"; exit 77; }

messages=$(psql -X -tA -d postgres -c "show lc_messages")
[[ $messages == pl_PL* ]] || { echo "FAIL: lc_messages is $messages" >&2; exit 1; }
# PostgreSQL 15 ships a Polish catalogue for PL/pgSQL, whose errors the server
# functions raise.
error=$(psql -X -tA -d postgres -c \
  'do $$ declare x int; begin select 1 into strict x where false; end $$' 2>&1 || true)
case $error in
  *"zapytanie nie zwróciło"*) echo "ok" ;;
  *) echo "FAIL: not Polish: $error" >&2; exit 1 ;;
esac
