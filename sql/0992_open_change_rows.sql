-- The rows of open changes. A row an open change holds is written
-- meanwhile only by the change's opener, in that change (zmiana_wlasnosc;
-- others are refused by zmiana_odmowa), and what the change finds in the
-- rows it takes is kept whole for its abandonment (zmiana_obrazy). The
-- triggers go on every register table with those of the stamps
-- (rejestr_stemple_wyzwalacze, 0995_change_stamps.sql).

-- Refuses a statement that wrote rows of open changes (odmowy: the change,
-- its operator and the row, each), naming at most ten rows a change. A
-- change of an update run is named as the land-register update it is.
create or replace function zmiana_odmowa(tabela text, odmowy jsonb) returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  opis text;
  aktualizacja boolean;
begin
  select pg_catalog.string_agg(w.opis, '; ' order by w.zmiana), pg_catalog.bool_or(w.aktualizacja)
    into opis, aktualizacja
    from (select x.zmiana, x.aktualizacja,
                 pg_catalog.string_agg(x.wiersz, ', ' order by x.kod) || ' — '
                 || public.opis_zmiany_otwartej(x.zmiana, x.kto) as opis
            from (select (e ->> 'zmiana')::integer as zmiana, e ->> 'kto' as kto,
                         exists (select 1 from public.IMPORT i where i.kod = (e ->> 'zmiana')::integer) as aktualizacja,
                         (e -> 'wiersz' ->> 'kod')::integer as kod,
                         public.opis_wiersza(('public.' || pg_catalog.quote_ident(pg_catalog.lower(tabela)))::regclass,
                                             e -> 'wiersz') as wiersz,
                         pg_catalog.row_number() over (partition by e ->> 'zmiana'
                                                       order by (e -> 'wiersz' ->> 'kod')::integer) as n
                    from pg_catalog.jsonb_array_elements(odmowy) e) x
           where x.n <= 10
           group by x.zmiana, x.kto, x.aktualizacja) w;
  raise exception 'Wiersze należą do otwartej zmiany: %. Do jej końca zmienia je, zamyka lub usuwa tylko jej '
                  'operator w tej zmianie%; zapisz to po zakończeniu lub porzuceniu tamtej zmiany.', opis,
    case when aktualizacja then ', a wiersze aktualizacji z ewidencji gruntów tylko kroki tej aktualizacji' else '' end
    using errcode = 'insufficient_privilege';
end $$;
-- Reached by every writer of a table with stamps, a dictionary's too.
select db_function_right('zmiana_odmowa', 'dostep');

