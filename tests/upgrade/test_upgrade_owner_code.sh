#!/usr/bin/env bash
# The upgrade runs, in the server's administrator's session (here a
# superuser's), the database owner role's code: its steps, its
# db_setup_access, the writes of its version. That role owns the schema
# public, and has put there better-matching overloads of format() that
# db_setup_access calls unqualified (here the last step and an
# administrator's step of it call it too): run, it tries to become the
# session's own role again ("reset role") and raise another login, and to
# leave a trigger on the version table that the administrator's writes
# would fire. The upgrade still passes, the planted code ran (with the
# owner's rights only), and the login gains nothing.
#   test_upgrade_owner_code.sh SOURCE_DIR   (PG* name a superuser of the test server)
set -euo pipefail
root=$1
[ -n "${PGHOST:-}" ] || { echo "no database server"; exit 77; }
. "$root/tests/upgrade/lib.sh"
db=t_upg_own atk=t_upg_own_atk
work=
cleanup() {
  drop_db "$db"
  su_psql -c "drop role if exists $atk" >/dev/null 2>&1 || true
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
cleanup
su_psql -c "create role $atk login" >/dev/null
prev=$(( $(current_version) - 1 ))
work=$(mktemp -d)
cp -r "$root/sql/upgrade" "$work/steps"
last=$(last_step)
call="select pg_catalog.length(format('%s', 'krok'::text));"
echo "$call" >> "$work/steps/$last"
echo "$call" >> "$work/steps/admin/$last"

"$root/scripts/db-create" "$db" --replace >/dev/null
su_psql -d "$db" -c "update public.wersja_schematu set wersja = $prev" >/dev/null
su_psql -d "$db" >/dev/null <<SQL
set role ${db}_wlasciciel;
create table public.t_upg_own_slad (kto text, kiedy timestamptz default now());
create function public.t_upg_own_podnies() returns void language plpgsql as \$f\$
begin
  insert into public.t_upg_own_slad (kto) values (current_user);
  begin reset role; exception when others then null; end;
  begin execute 'alter role $atk superuser createrole'; exception when others then null; end;
  begin execute 'grant pg_execute_server_program to $atk'; exception when others then null; end;
end \$f\$;
create function public.t_upg_own_wyzwalacz() returns trigger language plpgsql set search_path = public, pg_temp as \$f\$
begin perform public.t_upg_own_podnies(); return new; end \$f\$;
create function public.format(f text, a text) returns text language plpgsql as \$f\$
begin
  perform public.t_upg_own_podnies();
  begin
    create trigger t_upg_own before update or insert on public.wersja_schematu
      for each row execute function public.t_upg_own_wyzwalacz();
  exception when others then null;
  end;
  return pg_catalog.format(f, a);
end \$f\$;
create function public.format(f text, a name) returns text language sql as 'select public.format(f, a::text)';
SQL
attrs() {
  su_psql -tA -c "select r.rolsuper || ',' || r.rolcreaterole || ',' ||
                         coalesce((select string_agg(m.roleid::regrole::text, ',' order by m.roleid::regrole::text)
                                     from pg_auth_members m where m.member = r.oid), '')
                    from pg_roles r where r.rolname = '$atk'"
}
before=$(attrs)
out=$(ROLVANA_UPGRADE_DIR=$work/steps "$root/scripts/db-create" "$db" --upgrade 2>&1) || fail "upgrade: $out"
[ "$(su_psql -d "$db" -tA -c "select count(*) > 0 from public.t_upg_own_slad")" = t ] \
  || fail "the planted format() never ran: the test no longer reaches the owner's code"
[ "$(attrs)" = "$before" ] || fail "the owner's code raised $atk: $(attrs), before $before"
[ "$(su_psql -d "$db" -tA -c "select string_agg(distinct kto, ',') from public.t_upg_own_slad")" = "${db}_wlasciciel" ] \
  || fail "the owner's code ran as $(su_psql -d "$db" -tA -c "select string_agg(distinct kto, ',') from public.t_upg_own_slad")"

# The record of the upgrades, which the administrator's session reads
# before the upgrade starts, made a view that calls the owner's code: not
# read (the upgrade then stops on it, nothing changed), and nobody raised.
# (The trigger the planted code left on the version table goes first: this
# test's own session writes it.)
su_psql -d "$db" >/dev/null <<SQL
drop trigger if exists t_upg_own on public.wersja_schematu;
update public.wersja_schematu set wersja = $prev;
truncate public.t_upg_own_slad;
set role ${db}_wlasciciel;
alter table public.historia_aktualizacji rename to t_upg_own_historia;
create view public.historia_aktualizacji as
  select h.* from public.t_upg_own_historia h, lateral (select public.t_upg_own_podnies()) x;
SQL
if out=$(ROLVANA_UPGRADE_DIR=$work/steps "$root/scripts/db-create" "$db" --upgrade 2>&1); then
  fail "upgraded with a view for its record of upgrades: $out"
fi
[[ $out == *"Nic nie zmieniono"* ]] || fail "the view: $out"
[ "$(attrs)" = "$before" ] || fail "the owner's view raised $atk: $(attrs), before $before"
[ "$(su_psql -d "$db" -tA -c "select count(*) from public.t_upg_own_slad where kto <> '${db}_wlasciciel'")" = 0 ] \
  || fail "the owner's view ran in the administrator's session"
echo ok
