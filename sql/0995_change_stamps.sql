-- Who may stamp a register row with a change. A row a clerk writes carries
-- in kz, kz1 and kz2 only his own open change (or 0 and 1, outside any
-- change): a row stamped with another clerk's change would be undone with
-- that change, and a row stamped with an ended one could never be. An update
-- run's change is written only by the run's steps, which run with the
-- owner's rights; the owner of the database is not held back. A clerk
-- outside a change cannot rewrite a row that another clerk's open change
-- wrote last (or made) either: the change's abandonment would put it back
-- over his work.
--
-- This file runs after every file that creates a register table, so that
-- each of them gets the same trigger; the history tables (S_) are written
-- only by their trigger, which takes the change from the row checked here.

create or replace function rejestr_stemple() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  stemple constant text[] := array['kz', 'kz1', 'kz2', 'data1', 'kto1', 'datax', 'ktox'];
  nowy jsonb;
  stary jsonb;
  kolumna text;
  v integer;
  z record;
begin
  if pg_catalog.pg_has_role('pg_database_owner', 'usage') then
    return new;
  end if;
  nowy := to_jsonb(new);
  if tg_op = 'UPDATE' then
    stary := to_jsonb(old);
  end if;
  -- The changes this statement writes into the row.
  foreach kolumna in array array['kz', 'kz1', 'kz2'] loop
    v := (nowy ->> kolumna)::integer;
    continue when v is null or v <= 1 or (stary ->> kolumna)::integer is not distinct from v;
    -- Shared until the writer commits: the change is not ended or abandoned
    -- under a write still in progress (its abandonment waits and undoes it).
    select m.kod, m.kto, m.stan, exists (select 1 from IMPORT i where i.kod = m.kod) as aktualizacja
      into z from M_ZMIANA m where m.kod = v for share of m;
    if z.kod is null then
      raise exception 'Zmiana % nie istnieje: nie można nią oznaczyć wiersza (%).', v, lower(tg_table_name)
        using errcode = 'insufficient_privilege';
    elsif z.aktualizacja then
      raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: oznaczają nią wiersze tylko '
                      'kroki tej aktualizacji.', v
        using errcode = 'insufficient_privilege';
    elsif lower(coalesce(z.kto, '')) <> lower(session_user) then
      raise exception 'Zmiana % należy do operatora %: zapisywać w niej może tylko on.',
        v, coalesce(z.kto, '(nieznany)')
        using errcode = 'insufficient_privilege';
    elsif z.stan not in (0, 1) then
      raise exception 'Zmiana % jest już %: nie można w niej zapisywać.',
        v, case z.stan when 2 then 'zakończona' else 'porzucona' end
        using errcode = 'insufficient_privilege';
    end if;
  end loop;
  -- Contents rewritten outside the writer's own change, in a row that
  -- another clerk's open change made or wrote last.
  if tg_op = 'UPDATE' and (nowy ->> 'kz2') is not distinct from (stary ->> 'kz2')
     and (coalesce((stary ->> 'kz2')::integer, 0) > 1 or coalesce((stary ->> 'kz1')::integer, 0) > 1) then
    select m.kod, m.kto into z
      from M_ZMIANA m
     where m.kod in ((stary ->> 'kz2')::integer, (stary ->> 'kz1')::integer)
       and m.stan in (0, 1) and lower(coalesce(m.kto, '')) <> lower(session_user)
       and not exists (select 1 from IMPORT i where i.kod = m.kod)
     order by m.kod desc
     limit 1;
    if z.kod is not null and (nowy - stemple) is distinct from (stary - stemple) then
      raise exception 'Wiersz (%) należy do otwartej zmiany % operatora %: zmienić go można w zmianie '
                      'albo po zakończeniu lub porzuceniu tamtej.', lower(tg_table_name), z.kod,
        coalesce(z.kto, '(nieznany)')
        using errcode = 'insufficient_privilege';
    end if;
  end if;
  return new;
end $$;

-- On every register table an operator writes: by its columns, so that a
-- table added later gets it by running this again.
create or replace function rejestr_stemple_wyzwalacze() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  -- Not the owner of the database: the server's own role for him, which a
  -- superuser holds too.
  wlasciciel constant text := 'not pg_catalog.pg_has_role(''pg_database_owner'', ''usage'')';
  t record;
begin
  for t in
    select c.oid::regclass as tabela, c.relname::text as nazwa,
           bool_or(a.attname = 'kz') as kz, bool_or(a.attname = 'kz1') as kz1, bool_or(a.attname = 'kz2') as kz2
      from pg_catalog.pg_class c
      join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
     where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
       and a.attname in ('kz', 'kz1', 'kz2')
       and c.relname not like 's\_%' and c.relname <> 'zmiana_stemple'
     group by c.oid, c.relname
  loop
    -- Skipped in the server's own code for the owner of the database (and a
    -- function with his rights: the update run's bulk statements pay
    -- nothing), rows outside any change, and updates of rows of no change.
    execute format('create or replace trigger %I before insert on %s for each row when (%s and (%s)) '
                   'execute function rejestr_stemple()', t.nazwa || '_stemple_ins', t.tabela, wlasciciel,
                   concat_ws(' or ', case when t.kz then 'new.kz > 1' end, case when t.kz1 then 'new.kz1 > 1' end,
                             case when t.kz2 then 'new.kz2 > 1' end));
    execute format('create or replace trigger %I before update on %s for each row when (%s and (%s)) '
                   'execute function rejestr_stemple()', t.nazwa || '_stemple_upd', t.tabela, wlasciciel,
                   concat_ws(' or ', case when t.kz then 'new.kz > 1 and new.kz is distinct from old.kz' end,
                             case when t.kz1 then 'new.kz1 > 1 or old.kz1 > 1' end,
                             case when t.kz2 then 'new.kz2 > 1 or old.kz2 > 1' end));
  end loop;
end $$;
select rejestr_stemple_wyzwalacze();
select db_function_right('rejestr_stemple_wyzwalacze', 'brak');
