-- The sessions of this database, for its owner's functions: who holds what
-- (the server shows another role's transaction start only to the
-- administrator) and ending an operator's session. Applied as
-- 0610_operator_logins.sql is, by the administrator, safe to run twice.

-- The sessions connected to this database but the caller's: process, login,
-- start of the open transaction (null when none) and state. As the server
-- shows them now: not as the caller's transaction first read them.
create or replace function serwer.sesje_bazy()
  returns table (pid integer, login text, transakcja timestamptz, stan text)
  language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform pg_catalog.pg_stat_clear_snapshot();
  return query
  select a.pid, a.usename::text, a.xact_start, a.state
    from pg_catalog.pg_stat_activity a
   where a.datname = pg_catalog.current_database() and a.pid <> pg_catalog.pg_backend_pid()
     and a.backend_type = 'client backend';
end $$;
revoke all on function serwer.sesje_bazy() from public;

-- Whether login rola is one of this database's operators, whose session
-- the functions below may end: never a superuser, an administrator
-- (CREATEROLE) or an owner; an operator who may also create databases is
-- one still. With the caller's rights: the administrator's, in those functions.
create or replace function serwer.login_operatora_bazy(rola oid) returns boolean
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
begin
  return exists (select 1 from pg_catalog.pg_roles x
                  where x.oid = rola and not (x.rolsuper or x.rolcreaterole))
         and not exists (select 1 from pg_catalog.pg_database d where d.datdba = rola)
         and exists (select 1 from serwer.loginy l where l.rola = login_operatora_bazy.rola);
end $$;
revoke all on function serwer.login_operatora_bazy(oid) from public;

-- Ends session pid: only a session of this database of a login that is
-- one of its operators. True when the server ended it.
create or replace function serwer.zakoncz_sesje(pid integer) returns boolean
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  r record;
begin
  perform pg_catalog.pg_stat_clear_snapshot();
  select a.usename::text as login, serwer.login_operatora_bazy(a.usesysid) as operator into r
    from pg_catalog.pg_stat_activity a
   where a.pid = zakoncz_sesje.pid and a.datname = pg_catalog.current_database();
  if not found then
    raise exception 'Sesji % nie ma w tej bazie danych.', pid;
  end if;
  if not r.operator then
    raise exception 'Sesja % nie jest sesją operatora tej bazy danych (%): nie można jej zakończyć.', pid, r.login
      using errcode = 'insufficient_privilege';
  end if;
  return pg_catalog.pg_terminate_backend(pid);
end $$;
revoke all on function serwer.zakoncz_sesje(integer) from public;

-- The limit this database sets on a session left idle inside a transaction
-- (idle_in_transaction_session_timeout), as the database stores it for
-- every role: not what a session set for itself. Null when it sets none.
create or replace function serwer.limit_bezczynnosci_bazy() returns interval
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
begin
  return (select nullif(m[1]::numeric * case coalesce(m[2], 'ms')
                                         when 'us' then interval '1 microsecond'
                                         when 'ms' then interval '1 millisecond'
                                         when 's' then interval '1 second'
                                         when 'min' then interval '1 minute'
                                         when 'h' then interval '1 hour'
                                         when 'd' then interval '1 day' end,
                        interval '0')
            from pg_catalog.pg_db_role_setting s
                 join pg_catalog.pg_database d on d.oid = s.setdatabase
                 cross join pg_catalog.unnest(s.setconfig) c(ustawienie)
                 cross join pg_catalog.regexp_match(c.ustawienie, '^idle_in_transaction_session_timeout=\s*'
                                                                  '([0-9]+(?:\.[0-9]+)?)\s*(us|ms|s|min|h|d)?\s*$') m
           where d.datname = pg_catalog.current_database() and s.setrole = 0 and m is not null);
end $$;
revoke all on function serwer.limit_bezczynnosci_bazy() from public;

-- Ends those of sessions pids that hold out past this database's limit: an
-- operator's session idle inside its transaction (aborted or not) for
-- longer than the database allows, which the server itself ends unless the
-- operator lifted that limit for himself. With no limit of the database it
-- ends nothing. The sessions it ended. What it reads is the server's state
-- now, never what the caller's transaction read before (a session idle then
-- may have committed and be at work since), and it is read once more right
-- before each session is ended: the same process, in the same transaction,
-- still idle in it past the limit.
create or replace function serwer.zakoncz_bezczynne(pids integer[]) returns integer[]
  language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_limit interval;
  v_zakonczone integer[] := '{}';
  k record;
begin
  if coalesce(pg_catalog.cardinality(pids), 0) = 0 then
    return v_zakonczone;
  end if;
  v_limit := serwer.limit_bezczynnosci_bazy();
  if v_limit is null then
    return v_zakonczone;
  end if;
  perform pg_catalog.pg_stat_clear_snapshot();
  for k in select a.pid, a.usesysid, a.xact_start, a.backend_xid, a.state_change
             from pg_catalog.pg_stat_activity a
            where a.pid = any (pids) and a.datname = pg_catalog.current_database()
              and a.state in ('idle in transaction', 'idle in transaction (aborted)')
              and pg_catalog.clock_timestamp() - a.state_change > v_limit
              and serwer.login_operatora_bazy(a.usesysid) loop
    perform pg_catalog.pg_stat_clear_snapshot();
    continue when not exists (
      select 1 from pg_catalog.pg_stat_get_activity(k.pid) a
       where a.usesysid = k.usesysid and a.xact_start = k.xact_start
         and a.backend_xid is not distinct from k.backend_xid and a.state_change = k.state_change
         and a.state in ('idle in transaction', 'idle in transaction (aborted)')
         and pg_catalog.clock_timestamp() - a.state_change > v_limit);
    if pg_catalog.pg_terminate_backend(k.pid) then
      v_zakonczone := v_zakonczone || k.pid;
    end if;
  end loop;
  return v_zakonczone;
end $$;
revoke all on function serwer.zakoncz_bezczynne(integer[]) from public;
