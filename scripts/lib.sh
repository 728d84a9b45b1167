# Shared settings of the development scripts. Sourced, not run.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
# One private server per checkout, so that a CI clone and a developer's tree
# never share a data directory or a port. The tests (ROLVANA_SERVER=test) get
# a second one: they create and drop roles and databases at will, and must
# neither touch the demo database and its operator nor stop the server that a
# running program uses.
_tag=$(printf '%s' "$ROOT" | md5sum | cut -c1-8)
# The test server's ports (29000-29999) lie below the range the kernel hands
# out to outgoing connections (32768 and up) and clear of the usual servers'.
if [ "${ROLVANA_SERVER:-}" = test ]; then
  PG_DIR=${ROLVANA_TEST_PG_DIR:-/var/tmp/rolvana-pg-test-$_tag}
  PG_PORT=${ROLVANA_TEST_PG_PORT:-$((29000 + 0x${_tag:0:4} % 1000))}
else
  PG_DIR=${ROLVANA_PG_DIR:-/var/tmp/rolvana-pg-$_tag}
  PG_PORT=${ROLVANA_PG_PORT:-$((54000 + 0x${_tag:0:4} % 1000))}
fi
# A data directory named by hand (an older checkout's server) listens on the
# port its own configuration gives, not on this checkout's.
if [ "${ROLVANA_SERVER:-}" = test ]; then _port_set=${ROLVANA_TEST_PG_PORT:-}; else _port_set=${ROLVANA_PG_PORT:-}; fi
if [ -z "$_port_set" ] && [ -r "$PG_DIR/data/postgresql.conf" ]; then
  _conf_port=$(sed -n 's/^port *= *\([0-9]\+\).*/\1/p' "$PG_DIR/data/postgresql.conf" | tail -1)
  [ -z "$_conf_port" ] || PG_PORT=$_conf_port
fi
PG_SUPERUSER=rolvana_admin
BUILD_DIR=${ROLVANA_BUILD_DIR:-$ROOT/build}

# What a database made from sql/ was made from: the schema's files, and with
# --demo the demo rows too, so that a changed demo file makes the demo
# database again.
# The upgrade steps count too: the template holds the number of the last.
sql_hash() {
  local schema=("$ROOT"/sql/*.sql "$ROOT"/sql/admin/*.sql "$ROOT"/sql/upgrade/*.sql "$ROOT"/sql/upgrade/admin/*.sql)
  if [ "${1:-}" = --demo ]; then
    cat "${schema[@]}" "$ROOT"/sql/demo/*.sql
  else
    cat "${schema[@]}"
  fi | md5sum | cut -c1-32
}

# Runs a command as the owner of the data directory (postgres when root).
as_pg() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_password() { cat "$PG_DIR/superuser.pw"; }

pg_env() {
  export PGHOST=127.0.0.1 PGPORT=$PG_PORT PGUSER=$PG_SUPERUSER PGPASSWORD
  PGPASSWORD=$(pg_password)
  export PGDATABASE=postgres
}

# Installs the Debian packages the project needs, when any is missing.
ensure_packages() {
  local pkgs=(build-essential cmake ninja-build ccache pkg-config git
              qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libgl-dev
              postgresql-15 postgresql-client-15 libpq-dev libgtest-dev googletest
              clang libclang-rt-14-dev libxlsxwriter-dev
              fonts-dejavu-core locales libreoffice-writer-nogui poppler-utils qt6-translations-l10n)
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
      echo "Brakujące pakiety: ${missing[*]} (uruchom jako root)" >&2
      return 1
    fi
    echo "Instalowanie pakietów: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  ensure_polish_locale
}

# The private server reports its errors in Polish, so it needs the system's
# Polish locale.
POLISH_LOCALE=pl_PL.UTF-8
have_polish_locale() { locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; }

ensure_polish_locale() {
  have_polish_locale && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "Brak locale $POLISH_LOCALE: serwer poda błędy po angielsku (locale-gen jako root)" >&2
    return 0
  fi
  echo "Generowanie locale $POLISH_LOCALE"
  if grep -q "^# *$POLISH_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    sed -i "s/^# *$POLISH_LOCALE UTF-8/$POLISH_LOCALE UTF-8/" /etc/locale.gen
  elif ! grep -q "^$POLISH_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$POLISH_LOCALE UTF-8" >> /etc/locale.gen
  fi
  locale-gen >/dev/null
}

# Builds the given targets, everything when none is given.
build_project() {
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "${ROLVANA_JOBS:-$(nproc)}" ${1:+--target "$@"}
}
