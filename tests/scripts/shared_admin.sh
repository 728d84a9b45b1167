# Sourced by the tests of a shared server (PG* name a superuser of the test
# server): its administrator, who may create databases and roles, see and
# end other logins' sessions, but is no superuser, with a template and a
# database of its own.
#   shared_admin ADMIN DB [LOGIN ...]
# sets admin, db, template and pw (the password of ADMIN and of the logins the
# test makes), creates ADMIN, and drops the databases and roles of the
# fixture (with the LOGINs named, and what they own in any database)
# before and after the test: a run killed halfway leaves nothing that makes the
# next one fail. A test names further databases of its own in shared_admin_dbs.

su_psql() { psql -X -q -v ON_ERROR_STOP=1 -d postgres "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
as_admin() { PGUSER=$admin PGPASSWORD=$pw "$@"; }
# psql as a login of the fixture (its password is pw), in the fixture's database.
as() { local who=$1; shift; PGUSER=$who PGPASSWORD=$pw psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" "$@"; }
# An operator of the fixture's database with the rights given ('{m_zmiana}'),
# made by its administrator as the README's procedure does.
operator() {
  echo "select serwer.db_create_operator(:'login', :'pw', :'rights'::text[])" \
    | as_admin psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v login="$1" -v pw="$pw" -v rights="$2" >/dev/null \
    || fail "operator $1 not created"
}
open_change() { as "$1" -c "insert into M_ZMIANA (stan, opis) values (1, '$1') returning kod"; }

shared_admin_cleanup() {
  local login
  {
    echo "drop database if exists $db with (force);"
    echo "update pg_database set datistemplate = false where datname = '$template';"
    echo "drop database if exists $template with (force);"
    echo "drop database if exists ${template}_build with (force);"
    echo "drop database if exists ${template}_lock with (force);"
    for d in ${shared_admin_dbs[@]+"${shared_admin_dbs[@]}"}; do
      echo "update pg_database set datistemplate = false where datname = '$d';"
      echo "drop database if exists $d with (force);"
    done
    # Every database where they own something or hold a right (a large
    # object planted in template1 reaches any database copied from it).
    for d in $(psql -X -tA -d postgres -v logins="{$(IFS=,; echo "${shared_admin_logins[*]}")}" 2>/dev/null <<'SQL'
select distinct d.datname from pg_catalog.pg_shdepend s
  join pg_catalog.pg_database d on d.oid = s.dbid
  join pg_catalog.pg_roles r on r.oid = s.refobjid
 where r.rolname = any (:'logins'::text[]) and d.datallowconn
SQL
    ); do
      echo "\\c $d"
      for login in "${shared_admin_logins[@]}"; do
        echo "do \$\$ begin if exists (select from pg_roles where rolname = '$login') then drop owned by $login; end if; end \$\$;"
      done
    done
    for login in "${shared_admin_logins[@]}"; do echo "drop role if exists $login;"; done
    echo "drop role if exists ${db}_dostep, ${db}_m_adm, ${db}_m_przeglad, ${db}_m_slowniki, ${db}_m_wydruk, ${db}_m_zmiana;"
    echo "drop role if exists ${db}_wlasciciel;"
    echo "drop role if exists ${template}_wlasciciel;"
    echo "drop role if exists $admin;"
  } | psql -X -q -d postgres >/dev/null 2>&1 || true
}

shared_admin() {
  admin=$1 db=$2
  shift 2
  shared_admin_logins=("$@")
  template=rolvana_template_$admin
  pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  shared_admin_cleanup
  trap shared_admin_cleanup EXIT
  # With what scripts/db-create asks of an administrator who is no superuser.
  echo "create role $admin login createdb createrole password :'pw'; grant pg_read_all_stats, pg_signal_backend to $admin" \
    | su_psql -v pw="$pw"
}
