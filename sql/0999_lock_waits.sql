-- Waiting on another's session. A program's statement waits on a lock no
-- longer than the program's lock_timeout and then tells the clerk whose
-- session holds it (M_kto_blokuje); a session left idle inside a transaction
-- is ended by the server (db_limity_sesji), or, when its operator lifted
-- that limit for himself, by the statements that wait for it (m_czekanie);
-- the database's administrator ends any operator's session (M_zakoncz_sesje).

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

-- Ends those of sessions p_sesje that hold out past the database's limit
-- on a session idle inside its transaction (serwer.zakoncz_bezczynne: an
-- operator's, idle longer than the database allows, which the server itself
-- would have ended had he not lifted the limit for himself); the sessions
-- ended. Without the administrator's part, none. For m_czekanie, with the
-- owner's rights: the holders of what a waiting statement waits for.
create or replace function public.m_zakoncz_bezczynne(p_sesje integer[]) returns integer[]
  language plpgsql volatile set search_path = pg_catalog, pg_temp as $$
declare
  v_funkcja constant regprocedure := pg_catalog.to_regprocedure('serwer.zakoncz_bezczynne(integer[])');
begin
  if coalesce(pg_catalog.cardinality(p_sesje), 0) = 0 or v_funkcja is null then
    return '{}';
  end if;
  if not (pg_catalog.has_schema_privilege('serwer', 'usage')
          and pg_catalog.has_function_privilege(v_funkcja, 'execute')) then
    return '{}';
  end if;
  return serwer.zakoncz_bezczynne(p_sesje);
end $$;
select public.db_function_right('m_zakoncz_bezczynne', 'brak');

-- What session pid waits for now, by the server's own record of who blocks
-- whom: the sessions that hold it back (pg_blocking_pids, followed through
-- those that only queue ahead of it to those that hold: a clerk waiting
-- before it holds nothing he could let go of), how long it has waited for
-- the lock it waits on (ms), and what it waits for: the row (table and tid)
-- or the whole table. No row when it waits for nothing. The program's
-- connection asks it from a second session while a statement runs.
-- A holder that the database's idle limit would have ended, had its
-- operator not lifted that limit for himself, is ended here (as the server
-- would have ended it: m_zakoncz_bezczynne) and not named; when it was the
-- only one, the wait is about to end and no row is returned. With the
-- owner's rights for that alone: what it reads, anyone may. Only for a
-- session of the caller's own login: another's is refused.
--
-- aktualizacja: the open update run whose step holds it, when a session it
-- waits for directly is such a step's, the run's abandonment excepted (its mark,
-- imp_porzucanie): what the wait is for is the run's at the step's commit,
-- and a clerk's save of it is refused then anyway; sesje is then that
-- session alone. A step takes its run's IMPORT row first (imp_krok,
-- for update), and no other login may lock or write that row: the version
-- other sessions see carries, as its xmax, the id of the step's transaction
-- (or of the subtransaction it runs in), which the holder's session holds
-- as a lock of its own until its transaction ends (a subtransaction's until
-- it is released: a step in a savepoint released since is then waited for
-- as any holder).
drop function if exists public.m_czekanie(integer);
create or replace function public.m_czekanie(p_pid integer)
  returns table (sesje integer[], czeka_ms double precision, tabela oid, wiersz tid, aktualizacja integer)
  language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_bezposredni constant integer[] := pg_catalog.pg_blocking_pids(p_pid);
  v_kolejka integer[] := v_bezposredni;
  v_trzyma integer[] := '{}';
  v_widziane integer[] := array[p_pid];
  v_kolejni integer[];
  v_zakonczone integer[];
  v_sesja_kroku integer;
  v_kto oid;
  b integer;
