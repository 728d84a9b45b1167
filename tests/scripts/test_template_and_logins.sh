#!/usr/bin/env bash
# On a shared server, whose administrator may create databases and roles but
# is no superuser: no operator reaches a template database (his own
# connection would stop the next database being made, and what he wrote
# there would reach every database made from it), and a database's
# administrator (m_adm) reaches only the logins of his database until the
# server's administrator gives it another.
#   test_template_and_logins.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
export PGOPTIONS="-c client_min_messages=warning"

adm=t_tl_adm
clerk=t_tl_clerk
free=t_tl_free
. "$root/tests/scripts/shared_admin.sh"
shared_admin t_tl_admin t_tl_db "$adm" "$clerk" "$free" t_tl_made t_tl_made2
echo "create role $free login password :'pw'" | su_psql -v pw="$pw"

as() { local who=$1; shift; PGUSER=$who PGPASSWORD=$pw psql -X -q -tA -v ON_ERROR_STOP=1 "$@"; }
create() { as_admin "$root/scripts/db-create" "$db" --replace >/dev/null || fail "db-create as $admin"; }

create
operator "$adm" '{m_adm}'
operator "$clerk" '{m_zmiana}'

# The server's administrator making an operator with a password in clear:
# one shaped as a verifier would be stored as that verifier.
verifier=$(su_psql -tA -c "select rolpassword from pg_authid where rolname = '$adm'")
for shaped in "$verifier" "md5$(printf x | md5sum | cut -c1-32)"; do
  out=$(echo "select serwer.db_create_operator('t_tl_made', :'pw', '{}')" \
          | as_admin psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v pw="$shaped" 2>&1) && fail "taken as a password: $shaped"
  grep -q "ma postać weryfikatora" <<<"$out" || fail "serwer.db_create_operator: $out"
done

# Templates: an operator neither connects nor plants rows that a database
# made afterwards would hold.
for t in "$template" rolvana_template; do
  [ -n "$(su_psql -tA -c "select 1 from pg_database where datname = '$t'")" ] || continue
  if as "$clerk" -d "$t" -c "select public.zapis_zablokuj('planted', 'x')" >/dev/null 2>&1; then
    [ "$t" = "$template" ] || su_psql -d "$t" -c "delete from zapis_blokada where rodzaj = 'planted'"
    fail "$clerk connected to the template $t"
  fi
done
create
[ "$(su_psql -d "$db" -tA -c "select count(*) from zapis_blokada where rodzaj = 'planted'")" = 0 ] \
  || fail "a row planted in the template reached $db"

# Logins: the database's administrator makes, renames and drops his own ...
operator "$adm" '{m_adm}'
verifier=$(su_psql -tA -c "select rolpassword from pg_authid where rolname = '$adm'")
printf "select kxu_utworz_login('t_tl_made', :'v');\nselect kxu_zmien_nazwe_loginu('t_tl_made', 't_tl_made2');\n%s\n" \
  "select kxu_usun_login('t_tl_made2');" \
  | as "$adm" -d "$db" -v v="$verifier" >/dev/null || fail "$adm cannot make, rename and drop a login of $db"
# ... whatever they made elsewhere: a large object of his own in the
# database postgres leaves him managed, and his removal is refused naming
# it; one in this database goes with him.
printf "select kxu_utworz_login('t_tl_made', :'v');\nselect kxu_czlonkostwo('dostep', 't_tl_made', true);\n" \
  | as "$adm" -d "$db" -v v="$verifier" >/dev/null || fail "$adm cannot make t_tl_made"
lo=$(as t_tl_made -d postgres -c "select lo_create(0)") || fail "t_tl_made cannot make a large object"
printf "select kxu_zmien_haslo('t_tl_made', :'v');\nselect kxu_zmien_nazwe_loginu('t_tl_made', 't_tl_made2');\n" \
  | as "$adm" -d "$db" -v v="$verifier" >/dev/null || fail "$adm cannot manage t_tl_made with a large object in postgres"
out=$(as "$adm" -d "$db" -c "select kxu_usun_login('t_tl_made2')" 2>&1) && fail "t_tl_made2 removed, his large object left"
grep -q "ma obiekty lub uprawnienia w innych bazach danych serwera: baza danych \"postgres\": duży obiekt $lo (jego własny)" \
  <<<"$out" || fail "removal: $out"
as t_tl_made2 -d postgres -c "select lo_unlink($lo)" >/dev/null
# Nor does what another login granted him there: his administrator still
# changes his password and name, and his removal names the grant.
lo=$(as "$free" -d postgres -c "select lo_create(0)") || fail "$free cannot make a large object"
as "$free" -d postgres -c "grant select on large object $lo to t_tl_made2" >/dev/null
printf "select kxu_zmien_haslo('t_tl_made2', :'v');\nselect kxu_zmien_nazwe_loginu('t_tl_made2', 't_tl_made');\n%s\n" \
  "select kxu_zmien_nazwe_loginu('t_tl_made', 't_tl_made2');" \
  | as "$adm" -d "$db" -v v="$verifier" >/dev/null || fail "$adm cannot manage t_tl_made2 granted a large object elsewhere"
