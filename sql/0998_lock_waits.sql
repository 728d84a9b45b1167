-- Waiting on another's session. A program's statement waits on a lock no
-- longer than the program's lock_timeout and then tells the clerk whose
-- session holds it (M_kto_blokuje); a session left idle inside a transaction
-- is ended by the server (db_limity_sesji); the database's administrator
-- ends any operator's session (M_zakoncz_sesje).

-- Sessions of this database, as the administrator's part shows them (the
-- start of another's transaction among them), or as the server shows them
-- to the owner where that part is missing.
create or replace function sesje_bazy()
  returns table (pid integer, login text, transakcja timestamptz, stan text)
  language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if pg_catalog.to_regprocedure('serwer.sesje_bazy()') is not null then
    return query select s.pid, s.login, s.transakcja, s.stan from serwer.sesje_bazy() s;
    return;
  end if;
  return query
  select a.pid, a.usename::text, a.xact_start, a.state
    from pg_catalog.pg_stat_activity a
   where a.datname = pg_catalog.current_database() and a.pid <> pg_catalog.pg_backend_pid()
     and a.backend_type = 'client backend';
end $$;
select db_function_right('sesje_bazy', 'brak');

-- Whose sessions hold what a statement of session pid waited for, as the
-- clerk reads it: "operator jan (transakcja od 08:12:03, sesja 4711)", up to
-- three, oldest transaction first. relacje: the tables the wait named (its
-- context), null when it named none. A session holds a table's rows
-- locked while its transaction holds a lock of that table; otherwise any
-- session whose transaction began before the waiting statement did.
-- Null when none is left (it ended meanwhile).
create or replace function M_kto_blokuje(relacje text[], pid integer default null) returns text
  language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  v_ja constant integer := coalesce(pid, pg_catalog.pg_backend_pid());
  v_od timestamptz := (select a.xact_start from pg_catalog.pg_stat_activity a where a.pid = v_ja);
  wynik text;
begin
  select pg_catalog.string_agg(pg_catalog.format('operator %s (%ssesja %s)', s.login,
                                                 coalesce('transakcja od ' || pg_catalog.to_char(s.transakcja, 'HH24:MI:SS') || ', ', ''),
                                                 s.pid), '; ' order by s.transakcja nulls last, s.pid)
    into wynik
    from (select s.* from public.sesje_bazy() s
           where s.pid <> v_ja and s.stan is distinct from 'idle'
             and (s.transakcja is null or v_od is null or s.transakcja < v_od
                  or s.transakcja < pg_catalog.now() - interval '1 second')
             and (relacje is null
                  or exists (select 1 from pg_catalog.pg_locks l join pg_catalog.pg_class c on c.oid = l.relation
                              where l.pid = s.pid and l.granted and l.locktype = 'relation'
                                and c.relname = any (relacje)))
           order by s.transakcja nulls last, s.pid
           limit 3) s;
  return wynik;
end $$;
select db_function_right('m_kto_blokuje', 'dostep');

-- Ends session pid of an operator of this database: for its administrators
-- (the administrator's right, M_uprawnienia 128) and the owner. The
-- program's own session is not ended so.
create or replace function M_zakoncz_sesje(pid integer) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_pid constant integer := pid;
  v_login text;
begin
  if (coalesce((select u.return_value from public.M_uprawnienia() u), 0) & 128) = 0 then
    raise exception 'Sesje operatorów kończy tylko administrator bazy danych.'
      using errcode = 'insufficient_privilege';
  end if;
  if v_pid = pg_catalog.pg_backend_pid() then
    raise exception 'To jest sesja tego programu: zamknij go zamiast kończyć sesję.';
  end if;
  select s.login into v_login from public.sesje_bazy() s where s.pid = v_pid;
  if v_login is null then
    raise exception 'Sesji % nie ma w tej bazie danych (mogła się już zakończyć).', v_pid;
  end if;
  if pg_catalog.to_regprocedure('serwer.zakoncz_sesje(integer)') is not null then
    perform serwer.zakoncz_sesje(v_pid);
  elsif not pg_catalog.pg_terminate_backend(v_pid) then
    raise exception 'Nie udało się zakończyć sesji % operatora %.', v_pid, v_login;
  end if;
end $$;
select db_function_right('m_zakoncz_sesje', 'dostep');

-- The server ends an operator's session left idle inside a transaction
-- after this long (the README names it): the locks it holds go with it.
-- Set for the database by db_setup_access, so that every database made or
-- upgraded gets it.
create or replace function db_limity_sesji() returns void
  language plpgsql as $$
begin
  execute pg_catalog.format('alter database %I set idle_in_transaction_session_timeout = %L',
                            pg_catalog.current_database(), '10min');
end $$;
select db_function_right('db_limity_sesji', 'brak');
