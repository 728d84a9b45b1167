-- The sessions of this database, for its owner's functions: who holds what
-- (the server shows another role's transaction start only to the
-- administrator) and ending an operator's session. Applied as
-- 0610_operator_logins.sql is, by the administrator, safe to run twice.

-- The sessions connected to this database but the caller's: process, login,
-- start of the open transaction (null when none) and state.
create or replace function serwer.sesje_bazy()
  returns table (pid integer, login text, transakcja timestamptz, stan text)
  language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select a.pid, a.usename::text, a.xact_start, a.state
    from pg_catalog.pg_stat_activity a
   where a.datname = pg_catalog.current_database() and a.pid <> pg_catalog.pg_backend_pid()
     and a.backend_type = 'client backend'
$$;
revoke all on function serwer.sesje_bazy() from public;

-- Ends session pid: only a session of this database of a login that is
-- one of its operators (never a superuser's, the administrator's or an
-- owner's). True when the server ended it.
create or replace function serwer.zakoncz_sesje(pid integer) returns boolean
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  r record;
begin
  select a.pid, x.rolname, x.rolsuper or x.rolcreaterole or x.rolcreatedb as atrybuty,
         exists (select 1 from pg_catalog.pg_database d where d.datdba = x.oid) as wlasciciel,
         exists (select 1 from serwer.loginy l where l.rola = x.oid) as operator
    into r
    from pg_catalog.pg_stat_activity a join pg_catalog.pg_roles x on x.oid = a.usesysid
   where a.pid = zakoncz_sesje.pid and a.datname = pg_catalog.current_database();
  if not found then
    raise exception 'Sesji % nie ma w tej bazie danych.', pid;
  end if;
  if r.atrybuty or r.wlasciciel or not r.operator then
    raise exception 'Sesja % nie jest sesją operatora tej bazy danych (%): nie można jej zakończyć.', pid, r.rolname
      using errcode = 'insufficient_privilege';
  end if;
  return pg_catalog.pg_terminate_backend(pid);
end $$;
revoke all on function serwer.zakoncz_sesje(integer) from public;