-- A row an open change created, modified or closed is the change's until it
-- ends or is abandoned. Only its opener (or the owner of the database,
-- connected in person) writes it meanwhile, himself (not through a function
-- with the owner's rights acting for him), and only in that change: stamping
-- it with the change (kz2, or kz when he closes it, or reopening a row it
-- closed), never with another change of his (a close in his other change
-- would be lost or left stamped with an abandoned change), and deleting only
-- a row the change created. A session that holds a change for a program
-- (zmiany_sesji) writes only in that change. An update run's change is
-- written only by the run's steps (zmiana_pisze), and abandoning the change
-- itself. Any other write of such a row, by anybody, with a change open or
-- not, is refused whole, naming the rows, the changes and their operators.
--
-- A session holding a change that is no longer open (ended or abandoned
-- meanwhile, from psql or another program) writes nothing more in it, not
-- even a row that carries the change already and keeps it.
--
-- Set-based over the statement's rows: a statement that touches no open
-- change's row pays one read of the open changes and of the session's hold.
create or replace function zmiana_wlasnosc() returns trigger
  language plpgsql set search_path = public, pg_temp set jit = off as $$
declare
  wlasciciel constant boolean := public.db_jest_wlascicielem(current_user);
  sesja integer[];
  sprawdzane integer[];
  -- The owner connected in person writes in any open change, as its opener.
  wlasne integer[];
  odmowy jsonb;
  zamknieta record;
  -- A table with only some of kz, kz1, kz2 (the trigger's argument).
  czesc constant boolean := tg_nargs > 0 and tg_argv[0] = 'czesc';
  trzymane integer[];
begin
  -- (Asked of the owner only: a dictionary's writer may not run it.)
  if wlasciciel then
    if public.db_przenoszenie_trwa() then
      return null;
    end if;
  end if;
  sesja := public.zmiany_sesji();
  if sesja is not null and not czesc then
    if tg_op = 'UPDATE' then
      select m.kod, m.stan into zamknieta
        from public.M_ZMIANA m
       where m.kod = any (sesja) and m.stan not in (0, 1)
         and exists (select 1 from nowe n where m.kod in (n.kz, n.kz1, n.kz2))
       order by m.kod limit 1;
    else
      select m.kod, m.stan into zamknieta
        from public.M_ZMIANA m
       where m.kod = any (sesja) and m.stan not in (0, 1)
         and exists (select 1 from stare o where m.kod in (o.kz, o.kz1, o.kz2))
       order by m.kod limit 1;
    end if;
    if zamknieta.kod is not null then
      perform public.zmiana_nie_otwarta(zamknieta.kod, zamknieta.stan);
    end if;
  end if;
  select pg_catalog.array_agg(z.kod) into sprawdzane
    from public.M_ZMIANA z
   where z.stan in (0, 1)
     and not (wlasciciel and exists (select 1 from public.zmiana_pisze p
                                      where p.xid = pg_catalog.pg_current_xact_id() and p.zmiana = z.kod));
  if sprawdzane is null then
    return null;
  end if;
  -- Those the writer opened, writing in person (in a program: the one it holds).
  select pg_catalog.array_agg(z.kod) into wlasne
    from public.M_ZMIANA z
   where z.kod = any (sprawdzane) and current_user = session_user
     and (public.zmiana_operatora(z.kto_oid) or public.db_jest_wlascicielem(session_user))
     and not exists (select 1 from public.IMPORT i where i.kod = z.kod)
     and (sesja is null or z.kod = any (sesja));
  -- The rows written otherwise than the rule allows.
  if czesc then
    -- A table with only some of the stamps (an address, a dictionary row, a
    -- lease's history): read by name; a missing stamp is never set. In the
    -- change: kz2, where the table has it, the change or left as it was;
    -- kz as above; deleted only when made in it, where kz1 says so. A
    -- session holding a change no longer open writes nothing in it.
    if sesja is not null then
      if tg_op = 'UPDATE' then
        select m.kod, m.stan into zamknieta
          from public.M_ZMIANA m
         where m.kod = any (sesja) and m.stan not in (0, 1)
           and exists (select 1 from (select pg_catalog.to_jsonb(r) as j from nowe r) x
                        where m.kod in ((x.j ->> 'kz')::integer, (x.j ->> 'kz1')::integer, (x.j ->> 'kz2')::integer))
         order by m.kod limit 1;
      else
        select m.kod, m.stan into zamknieta
          from public.M_ZMIANA m
         where m.kod = any (sesja) and m.stan not in (0, 1)
           and exists (select 1 from (select pg_catalog.to_jsonb(r) as j from stare r) x
                        where m.kod in ((x.j ->> 'kz')::integer, (x.j ->> 'kz1')::integer, (x.j ->> 'kz2')::integer))
         order by m.kod limit 1;
      end if;
      if zamknieta.kod is not null then
        perform public.zmiana_nie_otwarta(zamknieta.kod, zamknieta.stan);
      end if;
    end if;
    if tg_op = 'UPDATE' then
      with o as (select (x.j ->> 'kod')::integer as kod, (x.j ->> 'kz')::integer as kz, (x.j ->> 'kz1')::integer as kz1,
                        (x.j ->> 'kz2')::integer as kz2, x.j
                   from (select pg_catalog.to_jsonb(r) as j from stare r) x),
           n as (select (x.j ->> 'kod')::integer as kod, (x.j ->> 'kz')::integer as kz, (x.j ->> 'kz2')::integer as kz2, x.j
                   from (select pg_catalog.to_jsonb(r) as j from nowe r) x)
      select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto, 'wiersz', o.j))
        into odmowy
        from o
        join public.M_ZMIANA z on z.kod = any (sprawdzane) and z.kod in (o.kz, o.kz1, o.kz2)
        left join n on n.kod = o.kod
       where not coalesce(z.kod = any (wlasne)
                          and (not (n.j ? 'kz2') or n.kz2 = z.kod or n.kz2 is not distinct from o.kz2)
                          and (n.kz is not distinct from o.kz or n.kz = z.kod or (o.kz = z.kod and n.kz is null)),
                          false);
    else
      with o as (select (x.j ->> 'kz')::integer as kz, (x.j ->> 'kz1')::integer as kz1, (x.j ->> 'kz2')::integer as kz2, x.j
                   from (select pg_catalog.to_jsonb(r) as j from stare r) x)
      select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto, 'wiersz', o.j))
        into odmowy
        from o
        join public.M_ZMIANA z on z.kod = any (sprawdzane) and z.kod in (o.kz, o.kz1, o.kz2)
       where not coalesce(z.kod = any (wlasne) and (not (o.j ? 'kz1') or o.kz1 = z.kod), false);
    end if;
    if odmowy is not null then
      perform public.zmiana_odmowa(tg_table_name, odmowy);
    end if;
    with o as (select (x.j ->> 'kz')::integer as kz, (x.j ->> 'kz1')::integer as kz1, (x.j ->> 'kz2')::integer as kz2
                 from (select pg_catalog.to_jsonb(r) as j from stare r) x)
    select pg_catalog.array_agg(distinct z) into trzymane
      from o, unnest(array[o.kz, o.kz1, o.kz2]) z where z = any (wlasne);
  elsif tg_op = 'UPDATE' then
    select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto,
                                                              'wiersz', pg_catalog.to_jsonb(o))) into odmowy
      from stare o
      join public.M_ZMIANA z on z.kod = any (sprawdzane) and z.kod in (o.kz, o.kz1, o.kz2)
      left join nowe n on n.kod = o.kod
     where (o.kz = any (sprawdzane) or o.kz1 = any (sprawdzane) or o.kz2 = any (sprawdzane))
       -- In the change: kz2 is the change, or is left as it was by a close or a
       -- reopening in it; a kz2 moved anywhere else takes the row out of it.
       -- kz stays, or closes the row in the change, or reopens a row it closed.
       and not coalesce(z.kod = any (wlasne)
                        and (n.kz2 = z.kod
                             or (n.kz2 is not distinct from o.kz2
                                 and (n.kz = z.kod or (o.kz = z.kod and n.kz is null))))
                        and (n.kz is not distinct from o.kz or n.kz = z.kod or (o.kz = z.kod and n.kz is null)),
                        false);
  else
    select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto,
                                                              'wiersz', pg_catalog.to_jsonb(o))) into odmowy
      from stare o
      join public.M_ZMIANA z on z.kod = any (sprawdzane) and z.kod in (o.kz, o.kz1, o.kz2)
     where (o.kz = any (sprawdzane) or o.kz1 = any (sprawdzane) or o.kz2 = any (sprawdzane))
       and not coalesce(z.kod = any (wlasne) and o.kz1 = z.kod, false);
  end if;
  if odmowy is not null then
    perform public.zmiana_odmowa(tg_table_name, odmowy);
  end if;
  -- The writer's own changes the statement wrote in are shared until he
  -- commits, as a stamping write shares its change (rejestr_stemple): ending
  -- or abandoning one waits for the save in flight; one ended meanwhile
  -- refuses it.
  if not czesc and wlasne is not null then
    select pg_catalog.array_agg(distinct z) into trzymane
      from stare o, unnest(array[o.kz, o.kz1, o.kz2]) z
     where (o.kz = any (wlasne) or o.kz1 = any (wlasne) or o.kz2 = any (wlasne)) and z = any (wlasne);
  end if;
  if trzymane is not null then
    for zamknieta in select m.kod, m.stan from public.M_ZMIANA m where m.kod = any (trzymane) order by m.kod
                       for share of m loop
      if zamknieta.stan not in (0, 1) then
        perform public.zmiana_nie_otwarta(zamknieta.kod, zamknieta.stan);
      end if;
    end loop;
  end if;
  return null;
