-- Who may stamp a register row with a change. A row a clerk writes carries
-- in kz, kz1 and kz2 only his own open change (or 0 and 1, outside any
-- change): a row stamped with another clerk's change would be undone with
-- that change, and a row stamped with an ended one could never be. An update
-- run's change is written only by the run's steps, which run with the
-- owner's rights; the owner of the database is not held back. Who may write
-- a row an open change already holds is zmiana_wlasnosc's rule
-- (0992_open_change_rows.sql); a write into a change no longer open is
-- refused as 0315_change_holds.sql says.
--
-- This file runs after every file that creates a register table, so that
-- each of them gets the same trigger; the history tables (S_) are written
-- only by their trigger, which takes the change from the row checked here.
-- The same run puts on them the rules of open changes' rows and the lock of
-- the rows they refer to (rejestr_stemple_wyzwalacze).
create or replace function rejestr_stemple() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  -- The stamps the table has (the trigger's arguments): read as columns,
  -- never through the whole row made into jsonb, which a row of a statement
  -- over thousands of rows would pay for each.
  ma_kz boolean := 'kz' = any (tg_argv);
  ma_kz1 boolean := 'kz1' = any (tg_argv);
  ma_kz2 boolean := 'kz2' = any (tg_argv);
  nowe integer[] := array[null, null, null]::integer[];
  stare integer[] := array[null, null, null]::integer[];
  v integer;
  z record;
  trzymane integer[];
  zmiany integer[];
  -- The change checked already in this transaction (rejestr_stemple_po).
  sprawdzona constant text := pg_catalog.current_setting('rolvana.stemple_sprawdzone', true);
begin
  if pg_catalog.pg_has_role('pg_database_owner', 'usage') then
    return new;
  end if;
  if tg_nargs = 0 then
    -- A trigger made before it named them: the row says which it has.
    ma_kz := pg_catalog.to_jsonb(new) ? 'kz';
    ma_kz1 := pg_catalog.to_jsonb(new) ? 'kz1';
    ma_kz2 := pg_catalog.to_jsonb(new) ? 'kz2';
  end if;
  if ma_kz then
    nowe[1] := new.kz;
  end if;
  if ma_kz1 then
    nowe[2] := new.kz1;
  end if;
  if ma_kz2 then
    nowe[3] := new.kz2;
  end if;
  if tg_op = 'UPDATE' then
    if ma_kz then
      stare[1] := old.kz;
    end if;
    if ma_kz1 then
      stare[2] := old.kz1;
    end if;
    if ma_kz2 then
      stare[3] := old.kz2;
    end if;
  end if;
  -- The change that made a row is fixed when the row is made: a row taken
  -- over as made in one's change would be removed with its abandonment, and
  -- one let go of would outlive it.
  if tg_op = 'UPDATE' and nowe[2] is distinct from stare[2] then
    raise exception 'Wiersz (%): zmiany, w której go utworzono, nie zmienia się później. '
                    'Zmień go w zmianie, którą masz otwartą.',
      public.opis_wiersza(tg_relid, pg_catalog.to_jsonb(new))
      using errcode = 'insufficient_privilege';
  end if;
  -- The changes this statement writes into the row.
  for i in 1 .. 3 loop
    v := nowe[i];
    continue when v is null or v <= 1 or stare[i] is not distinct from v;
    -- Checked once a transaction for the session's hold as it is now: its
    -- share lock lasts as long (both go with a subtransaction rolled back).
    continue when sprawdzona = coalesce(pg_catalog.current_setting('rolvana.zmiany_sesji', true), '') || '|' || v;
    -- Shared until the writer commits: the change is not ended or abandoned
    -- under a write still in progress (its abandonment waits and undoes it).
    -- Whose change it is the lock's row security decides, the one place of
    -- that rule (zmiana_wiersz_blokuje, 0997_change_row_locks.sql): another
    -- operator's change, or an update run's, is refused there in Polish.
    select m.kod, m.stan into z from public.M_ZMIANA m where m.kod = v for share of m;
    if z.kod is null then
      raise exception 'Zmiana % nie istnieje: nie można nią oznaczyć wiersza (%).', v,
        public.opis_wiersza(tg_relid, pg_catalog.to_jsonb(new))
        using errcode = 'insufficient_privilege';
    elsif z.stan not in (0, 1) then
      perform public.zmiana_nie_otwarta(v, z.stan);
    end if;
    -- A program's session writes in the change it holds, not in another
    -- change of its clerk that another of his programs holds.
    if trzymane is null then
      trzymane := coalesce(public.zmiany_sesji(), '{}');
    end if;
    if trzymane <> '{}' and not v = any (trzymane) then
      raise exception 'Program tej sesji ma otwartą zmianę %: zapisuje się w niej, nie w zmianie %.',
        pg_catalog.array_to_string(trzymane, ', '), v
        using errcode = 'insufficient_privilege';
    end if;
    perform pg_catalog.set_config('rolvana.stemple_sprawdzone',
                                  coalesce(pg_catalog.current_setting('rolvana.zmiany_sesji', true), '') || '|' || v, true);
  end loop;
  -- A row belongs to one change at a time: its stamps never name two open
  -- changes (abandoning one would undo the other's work with it). A row an
  -- open change holds already is zmiana_wlasnosc's to refuse. Asked only of
  -- a row whose stamps name two changes at all.
  if (nowe[1] > 1 and nowe[2] > 1 and nowe[1] <> nowe[2]) or (nowe[1] > 1 and nowe[3] > 1 and nowe[1] <> nowe[3])
     or (nowe[2] > 1 and nowe[3] > 1 and nowe[2] <> nowe[3]) then
    select pg_catalog.array_agg(distinct x.v order by x.v) into zmiany
      from pg_catalog.unnest(nowe) x(v)
     where x.v > 1;
    if (select pg_catalog.count(*) from public.M_ZMIANA m where m.kod = any (zmiany) and m.stan in (0, 1)) > 1
       and not exists (select 1 from public.M_ZMIANA m
                        where m.stan in (0, 1) and m.kod = any (stare)) then
      raise exception 'Wiersz (%) oznaczono naraz otwartymi zmianami %: wiersz należy do jednej zmiany naraz. '
                      'Zapisz go w jednej z nich.', public.opis_wiersza(tg_relid, pg_catalog.to_jsonb(new)),
        pg_catalog.array_to_string(zmiany, ' i ')
        using errcode = 'insufficient_privilege';
    end if;
  end if;
  return new;
end $$;

-- The changes the statement's rows newly carry, each checked once a
-- statement after it, whatever the row trigger let pass: its note of the
-- change checked (rolvana.stemple_sprawdzone) is the session's own and only
-- spares it the same look row by row, so a value set by hand skips nothing
-- here; and a change ended since in the same transaction takes no row.
-- Whose a change is the lock's row security decides, as for the first row.
-- Arguments: the table's key columns (comma-separated), then its stamps.
create or replace function rejestr_stemple_po() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  v integer;
  z record;
  trzymane integer[];
  zmiany integer[];
  klucz text[];
  stemple text[];
begin
  if pg_catalog.pg_has_role('pg_database_owner', 'usage') then
    return null;
  end if;
  if tg_nargs < 2 then
    -- A trigger made before it named them (the last file of the load
    -- makes it again): the table says which stamps it has.
    klucz := '{kod}';
    stemple := array(select x from pg_catalog.unnest(array['kz', 'kz1', 'kz2']) x
                      where exists (select 1 from pg_catalog.pg_attribute a
                                     where a.attrelid = tg_relid and a.attname = x and not a.attisdropped));
  else
    klucz := pg_catalog.string_to_array(tg_argv[0], ',');
    stemple := tg_argv[1:tg_nargs - 1];
  end if;
  -- An update: only a stamp the row did not carry before (a row whose key
  -- changed counts as new).
  execute pg_catalog.format(
    'select pg_catalog.array_agg(distinct x.v order by x.v) from nowe n %s cross join lateral (values %s) x(v, w) '
    'where x.v > 1 and x.v is distinct from x.w',
    case when tg_op = 'UPDATE' then
      'left join stare o on ' || (select pg_catalog.string_agg(pg_catalog.format('o.%1$I = n.%1$I', k), ' and ')
                                    from pg_catalog.unnest(klucz) k) end,
    (select pg_catalog.string_agg(case when tg_op = 'UPDATE' then pg_catalog.format('(n.%1$I, o.%1$I)', s)
                                       else pg_catalog.format('(n.%I, null::integer)', s) end, ', ')
       from pg_catalog.unnest(stemple) s))
    into zmiany;
  foreach v in array coalesce(zmiany, '{}') loop
    select m.kod, m.stan into z from public.M_ZMIANA m where m.kod = v for share of m;
    if z.kod is null then
      raise exception 'Zmiana % nie istnieje: nie można nią oznaczyć wierszy (%).', v,
        public.opis_rodzaju(tg_table_name)
        using errcode = 'insufficient_privilege';
    end if;
    if trzymane is null then
      trzymane := coalesce(public.zmiany_sesji(), '{}');
    end if;
    if trzymane <> '{}' and not v = any (trzymane) then
      raise exception 'Program tej sesji ma otwartą zmianę %: zapisuje się w niej, nie w zmianie %.',
        pg_catalog.array_to_string(trzymane, ', '), v
        using errcode = 'insufficient_privilege';
    end if;
    if z.stan not in (0, 1) then
      perform public.zmiana_nie_otwarta(v, z.stan);
    end if;
  end loop;
  return null;
end $$;

-- A row written refers to rows that are there: the references of its table
-- (public.odwolania, with a foreign key or without), one argument, a json
-- array of {k: column, r: kind column, rr: kinds, fk: by a foreign key,
-- c: [[table, column], ...] the rows it may refer to}. The row referred to is
-- locked as a foreign key's check would lock it, so that an abandonment
-- deleting it is waited for, and a row gone meanwhile is told in Polish,
-- named, with nothing written. An update checks only the references it
-- changes. With the owner's rights, as the foreign key's own check: the
-- clerk need not be one who may write the row referred to (a dictionary row).
create or replace function rejestr_rodzic() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  nowy constant jsonb := pg_catalog.to_jsonb(new);
  stary constant jsonb := case when tg_op = 'UPDATE' then pg_catalog.to_jsonb(old) end;
  o jsonb;
  c jsonb;
  w text;
  jest boolean;
  widziany boolean;
begin
  -- At commit: a row deleted since refers to nothing.
  if tg_when = 'AFTER' then
    execute pg_catalog.format('select exists (select 1 from %I.%I x where x.kod = $1)', tg_table_schema, tg_table_name)
      into jest using (nowy ->> 'kod')::integer;
    if not jest then
      return null;
    end if;
  end if;
  for o in select x from pg_catalog.jsonb_array_elements(tg_argv[0]::jsonb) x loop
    w := nowy ->> (o ->> 'k');
    -- No reference (0 stands for none where no foreign key holds it), one
    -- of another kind, or one the update leaves as it was.
    continue when w is null or (w = '0' and not (o -> 'fk')::boolean);
    continue when o ->> 'r' is not null
                  and coalesce((nowy ->> (o ->> 'r'))::integer <> all (array(select pg_catalog.jsonb_array_elements_text(o -> 'rr'))::integer[]), true);
    continue when stary is not null and stary ->> (o ->> 'k') is not distinct from w
                  and (o ->> 'r' is null or stary ->> (o ->> 'r') is not distinct from nowy ->> (o ->> 'r'));
    jest := false;
    widziany := false;
    for c in select x from pg_catalog.jsonb_array_elements(o -> 'c') x loop
      -- A column that may hold a key of no row (odwolania.bez_celu), or
      -- whose row may come later in the transaction (a key checked at
      -- commit): the row is followed when it is there, seen before the lock
      -- waits for an abandonment deleting it.
      if coalesce((o ->> 'b')::boolean, false) and not widziany then
        execute pg_catalog.format('select exists (select 1 from public.%I p where p.%I = $1)', c ->> 0, c ->> 1)
          into widziany using w::integer;
      end if;
      execute pg_catalog.format('select count(*) > 0 from (select 1 from public.%I p where p.%I = $1 for key share of p) x',
                                c ->> 0, c ->> 1)
        into jest using w::integer;
      exit when jest;
    end loop;
    continue when not jest and coalesce((o ->> 'b')::boolean, false) and not widziany;
    if not jest then
      raise exception 'Nie można zapisać wiersza (%): wiersza, do którego się odnosi (%), już nie ma — '
                      'usunięto go albo porzucono zmianę, w której go utworzono. Nic nie zapisano.',
        public.opis_wiersza(tg_relid, nowy),
        (select pg_catalog.string_agg(public.opis_rodzaju(x ->> 0), ' lub ') from pg_catalog.jsonb_array_elements(o -> 'c') x)
        using errcode = 'foreign_key_violation';
    end if;
  end loop;
  return new;
end $$;
select db_function_right('rejestr_rodzic', 'brak');

-- On every table whose rows carry register changes (any of kz, kz1, kz2): by
-- its columns, so that a table added later gets them. The last file of every
-- load and upgrade runs this again, and a table that cannot be followed
-- (no primary key kod) fails the load, named.
create or replace function rejestr_stemple_wyzwalacze() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  -- Not the owner of the database: the server's own role for him, which a
  -- superuser holds too.
  wlasciciel constant text := 'not pg_catalog.pg_has_role(''pg_database_owner'', ''usage'')';
  stemple text;
  klucz text;
  t record;
begin
  for t in select s.tabela::regclass as tabela, s.* from public.zmiana_tabele_stemplowane() s order by s.nazwa loop
    if t.klucz is null then
      raise exception 'Tabela % ma stemple zmian (kz, kz1, kz2), ale nie ma klucza głównego kod: porzucenie '
                      'zmiany nie umiałoby przywrócić jej wierszy.', t.nazwa;
    end if;
    -- The stamps the table has, for the trigger to read.
    stemple := concat_ws(', ', case when t.kz then '''kz''' end, case when t.kz1 then '''kz1''' end,
                         case when t.kz2 then '''kz2''' end);
    klucz := case t.klucz when 'kopia' then 'kop,kod' else t.klucz end;
    -- Skipped in the server's own code for the owner of the database (and a
    -- function with his rights: the update run's bulk statements pay
    -- nothing), rows outside any change, and updates that keep the stamps.
    execute format('create or replace trigger %I before insert on %s for each row when (%s and (%s)) '
                   'execute function public.rejestr_stemple(%s)', t.nazwa || '_stemple_ins', t.tabela, wlasciciel,
                   concat_ws(' or ', case when t.kz then 'new.kz > 1' end, case when t.kz1 then 'new.kz1 > 1' end,
                             case when t.kz2 then 'new.kz2 > 1' end), stemple);
    execute format('create or replace trigger %I before update on %s for each row when (%s and (%s)) '
                   'execute function public.rejestr_stemple(%s)', t.nazwa || '_stemple_upd', t.tabela, wlasciciel,
                   concat_ws(' or ', case when t.kz then 'new.kz > 1 and new.kz is distinct from old.kz' end,
                             case when t.kz1 then 'new.kz1 is distinct from old.kz1' end,
                             case when t.kz2 then 'new.kz2 > 1 and new.kz2 is distinct from old.kz2' end), stemple);
    execute format('create or replace trigger %I after insert on %s referencing new table as nowe '
                   'for each statement execute function public.rejestr_stemple_po(%L, %s)',
                   t.nazwa || '_stemple_po_ins', t.tabela, klucz, stemple);
    execute format('create or replace trigger %I after update on %s referencing old table as stare '
                   'new table as nowe for each statement execute function public.rejestr_stemple_po(%L, %s)',
                   t.nazwa || '_stemple_po_upd', t.tabela, klucz, stemple);
    -- The rows of open changes: kept off by zmiana_wlasnosc, on every table
    -- with any stamp but a snapshot's copies (which copy the stamps of rows).
    if t.klucz = 'kod' then
      execute format('create or replace trigger %I after update on %s referencing old table as stare '
                     'new table as nowe for each statement execute function public.zmiana_wlasnosc(%L)',
                     t.nazwa || '_wlasnosc_upd', t.tabela, case when t.kz and t.kz1 and t.kz2 then 'pelna' else 'czesc' end);
      execute format('create or replace trigger %I after delete on %s referencing old table as stare '
                     'for each statement execute function public.zmiana_wlasnosc(%L)', t.nazwa || '_wlasnosc_del',
                     t.tabela, case when t.kz and t.kz1 and t.kz2 then 'pelna' else 'czesc' end);
    end if;
    -- What an open change finds in the rows it takes, on every such table:
    -- abandoning the change puts it back. The arguments: the key and
    -- whether the table has all three stamps.
    execute format('create or replace trigger %I after update on %s referencing old table as stare '
                   'new table as nowe for each statement execute function public.zmiana_obrazy(%L, %L)',
                   t.nazwa || '_obraz_upd', t.tabela, t.klucz, t.kz and t.kz1 and t.kz2);
    execute format('create or replace trigger %I after insert on %s referencing new table as nowe '
                   'for each statement execute function public.zmiana_obrazy(%L, %L)', t.nazwa || '_obraz_ins',
                   t.tabela, t.klucz, t.kz and t.kz1 and t.kz2);
    execute format('create or replace trigger %I after delete on %s referencing old table as stare '
                   'for each statement execute function public.zmiana_obrazy(%L, %L)', t.nazwa || '_obraz_del',
                   t.tabela, t.klucz, t.kz and t.kz1 and t.kz2);
    -- The rows a change created are found by kz1, its versions by kz: by
    -- index, whatever the statistics say of rows written a moment ago. Only
    -- rows made in a change are in the kz1 index: the rest, most of a
    -- register, would cost every write of theirs an entry (an earlier load
    -- made it whole).
    if exists (select 1 from pg_catalog.pg_index i
                where i.indexrelid = pg_catalog.to_regclass(pg_catalog.format('public.%I', t.nazwa || '_kz1'))
                  and i.indpred is null) then
      execute format('drop index public.%I', t.nazwa || '_kz1');
    end if;
    if t.kz1 and t.klucz = 'kod' and not exists (
        select 1 from pg_catalog.pg_index i
         where i.indrelid = t.tabela and i.indkey[0] = (select a.attnum from pg_catalog.pg_attribute a
                                                          where a.attrelid = t.tabela and a.attname = 'kz1')) then
      execute format('create index %I on %s (kz1) where kz1 is not null', t.nazwa || '_kz1', t.tabela);
    end if;
    if t.historia is not null and not exists (
        select 1 from pg_catalog.pg_index i
         where i.indrelid = t.historia and i.indkey[0] = (select a.attnum from pg_catalog.pg_attribute a
                                                            where a.attrelid = t.historia and a.attname = 'kz')) then
      execute format('create index %I on %s (kz)', (select h.relname from pg_catalog.pg_class h where h.oid = t.historia)
                     || '_kz', t.historia::regclass);
    end if;
  end loop;
  -- Tables without stamps a change's saves write: what a session holding a
  -- change writes in them is kept for its abandonment as well.
  for t in select s.tabela::regclass as tabela, s.nazwa from public.zmiana_tabele_sesji() s order by s.nazwa loop
    execute format('create or replace trigger %I after update on %s referencing old table as stare '
                   'new table as nowe for each statement execute function public.zmiana_obrazy(%L, %L)',
                   t.nazwa || '_obraz_upd', t.tabela, 'sesja', false);
    execute format('create or replace trigger %I after insert on %s referencing new table as nowe '
                   'for each statement execute function public.zmiana_obrazy(%L, %L)', t.nazwa || '_obraz_ins',
                   t.tabela, 'sesja', false);
    execute format('create or replace trigger %I after delete on %s referencing old table as stare '
                   'for each statement execute function public.zmiana_obrazy(%L, %L)', t.nazwa || '_obraz_del',
                   t.tabela, 'sesja', false);
  end loop;
  -- A row written that refers to a row a change may make (by a foreign key
  -- or by a column alone, public.odwolania) locks that row first
  -- (rejestr_rodzic): an abandonment deleting it is waited for and then told
  -- in Polish, not by the foreign key's check; a reference without a key is
  -- never left pointing at a row the abandonment deleted.
  for t in with r as (
             select c.conrelid::regclass as tabela, r.relname::text as nazwa, a.attname::text as kolumna,
                    p.relname::text as cel, b.attname::text as cel_kolumna, null::text as rodzaj,
                    null::integer[] as rodzaje, true as fk, c.condeferrable as bez_celu
               from pg_catalog.pg_constraint c
               join pg_catalog.pg_class r on r.oid = c.conrelid
               join pg_catalog.pg_class p on p.oid = c.confrelid
               join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
               join pg_catalog.pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
              where c.contype = 'f' and cardinality(c.conkey) = 1 and a.attgenerated = ''
                and c.conrelid <> c.confrelid and p.relnamespace = 'public'::regnamespace
                and (c.conrelid in (select x.tabela from public.zmiana_tabele_stemplowane() x)
                     or c.conrelid in (select x.tabela from public.zmiana_tabele_sesji() x))
             union all
             select ('public.' || w.tabela)::regclass, w.tabela, w.kolumna, w.cel, w.cel_kolumna, w.rodzaj_kolumna,
                    w.rodzaje, false, w.bez_celu
               from public.odwolania w
              where not w.klucz_obcy
                and (w.cel in (select x.nazwa from public.zmiana_tabele_stemplowane() x where x.klucz = 'kod')
                     or w.cel in (select x.nazwa from public.zmiana_tabele_sesji() x))),
           g as (
             select r.tabela, r.nazwa, r.kolumna, r.rodzaj, r.rodzaje, r.fk,
                    jsonb_build_object('k', r.kolumna, 'r', r.rodzaj, 'rr', to_jsonb(r.rodzaje), 'fk', r.fk,
                                       'b', bool_and(r.bez_celu),
                                       'c', jsonb_agg(jsonb_build_array(r.cel, r.cel_kolumna) order by r.cel)) as opis
               from r group by r.tabela, r.nazwa, r.kolumna, r.rodzaj, r.rodzaje, r.fk)
           select g.tabela, g.nazwa, jsonb_agg(g.opis order by g.kolumna, g.rodzaj)::text as opis,
                  string_agg(distinct format('%I', g.kolumna), ', ') as kolumny,
                  string_agg(distinct format('new.%1$I is distinct from old.%1$I', g.kolumna), ' or ') as zmienione,
                  string_agg(distinct format('%I', g.rodzaj), ', ') filter (where g.rodzaj is not null) as rodzaje,
                  string_agg(distinct format('new.%1$I is distinct from old.%1$I', g.rodzaj), ' or ')
                    filter (where g.rodzaj is not null) as zmienione_rodzaje
             from g group by g.tabela, g.nazwa loop
    execute format('create or replace trigger %I before insert on %s for each row when (%s) '
                   'execute function public.rejestr_rodzic(%L)', t.nazwa || '_rodzic_ins', t.tabela, wlasciciel,
                   t.opis);
    execute format('create or replace trigger %I before update of %s on %s for each row when (%s and (%s)) '
                   'execute function public.rejestr_rodzic(%L)', t.nazwa || '_rodzic_upd',
                   concat_ws(', ', t.kolumny, t.rodzaje), t.tabela, wlasciciel,
                   concat_ws(' or ', t.zmienione, t.zmienione_rodzaje), t.opis);
  end loop;
  -- A foreign key on a generated column (a document's link to a holder row
  -- or a valuation, by its object's kind): the column has its value only
  -- after the row is written, so the row referred to is locked and looked
  -- for then, by a row trigger named to fire before the key's own check.
  for t in select c.conrelid::regclass as tabela, r.relname::text as nazwa, a.attname::text as kolumna,
                  jsonb_build_array(jsonb_build_object('k', a.attname, 'r', null, 'rr', null, 'fk', true, 'b', false,
                                                       'c', jsonb_build_array(jsonb_build_array(p.relname, b.attname))))::text as opis
             from pg_catalog.pg_constraint c
             join pg_catalog.pg_class r on r.oid = c.conrelid
             join pg_catalog.pg_class p on p.oid = c.confrelid
             join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
             join pg_catalog.pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
            where c.contype = 'f' and cardinality(c.conkey) = 1 and not c.condeferrable and a.attgenerated <> ''
              and c.conrelid <> c.confrelid and p.relnamespace = 'public'::regnamespace
              and (c.conrelid in (select x.tabela from public.zmiana_tabele_stemplowane() x)
                   or c.conrelid in (select x.tabela from public.zmiana_tabele_sesji() x))
            order by 2, 3 loop
    execute format('create or replace trigger %I after insert on %s for each row when (%s and new.%I is not null) '
                   'execute function public.rejestr_rodzic(%L)', 'A_' || t.nazwa || '_' || t.kolumna || '_rodzic_ins',
                   t.tabela, wlasciciel, t.kolumna, t.opis);
    execute format('create or replace trigger %I after update on %s for each row '
                   'when (%s and new.%I is distinct from old.%I) execute function public.rejestr_rodzic(%L)',
                   'A_' || t.nazwa || '_' || t.kolumna || '_rodzic_upd', t.tabela, wlasciciel, t.kolumna, t.kolumna,
                   t.opis);
  end loop;
  -- A foreign key checked at commit (a document's links, which may be
  -- written before their document): the row referred to, when it is there,
  -- is locked by the write above; at commit, before the key's own check
  -- (triggers fire by name: capitals first), one gone meanwhile is told in
  -- Polish, named.
  for t in select c.conrelid::regclass as tabela, r.relname::text as nazwa, a.attname::text as kolumna,
                  jsonb_build_array(jsonb_build_object('k', a.attname, 'r', null, 'rr', null, 'fk', true, 'b', false,
                                                       'c', jsonb_build_array(jsonb_build_array(p.relname, b.attname))))::text as opis
             from pg_catalog.pg_constraint c
             join pg_catalog.pg_class r on r.oid = c.conrelid
             join pg_catalog.pg_class p on p.oid = c.confrelid
             join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
             join pg_catalog.pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
            where c.contype = 'f' and cardinality(c.conkey) = 1 and c.condeferrable and a.attgenerated = ''
              and c.conrelid <> c.confrelid and r.relnamespace = 'public'::regnamespace
              and c.confrelid in (select x.tabela from public.zmiana_tabele_stemplowane() x where x.klucz = 'kod')
            order by 2, 3 loop
    execute format('drop trigger if exists %I on %s', 'A_' || t.nazwa || '_' || t.kolumna || '_przy_zatwierdzeniu', t.tabela);
    execute format('create constraint trigger %I after insert or update of %I on %s deferrable initially deferred '
                   'for each row when (%s) execute function public.rejestr_rodzic(%L)',
                   'A_' || t.nazwa || '_' || t.kolumna || '_przy_zatwierdzeniu', t.kolumna, t.tabela, wlasciciel, t.opis);
  end loop;
  -- What abandoning a change reads of them.
  perform public.zmiana_tabele_przelicz();
end $$;

select db_function_right('rejestr_stemple_wyzwalacze', 'brak');

select rejestr_stemple_wyzwalacze();
