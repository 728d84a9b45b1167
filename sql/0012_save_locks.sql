-- What owner-rights code shares with no caller: the rows saves wait on, and
-- the check of the names of its working tables.

-- Saves that must not run side by side (two clerks adding the same name,
-- the same address or the same instalment set; an update run opening while
-- the land register is appended to) wait for each other on a row here,
-- (rodzaj, klucz), created by the first save of its key. Nobody but the
-- owner writes or locks these rows except through zapis_zablokuj and the
-- small functions that call it for one kind of save: no key that any
-- session could compute and hold stalls a save.
create table if not exists public.zapis_blokada (
  rodzaj varchar(20) not null,
  klucz  text not null,
  primary key (rodzaj, klucz)
);
select public.db_table_right('zapis_blokada', 'brak');

-- The last key (rodzaj, chr(1), klucz) each transaction locked there, for
-- the order below: kept where no operator writes (a session setting would
-- let him take a key out of order and hold up another's save in a circle).
-- Unlogged: it means nothing after a crash, and a row of a transaction
-- rolled back (or of a subtransaction) goes with it as the lock does.
create unlogged table if not exists public.zapis_ostatni (
  xid   xid8 primary key,
  klucz text not null
);
select public.db_table_right('zapis_ostatni', 'brak');

-- Locks the row of (rodzaj, klucz) until the end of the transaction,
-- creating it when missing; a row another transaction is creating is
-- waited for by the insert. For owner-rights code only.
--
-- One order for every save: a transaction waits for a row only when its
-- key ("C" order of rodzaj, then klucz) comes after every key it locked
-- before, so that two saves never wait for each other in a circle (two
-- address saves naming their streets in opposite orders). A key out of that
-- order is taken when free; while another save holds it, it is tried again
-- for a short while, never waited for, and then the save is refused as a
-- serialization failure in Polish: the program tries the save once more.
-- (Only two saves creating the row of one new key at the same moment may
-- still meet in a deadlock, which the server breaks and the program retries.)
create or replace function public.zapis_zablokuj(rodzaj text, klucz text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_rodzaj constant text := rodzaj;
  v_klucz constant text := klucz;
  v_ten constant text := v_rodzaj || pg_catalog.chr(1) || v_klucz;
  v_xid constant xid8 := pg_catalog.pg_current_xact_id();
  v_ostatni constant text := (select o.klucz from public.zapis_ostatni o where o.xid = v_xid);
  v_czekanie constant text := pg_catalog.current_setting('lock_timeout');
begin
  if coalesce(v_ostatni, '') = '' or v_ten collate "C" > v_ostatni collate "C" then
    -- A row removed while it was waited for (the names of an abandoned
    -- change) is made again.
    loop
      insert into public.zapis_blokada (rodzaj, klucz) values (v_rodzaj, v_klucz)
      on conflict do nothing;
      perform 1 from public.zapis_blokada b
       where b.rodzaj = v_rodzaj and b.klucz = v_klucz
         for update of b;
      exit when found;
    end loop;
    -- Undone with the (sub)transaction, as the lock is. Rows of
    -- transactions over are cleared by the next one that notes its own;
    -- a row another save is clearing at the same time is left to it (its
    -- delete would hold this save up until that save ends).
    if v_ostatni is null then
      delete from public.zapis_ostatni o
       where o.xid in (select x.xid from public.zapis_ostatni x
                        where x.xid < pg_catalog.pg_snapshot_xmin(pg_catalog.pg_current_snapshot())
                          for update skip locked);
    end if;
    insert into public.zapis_ostatni (xid, klucz) values (v_xid, v_ten)
    on conflict (xid) do update set klucz = excluded.klucz;
    return;
  end if;
  -- Out of order: the row's lock is never waited for (not even for a
  -- moment: the server would count that moment into a deadlock), nor a row
  -- another save is still creating longer than a moment.
  for proba in 1 .. 100 loop
    begin
      if not exists (select 1 from public.zapis_blokada b where b.rodzaj = v_rodzaj and b.klucz = v_klucz) then
        perform pg_catalog.set_config('lock_timeout', '10ms', true);
        insert into public.zapis_blokada (rodzaj, klucz) values (v_rodzaj, v_klucz)
        on conflict do nothing;
        perform pg_catalog.set_config('lock_timeout', v_czekanie, true);
      end if;
      perform 1 from public.zapis_blokada b
       where b.rodzaj = v_rodzaj and b.klucz = v_klucz
         for update of b nowait;
      if found then
        return;
      end if;
    exception when lock_not_available then
      -- The block's setting went with it.
      perform pg_catalog.pg_sleep(0.02);
    end;
  end loop;
  raise exception 'Te same dane (%) zapisuje właśnie inny operator; zapis przerwano, by nie czekać na siebie '
                  'nawzajem. Spróbuj ponownie za chwilę.',
    case v_rodzaj when 'M_kod_adresu' then 'adresy ulicy' when 'imp_kod_adresu' then 'miejscowość'
                  when 'slownik_nazwy' then 'nazwy w słowniku' when 'M_RATY' then 'raty'
                  else 'zapis ' || v_rodzaj end
    using errcode = 'serialization_failure';
end $$;
select public.db_function_right('zapis_zablokuj', 'brak');

-- Refuses, in Polish, when the caller's session has a temporary object
-- (table, view, sequence, type) under one of the names an owner-rights
-- function is about to give its own working tables: the function makes
-- them afresh (create temp table, never "if not exists") and must not run
-- into, read or write what the caller made.
create or replace function public.tymczasowe_wolne(nazwy text[]) returns void
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  v_zajete text;
begin
  select pg_catalog.string_agg(x.n, ', ' order by x.n) into v_zajete
    from pg_catalog.unnest(nazwy) x(n)
   where exists (select 1 from pg_catalog.pg_class c
                  where c.relnamespace = pg_catalog.pg_my_temp_schema()
                    and c.relname = x.n)
      or exists (select 1 from pg_catalog.pg_type t
                  where t.typnamespace = pg_catalog.pg_my_temp_schema()
                    and t.typname = x.n);
  if v_zajete is not null then
    raise exception 'Obiekty tymczasowe sesji (%) zajmują nazwy tabel roboczych tej operacji; '
                    'usuń je lub połącz się ponownie i spróbuj jeszcze raz.', v_zajete
      using errcode = 'duplicate_table';
  end if;
end $$;
select public.db_function_right('tymczasowe_wolne', 'brak');

-- A session's hold on something (a change kept open by a program, the
-- document generator's selection, the land-register load) is a session
-- advisory lock under a key drawn at random when it was taken, recorded with
-- the process beside what it holds: nobody can take such a key beforehand or
-- make a hold look alive by taking locks of his own. Draws a key nobody
-- holds and takes it for this session. For owner-rights code only.
create or replace function public.blokada_sesji_wez(out klucz1 integer, out klucz2 integer)
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  loop
    klucz1 := 1 + pg_catalog.floor(pg_catalog.random() * 2147483646)::integer;
    klucz2 := 1 + pg_catalog.floor(pg_catalog.random() * 2147483646)::integer;
    exit when pg_catalog.pg_try_advisory_lock(klucz1, klucz2);
  end loop;
end $$;
select public.db_function_right('blokada_sesji_wez', 'brak');

-- Whether process pid still holds the session lock (klucz1, klucz2) in this
-- database: the hold it was recorded for is alive.
create or replace function public.blokada_sesji_trzymana(pid integer, klucz1 integer, klucz2 integer)
  returns boolean
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select exists (select 1 from pg_catalog.pg_locks l
                  where l.locktype = 'advisory' and l.granted and l.objsubid = 2
                    and l.pid = $1 and l.classid = $2::oid and l.objid = $3::oid
                    and l.database = (select d.oid from pg_catalog.pg_database d
                                       where d.datname = pg_catalog.current_database()))
$$;
select public.db_function_right('blokada_sesji_trzymana', 'dostep');