end $$;

-- The change a session's save writes for (zmiana_sesji), shared until the
-- save commits, as a stamping write shares its change: ending or abandoning
-- it waits for the save. False when it ended first: the save takes nothing
-- into it.
create or replace function zmiana_sesji_dzielona(kz integer) returns boolean
  language sql set search_path = pg_catalog, pg_temp as $$
  select exists (select 1 from public.M_ZMIANA m where m.kod = kz and m.stan in (0, 1) for share of m)
$$;
select db_function_right('zmiana_sesji_dzielona', 'brak');

-- What an open change finds in the rows it takes, kept for its abandonment
-- (zmiana_stemple): the first update that stamps a row with it (kz2, or kz
-- closing it) of a row it did not hold yet keeps the whole row as it was;
-- a row deleted by a program holding the change (zmiana_sesji), other than
-- one the change made, is kept whole as well. An insert notes the table,
-- and by key the rows that carry the change otherwise than as made in it
-- (kz1), which its abandonment deletes with those it made. Arguments: the
-- table's key ('kod', or 'kopia' for a snapshot's copies, of which only the
-- table is noted; 'sesja' for a table without stamps, zmiana_tabele_sesji)
-- and whether it has all of kz, kz1, kz2. A row is kept as its table's row
-- in text (read back by a cast to the table's type): a quarter of the size of
-- the same row in jsonb, and several times cheaper to make and to read. Its
-- times in ISO, whatever the writer's session prefers, so that any session
-- reads them back the same.
create or replace function zmiana_obrazy() returns trigger
  language plpgsql security definer set search_path = public, pg_temp set jit = off
  set datestyle = 'ISO, YMD' as $$
declare
  kopia constant boolean := tg_argv[0] = 'kopia';
  pelne constant boolean := tg_argv[1]::boolean;
  otwarte integer[];
  pisane integer[];
  trzymana integer;
  odmowy jsonb;
begin
  if public.db_przenoszenie_trwa() then
    return null;
  end if;
  if tg_argv[0] = 'sesja' then
    -- A table without stamps: what a program's session holding a change
    -- writes is that change's work, and, as a stamped row would be, nobody
    -- else's to write until the change ends.
    trzymana := public.zmiana_sesji();
    if tg_op <> 'INSERT' then
      select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto, 'wiersz', o.j)
                                  order by z.kod, b.kod)
        into odmowy
        from (select pg_catalog.to_jsonb(r) as j from stare r) o
        -- By the open changes, each by its key: never a read of what all
        -- changes keep, and of what ended ones left behind unvacuumed.
        join public.M_ZMIANA z on z.stan in (0, 1) and z.kod is distinct from trzymana
        join public.zmiana_stemple b on b.zmiana = z.kod and b.tabela = tg_table_name
                                    and b.kod = (o.j ->> 'kod')::integer;
      if odmowy is not null then
        perform public.zmiana_odmowa(tg_table_name, odmowy);
      end if;
    end if;
    if trzymana is null or not public.zmiana_sesji_dzielona(trzymana) then
      return null;
    end if;
    if tg_op = 'INSERT' then
      insert into public.zmiana_tabele (zmiana, tabela) values (trzymana, tg_table_name) on conflict do nothing;
      insert into public.zmiana_stemple (zmiana, tabela, kod, nowy)
      select trzymana, tg_table_name, (to_jsonb(n) ->> 'kod')::integer, true from nowe n
      on conflict do nothing;
    else
      insert into public.zmiana_stemple (zmiana, tabela, kod, wiersz)
      select trzymana, tg_table_name, (to_jsonb(s) ->> 'kod')::integer, s::text from stare s
      on conflict do nothing;
    end if;
    return null;
  end if;
  select array_agg(z.kod) into otwarte from public.M_ZMIANA z where z.stan in (0, 1);
  if otwarte is null then
    return null;
  end if;
  if tg_op = 'INSERT' and pelne then
    insert into public.zmiana_tabele (zmiana, tabela)
    select distinct x.z, tg_table_name
      from nowe n, unnest(array[n.kz, n.kz1, n.kz2]) x(z)
     where (n.kz = any (otwarte) or n.kz1 = any (otwarte) or n.kz2 = any (otwarte)) and x.z = any (otwarte)
    on conflict do nothing;
    if not kopia then
      insert into public.zmiana_stemple (zmiana, tabela, kod, nowy)
      select distinct x.z, tg_table_name, n.kod, true
        from nowe n, unnest(array[n.kz, n.kz2]) x(z)
       where (n.kz = any (otwarte) or n.kz2 = any (otwarte)) and x.z = any (otwarte)
         and x.z is distinct from n.kz1
      on conflict do nothing;
    end if;
  elsif tg_op = 'INSERT' then
    -- A table with only some of the stamps: read by name.
    with s as (select distinct x.z, (w.j ->> 'kod')::integer as kod, x.k = 'kz1' as utworzony
                 from (select to_jsonb(n) as j from nowe n) w
                 cross join lateral (values ((w.j ->> 'kz')::integer, 'kz'), ((w.j ->> 'kz1')::integer, 'kz1'),
                                            ((w.j ->> 'kz2')::integer, 'kz2')) x(z, k)
                where x.z = any (otwarte)),
         t as (insert into public.zmiana_tabele (zmiana, tabela)
               select distinct s.z, tg_table_name from s
               on conflict do nothing)
    insert into public.zmiana_stemple (zmiana, tabela, kod, nowy)
    select distinct s.z, tg_table_name, s.kod, true
      from s
     where not kopia and not s.utworzony
       and not exists (select 1 from s u where u.z = s.z and u.kod = s.kod and u.utworzony)
    on conflict do nothing;
  elsif kopia then
    return null;
  elsif tg_op = 'UPDATE' and pelne then
    -- A statement writes a row once, so a change meets a row once (kz and
    -- kz2 naming the same change count once): no sort of the rows' images.
    -- A row the change took before carries it, or has its image here
    -- already. The changes the statement stamps are found first: while they
    -- kept no row of the table, the images go in by a plain insert; after,
    -- one kept already is found by the key's index (conflict clause). A
    -- test of every row against the kept ones would be planned from their
    -- statistics, and right after a vacuum, with none kept, as a scan of the
    -- whole table for every row: minutes for an update run.
    select array_agg(distinct x.z) into pisane
      from nowe n, unnest(array[n.kz2, n.kz]) x(z)
     where x.z = any (otwarte);
    if pisane is null then
      return null;
    end if;
    execute 'insert into public.zmiana_stemple (zmiana, tabela, kod, kz2, datax, ktox, kz, wiersz) '
            'select x.z, $2, o.kod, o.kz2, '
            || case when (select pg_catalog.count(*) from pg_catalog.pg_attribute a
                           where a.attrelid = tg_relid and a.attname in ('datax', 'ktox') and not a.attisdropped) = 2
                    then 'o.datax, o.ktox' else 'null, null' end
            || ', o.kz, o::text '
            '  from nowe n '
            '  join stare o on o.kod = n.kod '
            '  cross join unnest(case when n.kz is distinct from n.kz2 then array[n.kz2, n.kz] '
            '                         else array[n.kz2] end) x(z) '
            ' where x.z = any ($1) '
            '   and x.z is distinct from o.kz2 and x.z is distinct from o.kz1 and x.z is distinct from o.kz'
            || case when exists (select 1 from public.zmiana_stemple b
                                  where b.zmiana = any (pisane) and b.tabela = tg_table_name)
                    then ' on conflict do nothing' else '' end
      using pisane, tg_table_name;
  elsif tg_op = 'UPDATE' then
    insert into public.zmiana_stemple (zmiana, tabela, kod, kz2, datax, ktox, kz, wiersz)
    select x.z, tg_table_name, o.kod, (o.j ->> 'kz2')::integer,
           (o.j ->> 'datax')::timestamp(3), o.j ->> 'ktox', (o.j ->> 'kz')::integer, o.t
      from (select (to_jsonb(s) ->> 'kod')::integer as kod, to_jsonb(s) as j, s::text as t from stare s) o
      join (select (to_jsonb(s) ->> 'kod')::integer as kod, to_jsonb(s) as j from nowe s) n on n.kod = o.kod
      cross join unnest(array[(n.j ->> 'kz2')::integer, (n.j ->> 'kz')::integer]) x(z)
     where x.z = any (otwarte)
       and x.z is distinct from (o.j ->> 'kz2')::integer and x.z is distinct from (o.j ->> 'kz1')::integer
       and x.z is distinct from (o.j ->> 'kz')::integer
    on conflict do nothing;
  else
    trzymana := public.zmiana_sesji();
    if trzymana is null or not public.zmiana_sesji_dzielona(trzymana) then
      return null;
    end if;
    insert into public.zmiana_stemple (zmiana, tabela, kod, kz2, datax, ktox, kz, wiersz)
    select trzymana, tg_table_name, (o.j ->> 'kod')::integer, (o.j ->> 'kz2')::integer,
           (o.j ->> 'datax')::timestamp(3), o.j ->> 'ktox', (o.j ->> 'kz')::integer, o.t
      from (select to_jsonb(s) as j, s::text as t from stare s) o
     where (o.j ->> 'kz1')::integer is distinct from trzymana
    on conflict do nothing;
  end if;
  return null;
end $$;
select db_function_right('zmiana_obrazy', 'brak');