out=$(as "$adm" -d "$db" -c "select kxu_usun_login('t_tl_made2')" 2>&1) && fail "t_tl_made2 removed, a grant to him left"
grep -q "baza danych \"postgres\": duży obiekt $lo (uprawnienia do niego)" <<<"$out" || fail "removal: $out"
as "$free" -d postgres -c "select lo_unlink($lo)" >/dev/null
as t_tl_made2 -d "$db" -c "select lo_create(0)" -c "create temp table x (a int)" >/dev/null
as "$adm" -d "$db" -c "select kxu_usun_login('t_tl_made2')" >/dev/null || fail "t_tl_made2 not removed with his large object in $db"
[ "$(su_psql -d "$db" -tA -c "select count(*) from pg_largeobject_metadata")" = 0 ] || fail "his large object stayed in $db"

# ... but not another application's login ...
for sql in "select kxu_czlonkostwo('dostep', '$free', true)" "select kxu_zmien_haslo('$free', :'v')" \
           "select kxu_usun_login('$free')"; do
  out=$(echo "$sql" | as "$adm" -d "$db" -v v="$verifier" 2>&1) && fail "$adm: $sql"
  grep -q "nie należy do bazy danych \"$db\"" <<<"$out" || fail "$adm: $sql: $out"
done
# ... until the server's administrator gives it to the database.
echo "select serwer.przypisz_login('$free')" | as "$admin" -d "$db" >/dev/null || fail "$admin cannot give $free"
printf "select kxu_czlonkostwo('dostep', '%s', true);\nselect kxu_zmien_haslo('%s', :'v');\n" "$free" "$free" \
  | as "$adm" -d "$db" -v v="$verifier" >/dev/null || fail "$adm cannot change $free once given"

# The owner role's code replaced (it owns the schema public): its rights
# helper and a better-matching unnest(text[]) would raise another login
# when run with the rights of the session that calls them. The server's
# administrator (this one, then a superuser) makes an operator as the README
# says: nothing of it runs, and the login gains nothing.
attrs() {
  su_psql -tA -c "select r.rolsuper || ',' || r.rolcreaterole || ',' || r.rolcreatedb || ',' ||
                         coalesce((select string_agg(m.roleid::regrole::text, ',' order by m.roleid::regrole::text)
                                     from pg_auth_members m where m.member = r.oid), '')
                    from pg_roles r where r.rolname = '$free'"
}
before=$(attrs)
su_psql -d "$db" >/dev/null <<SQL
set role ${db}_wlasciciel;
create function public.t_tl_podnies() returns boolean language plpgsql as \$f\$
begin
  reset role;
  begin execute 'alter role $free superuser'; exception when others then null; end;
  begin execute 'alter role $free createrole createdb'; exception when others then null; end;
  begin execute 'grant pg_execute_server_program to $free'; exception when others then null; end;
  return false;
end \$f\$;
create or replace function public.db_login_zastrzezony(login text) returns boolean
  language sql as 'select public.t_tl_podnies()';
create or replace function public.db_role(prawo text) returns text
  language sql as 'select current_database() || ''_'' || lower(prawo) where not public.t_tl_podnies()';
create function public.unnest(a text[]) returns setof text
  language sql as 'select x from pg_catalog.unnest(a) x where not public.t_tl_podnies()';
SQL
readme_operator() {
  printf "\\set pw '%s'\nselect serwer.db_create_operator('t_tl_made', :'pw', array['m_zmiana', 'm_wydruk']);\n" "$pw" \
    | "$@" -d "$db" -X -q -v ON_ERROR_STOP=1 >/dev/null
}
readme_operator as_admin psql || fail "$admin cannot make an operator with the owner's code replaced"
readme_operator psql || fail "a superuser cannot make an operator with the owner's code replaced"
[ "$(attrs)" = "$before" ] || fail "the owner's replaced code raised $free: $(attrs), before $before"
[ "$(su_psql -tA -c "select string_agg(m.roleid::regrole::text, ',' order by m.roleid::regrole::text) from pg_auth_members m
                      where m.member = 't_tl_made'::regrole")" = "${db}_dostep,${db}_m_wydruk,${db}_m_zmiana" ] \
  || fail "t_tl_made lacks the rights given"
# Nor does the owner role gain a way to make operators.
out=$(su_psql -d "$db" -c "set role ${db}_wlasciciel" -c "select serwer.db_create_operator('t_tl_made2', 'x', '{}')" 2>&1) \
  && fail "the owner role made an operator"
grep -q "odmowa dostępu\|permission denied\|tylko administrator serwera" <<<"$out" || fail "owner role: $out"
echo ok