begin
  -- Only a session of the caller's own login (the program asks of its own
  -- connection from a second one), as the server shows it now.
  perform pg_catalog.pg_stat_clear_snapshot();
  select a.usesysid into v_kto from pg_catalog.pg_stat_get_activity(p_pid) a;
  if v_kto is null then
    return; -- gone: it waits for nothing
  end if;
  if v_kto is distinct from (select r.oid from pg_catalog.pg_roles r where r.rolname = session_user) then
    raise exception 'Sesja % nie jest sesją loginu %: o to, na co czeka, pyta tylko jej operator.',
      p_pid, session_user
      using errcode = 'insufficient_privilege';
  end if;
  if coalesce(pg_catalog.cardinality(v_bezposredni), 0) = 0 then
    return;
  end if;
  -- Breadth first; a circle (a deadlock the server is about to break)
  -- names the sessions it met.
  while pg_catalog.cardinality(v_kolejka) > 0 and pg_catalog.cardinality(v_widziane) < 64 loop
    v_kolejni := '{}';
    foreach b in array v_kolejka loop
      continue when b = any (v_widziane);
      v_widziane := v_widziane || b;
      if coalesce(pg_catalog.cardinality(pg_catalog.pg_blocking_pids(b)), 0) = 0 then
        v_trzyma := v_trzyma || b;
      else
        v_kolejni := v_kolejni || pg_catalog.pg_blocking_pids(b);
      end if;
    end loop;
    v_kolejka := v_kolejni;
  end loop;
  sesje := case when pg_catalog.cardinality(v_trzyma) > 0 then v_trzyma else v_bezposredni end;
  -- One look at the server's locks: a wait that ends meanwhile is not
  -- told half. A row's lock is waited for on its holder's transaction,
  -- under the row's own lock that the waiting session took first. Of the
  -- sessions it waits for directly (a run's step among them holds what it
  -- waits for, or queues for it to write it, also while the step itself
  -- waits for another's row): the ids of their (sub)transactions and the
  -- marks of an abandonment.
  with l as materialized (
    select l.pid, l.locktype, l.relation, l.page, l.tuple, l.granted, l.waitstart, l.transactionid,
           l.classid, l.objid, l.objsubid, l.database
      from pg_catalog.pg_locks l
     where (l.pid = p_pid and (not l.granted or l.locktype = 'tuple'))
        or (l.pid = any (v_bezposredni) and l.granted and l.locktype in ('transactionid', 'advisory'))),
  krok as (
    select x.pid, i.kod
      from l x
      join public.IMPORT i on i.xmax = x.transactionid
     where x.locktype = 'transactionid' and x.granted and x.pid <> p_pid and i.stan <> 2
       and not exists (select from l m
                        where m.pid = x.pid and m.locktype = 'advisory' and m.objsubid = 2
                          and m.classid = public.imp_znak_porzucania()::oid and m.objid = i.kod::oid
                          and m.database = (select d.oid from pg_catalog.pg_database d
                                             where d.datname = pg_catalog.current_database()))
     order by x.pid
     limit 1)
  select 1000 * extract(epoch from pg_catalog.clock_timestamp() - w.waitstart),
         t.relation, t.wiersz, k.kod, k.pid
    into czeka_ms, tabela, wiersz, aktualizacja, v_sesja_kroku
    from (select * from l where l.pid = p_pid and not l.granted limit 1) w
    left join lateral (select x.relation, pg_catalog.format('(%s,%s)', x.page, x.tuple)::tid as wiersz
                         from l x
                        where x.pid = p_pid and x.locktype = 'tuple' and (x.granted or w.locktype = 'tuple')
                        order by x.granted
                        limit 1) t on true
    left join krok k on true;
  if not found then
    return; -- its wait ended since: nothing to tell of it
  end if;
  v_zakonczone := public.m_zakoncz_bezczynne(sesje);
  if pg_catalog.cardinality(v_zakonczone) > 0 then
    sesje := array(select x from pg_catalog.unnest(sesje) x where x <> all (v_zakonczone));
    if v_sesja_kroku = any (v_zakonczone) then
      v_sesja_kroku := null; -- taken back: the run keeps nothing of it
      aktualizacja := null;
    end if;
    if pg_catalog.cardinality(sesje) = 0 then
      return;
    end if;
  end if;
  if v_sesja_kroku is not null then
    sesje := array[v_sesja_kroku];
  end if;
  return next;
end $$;
select public.db_function_right('m_czekanie', 'dostep');

-- Sessions sesje of this database as the clerk reads them: "operator jan
-- (transakcja od 08:12:03, sesja 4711)", oldest transaction first; one
-- ended meanwhile, or of no operator here, by its number alone. With the
-- owner's rights, as sesje_bazy, for what a wait of the caller met.
create or replace function public.m_sesje_opis(p_sesje integer[]) returns text
  language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.string_agg(case when s.pid is null then 'sesja ' || x.pid
                                     else pg_catalog.format('operator %s (%ssesja %s)', s.login,
                                                            coalesce('transakcja od ' || pg_catalog.to_char(s.transakcja, 'HH24:MI:SS')
                                                                     || ', ', ''), x.pid) end,
                               '; ' order by s.transakcja nulls last, x.pid)
    from pg_catalog.unnest(p_sesje) x(pid)
    left join public.sesje_bazy() s on s.pid = x.pid
$$;
select public.db_function_right('m_sesje_opis', 'dostep');

-- The clerk's text of a wait: who holds what a statement waited for
-- (sesje, from m_czekanie) and, when known, the row as the clerk knows it
-- (the row at wiersz of tabela, read with the caller's own rights) or the
-- table: "działka 1/1 (obręb 0001): operator jan (transakcja od 08:12:03,
-- sesja 4711)". A session ended meanwhile is named by its number alone.
-- When the holder is a step of the open update run aktualizacja (its
-- session sesje), the whole of what the clerk reads: the save was not
-- made, as the row is the run's until the run ends.
drop function if exists public.m_kto_trzyma(integer[], oid, tid);
create or replace function public.m_kto_trzyma(p_sesje integer[], p_tabela oid default null,
                                               p_wiersz tid default null, p_aktualizacja integer default null)
  returns text
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  v_kto text;
  v_co text;
  v_obraz jsonb;
  t record;
begin
  if coalesce(pg_catalog.cardinality(p_sesje), 0) = 0 then
    return null;
  end if;
  v_kto := public.m_sesje_opis(p_sesje);
  select n.nspname::text as schemat, c.relname::text as nazwa into t
    from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
   where c.oid = p_tabela and n.nspname = 'public';
  if t.nazwa is not null then
    if p_wiersz is not null then
      begin
        execute pg_catalog.format('select pg_catalog.to_jsonb(w) from %I.%I w where w.ctid = $1', t.schemat, t.nazwa)
          into v_obraz using p_wiersz;
      exception when insufficient_privilege then
        v_obraz := null; -- a row the caller may not read is named by its kind
      end;
    end if;
    v_co := public.opis_wiersza(p_tabela::regclass, v_obraz);
  end if;
  if p_aktualizacja is not null then
    return pg_catalog.format('Zapisu nie wykonano: %s zapisuje teraz aktualizacja nr %s z ewidencji gruntów — %s — '
                             'i do końca tej aktualizacji %s do jej zmiany. Spróbuj ponownie po zakończeniu lub '
                             'porzuceniu aktualizacji.',
                             coalesce(v_co || ': ten wiersz', 'dane, na które czekał zapis,'), p_aktualizacja, v_kto,
                             case when v_co is null then 'należą one' else 'wiersz należy' end);
  end if;
  return coalesce(v_co || ': ', '') || v_kto;
end $$;
select public.db_function_right('m_kto_trzyma', 'dostep');

-- Who holds what session pid waits for now (m_czekanie), as the clerk reads
-- it (this session's own without pid); for a look from psql at a waiting
-- session. Null when pid waits for nothing.
create or replace function M_kto_blokuje(pid integer default null) returns text
  language plpgsql volatile set search_path = public, pg_temp as $$
declare
  c record;
begin
  select w.* into c from public.m_czekanie(coalesce(pid, pg_catalog.pg_backend_pid())) w;
  return public.m_kto_trzyma(c.sesje, c.tabela, c.wiersz, c.aktualizacja);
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

-- The limit this database sets on a session left idle inside a transaction
-- (idle_in_transaction_session_timeout, as the database stores it for every
-- role with alter database; an office changes it so, the README says how):
-- the one limit every rule of idle sessions reads, never what a session set
-- for itself. Null when the database sets none. Read by the administrator's
-- part (serwer.limit_bezczynnosci_bazy), the one reading of it; with the
-- owner's rights, which may run it, for the operators' policies.
create or replace function public.limit_bezczynnosci() returns interval
  language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
begin
  return serwer.limit_bezczynnosci_bazy();
end $$;
select public.db_function_right('limit_bezczynnosci', 'dostep');

-- Set for the database by db_setup_access, so that every database made
-- gets a limit: 10 minutes where it has none. A limit the office set stays
-- as it is, through every remake of the code and every upgrade.
create or replace function db_limity_sesji() returns void
  language plpgsql as $$
begin
  if not exists (select 1 from pg_catalog.pg_db_role_setting s
                   join pg_catalog.pg_database d on d.oid = s.setdatabase
                   cross join pg_catalog.unnest(s.setconfig) c(ustawienie)
                  where d.datname = pg_catalog.current_database() and s.setrole = 0
                    and c.ustawienie like 'idle\_in\_transaction\_session\_timeout=%') then
    execute pg_catalog.format('alter database %I set idle_in_transaction_session_timeout = %L',
                              pg_catalog.current_database(), '10min');
  end if;
end $$;
select db_function_right('db_limity_sesji', 'brak');

-- A limit as a clerk reads it: "10 min", "90 s".
create or replace function public.limit_opis(p_limit interval) returns text
  language sql immutable set search_path = pg_catalog, pg_temp as $$
  select case when extract(epoch from p_limit) >= 60 and extract(epoch from p_limit)::numeric % 60 = 0
              then (extract(epoch from p_limit)::numeric / 60)::bigint || ' min'
              else pg_catalog.round(extract(epoch from p_limit)::numeric, 3)::float8 || ' s' end
$$;
select public.db_function_right('limit_opis', 'dostep');

-- An operator's session keeps the database's limit: whoever has lifted or
-- lengthened it for himself (set idle_in_transaction_session_timeout = 0)
-- writes no register row and locks none, so that nothing of his stalls
-- other clerks past the limit. Checked once a statement by the policies
-- below and by the locks of the program's saves. The owner of the database
-- (connected in person) is not held back.
create or replace function public.sesja_w_limicie() returns boolean
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  v_limit interval;
  v_ustawienie constant text := pg_catalog.current_setting('idle_in_transaction_session_timeout');
  v_sesja interval;
begin
  if pg_catalog.pg_has_role(session_user, 'pg_database_owner', 'usage') then
    return true;
  end if;
  v_limit := public.limit_bezczynnosci();
  if v_limit is null then
    return true; -- the database sets none: nobody lifts it
  end if;
  begin
    v_sesja := v_ustawienie::interval;
  exception when invalid_datetime_format or interval_field_overflow then
    v_sesja := null;
  end;
  -- A value the session took when it connected is not the operator's: the
  -- database's, also when the office has changed the limit since, or the
  -- server's where the database had none then (an upgrade sets it on a
  -- database of a version before the limit, while his program waits on
  -- it). The waiting saves end it past the limit of now. Only what he set
  -- himself (set, his connection's options, alter role) is refused. Asked
  -- only when the value is out of the limit, the common path reads no more.
  if (v_sesja is null or v_sesja <= interval '0' or v_sesja > v_limit)
     and coalesce((select s.source from pg_catalog.pg_settings s
                     where s.name = 'idle_in_transaction_session_timeout'), '')
         not in ('database', 'default', 'configuration file') then
    raise exception 'Ta sesja ma zmieniony limit bezczynności w otwartej transakcji '
                    '(idle_in_transaction_session_timeout = %, a baza danych ustala %): nie zapisuje ani nie '
                    'blokuje wierszy rejestru, by nie wstrzymywać pracy innych. Przywróć ustawienie bazy '
                    '(reset idle_in_transaction_session_timeout).', v_ustawienie, public.limit_opis(v_limit)
      using errcode = 'insufficient_privilege';
  end if;
  return true;
end $$;
select public.db_function_right('sesja_w_limicie', 'dostep');

-- On every table whose rows are kept to an open change's opener (its
-- policies, zmiana_wiersze_polityki) and on the changes: writes and row locks
-- (the update policy is also that of select ... for update / share) pass
-- only in a session within the limit. Restrictive, beside the rules' own
-- policies; run again by the last file of every load and upgrade.
create or replace function public.limity_sesji_polityki() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
begin
  for t in select c.oid::regclass as tabela
             from pg_catalog.pg_class c
            where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' and c.relrowsecurity
              and (c.relname = 'm_zmiana'
                   or c.relname in (select s.nazwa from public.zmiana_tabele_stemplowane() s))
            order by c.relname loop
    execute format('drop policy if exists limit_dodaje on %s', t.tabela);
    execute format('create policy limit_dodaje on %s as restrictive for insert '
                   'with check ((select public.sesja_w_limicie()))', t.tabela);
    execute format('drop policy if exists limit_blokuje on %s', t.tabela);
    execute format('create policy limit_blokuje on %s as restrictive for update '
                   'using ((select public.sesja_w_limicie()))', t.tabela);
    execute format('drop policy if exists limit_usuwa on %s', t.tabela);
    execute format('create policy limit_usuwa on %s as restrictive for delete '
                   'using ((select public.sesja_w_limicie()))', t.tabela);
  end loop;
end $$;
select public.db_function_right('limity_sesji_polityki', 'brak');
select public.limity_sesji_polityki();
