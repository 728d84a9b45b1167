-- Abandoning a register change, and the file stored with a document.

-- What an open register change found in the rows it took. A row belongs to
-- the open change that created, modified or closed it until the change ends
-- (0992_open_change_rows.sql keeps everybody else off it); when the change
-- first takes a row (modifies, closes or deletes it), its trigger keeps here
-- the whole row as it was (wiersz: the table's row in text, read back by a
-- cast to the table's type; its stamps beside), so that abandoning
-- the change puts the row back as it found it. A row inserted carrying the
-- change otherwise than as made in it (kz1) is noted by key (nowy), to go
-- with the rows made in it. The tables a change inserted rows into are kept
-- beside, so that abandoning it visits only the tables it wrote.
create table if not exists zmiana_stemple (
  zmiana integer not null,
  tabela text not null,
  kod    integer not null,
  kz2    integer,
  datax  timestamp(3),
  ktox   varchar(100),
  kz     integer,
  wiersz text,
  primary key (zmiana, tabela, kod)
);
alter table zmiana_stemple add column if not exists nowy boolean not null default false;
create table if not exists zmiana_tabele (
  zmiana integer not null,
  tabela text not null,
  primary key (zmiana, tabela)
);
-- Written only by the triggers and by abandoning or ending a change: a row
-- typed in by hand would give any register row forged stamps or contents.
select db_table_right('zmiana_stemple', 'brak');
select db_table_right('zmiana_tabele', 'brak');

-- The changes the owner's own code writes for in a transaction: an update
-- run's steps write the rows of the run's change (imp_krok says so here).
-- Rows of finished transactions are dropped by the next one.
create table if not exists zmiana_pisze (
  xid    xid8 not null,
  zmiana integer not null,
  primary key (xid, zmiana)
);
select db_table_right('zmiana_pisze', 'brak');

create or replace function zmiana_pisze(kz integer) returns void
  language plpgsql set search_path = public, pg_temp as $$
begin
  delete from zmiana_pisze p where p.xid < pg_snapshot_xmin(pg_current_snapshot());
  insert into zmiana_pisze values (pg_current_xact_id(), kz) on conflict do nothing;
end $$;
select db_function_right('zmiana_pisze', 'brak');

-- An ended change is never abandoned: what it kept for that goes.
create or replace function zmiana_stemple_koniec() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  delete from public.zmiana_stemple s where s.zmiana = new.kod;
  delete from public.zmiana_tabele s where s.zmiana = new.kod;
  return null;
end $$;
select db_function_right('zmiana_stemple_koniec', 'brak');
create or replace trigger m_zmiana_stemple_koniec after update of stan on M_ZMIANA
  for each row when (new.stan = 2 and old.stan is distinct from 2)
  execute function zmiana_stemple_koniec();


-- Who may write a register change. A change is its opener's: only the
-- operator who opened it (kto) changes, ends, abandons or deletes it, and a
-- change of an update run only the run's own functions, which run with the
-- owner's rights and check their callers themselves. The owner of the
-- database is not held back. Refused in Polish, whatever the client.
create or replace function change_writer() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if public.db_jest_wlascicielem(current_user) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if exists (select 1 from public.IMPORT i where i.kod = old.kod) then
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: zakończyć lub porzucić ją '
                    'można tylko przez kroki tej aktualizacji.', old.kod
      using errcode = 'insufficient_privilege';
  end if;
  if not public.zmiana_operatora(old.kto_oid) then
    raise exception '%', public.opis_cudzej_zmiany(old.kod, old.kto,
                                                   'zmienić, zakończyć, porzucić lub usunąć ją może tylko on')
      using errcode = 'insufficient_privilege';
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;
create or replace trigger m_zmiana_pisze before update or delete on M_ZMIANA
  for each row execute function change_writer();


-- The tables whose rows carry register changes: every table of the schema
-- with any of the stamps kz, kz1, kz2, but the history (S_) and the
-- changes' own bookkeeping. klucz: 'kod' for a table keyed by its kod,
-- 'kopia' for a snapshot's copy of a register table (keyed by snapshot and
-- kod), null for a table with no such key (the load refuses it).
create or replace function zmiana_tabele_stemplowane()
  returns table (tabela oid, nazwa text, kz boolean, kz1 boolean, kz2 boolean, klucz text, historia oid)
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select c.oid, c.relname::text,
         bool_or(a.attname = 'kz'), bool_or(a.attname = 'kz1'), bool_or(a.attname = 'kz2'),
         (select case k.kolumny when '{kod}' then 'kod' when '{kop,kod}' then 'kopia' end
            from (select array_agg(ka.attname::text order by x.n) as kolumny
                    from pg_catalog.pg_index i
                    cross join lateral unnest(i.indkey) with ordinality x(attnum, n)
                    join pg_catalog.pg_attribute ka on ka.attrelid = i.indrelid and ka.attnum = x.attnum
                   where i.indrelid = c.oid and i.indisprimary) k),
         (select h.oid from pg_catalog.pg_class h
           where h.relnamespace = c.relnamespace and h.relkind in ('r', 'p')
             and h.relname = 's_' || substr(c.relname, 3) and c.relname like 'm\_%')
    from pg_catalog.pg_class c
    join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
   where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
     and a.attname in ('kz', 'kz1', 'kz2')
     and c.relname not like 's\_%' and c.relname not like 'zmiana\_%'
   group by c.oid, c.relname
$$;
select db_function_right('zmiana_tabele_stemplowane', 'brak');

-- How abandoning a change treats each table whose rows carry changes,
-- worked out from the catalogue when the schema is loaded or upgraded
-- (zmiana_tabele_przelicz, run by rejestr_stemple_wyzwalacze), so that an
-- abandonment reads no catalogue: its level in the foreign keys (0 for a
-- table no other refers to, else one above the highest table referring to
-- it; rows go in its order, come back in the reverse), the columns put back,
-- the test that a row it made is referred to by a register row that stays
-- (odwolania), the references from tables without stamps (odmowy), and the
-- test that the rows a row it deleted refers to are still there (rodzice).
create table if not exists zmiana_tabele_rejestru (
  nazwa     text primary key,
  tabela    oid not null,
  kz        boolean not null,
  kz1       boolean not null,
  kz2       boolean not null,
  klucz     text,
  historia  text,
  poziom    integer not null,
  kolumny   text not null,
  wartosci  text not null,
  odwolania text,
  odmowy    jsonb not null,
  rodzice   text
);
alter table zmiana_tabele_rejestru add column if not exists rodzice text;
select db_table_right('zmiana_tabele_rejestru', 'brak');

create or replace function zmiana_tabele_przelicz() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  -- A row that stays (not made in the change) refers to m: as it is, or,
  -- for a row the change took, as the change found it. %4$s: the kind
  -- condition on r, %5$s on the row kept (k.r). The rows kept are read
  -- once a statement, as one set, not once for every row of m.
  zostaje constant text :=
    '(exists (select 1 from public.%1$I r where r.%2$I = m.%3$I%4$s and not exists (select 1 from public.zmiana_stemple b '
    'where b.zmiana = $1 and b.tabela = %1$L and b.kod = r.kod and b.wiersz is not null)) '
    'or m.%3$I in (select (k.r).%2$I from public.zmiana_stemple b '
    'cross join lateral (select b.wiersz::public.%1$I as r offset 0) k '
    'where b.zmiana = $1 and b.tabela = %1$L and b.wiersz is not null%5$s))';
  -- A row of a table without stamps refers to m as the change found it: the
  -- abandonment puts that row back (a lease its session deleted), and it
  -- must find m. One there now is refused instead (odmowy).
  zostaje_obraz constant text :=
    '(m.%3$I in (select (k.r).%2$I from public.zmiana_stemple b '
    'cross join lateral (select b.wiersz::public.%1$I as r offset 0) k '
    'where b.zmiana = $1 and b.tabela = %1$L and b.wiersz is not null%5$s))';
begin
  delete from public.zmiana_tabele_rejestru;
  with recursive s as (
    select x.*, true as stemple from public.zmiana_tabele_stemplowane() x
    union all
    select t.tabela, t.nazwa, false, false, false,
           (select 'kod' from pg_catalog.pg_index i
             where i.indrelid = t.tabela and i.indisprimary and i.indkey::text = (
               select a.attnum::text from pg_catalog.pg_attribute a where a.attrelid = t.tabela and a.attname = 'kod')),
           null::oid, false
      from public.zmiana_tabele_sesji() t
     where t.tabela not in (select x.tabela from public.zmiana_tabele_stemplowane() x)),
  -- Every reference (public.odwolania) between them.
  -- The changes themselves (M_ZMIANA) are never deleted: what they refer
  -- to stays, as what a stamped row staying refers to.
  o as (select w.*, d.tabela as dziecko, r.tabela as rodzic, coalesce(d.stemple, true) as dziecko_stemple
          from public.odwolania w
          left join s d on d.nazwa = w.tabela
          join s r on r.nazwa = w.cel
         where d.tabela is not null or w.tabela = 'm_zmiana'),
  -- The order of deleting: referring rows first. A reference without a
  -- foreign key against one the other way (a holder's lease, which refers
  -- to its holder) gives way.
  k as (select o.dziecko, o.rodzic from o
         where o.dziecko <> o.rodzic
           and (o.klucz_obcy or not exists (select 1 from o z where z.klucz_obcy and z.dziecko = o.rodzic
                                                                and z.rodzic = o.dziecko))),
  p(tabela, poziom) as (
    select s.tabela, 0 from s
    union all
    select k.rodzic, p.poziom + 1 from p join k on k.dziecko = p.tabela where p.poziom < 64)
  insert into public.zmiana_tabele_rejestru
  select s.nazwa, s.tabela, s.kz, s.kz1, s.kz2, s.klucz,
         (select h.relname from pg_catalog.pg_class h where h.oid = s.historia),
         (select max(p.poziom) from p where p.tabela = s.tabela),
         (select string_agg(format('%I', a.attname), ', ' order by a.attnum) from pg_catalog.pg_attribute a
           where a.attrelid = s.tabela and a.attnum > 0 and not a.attisdropped and a.attgenerated = ''
             and a.attname <> 'kod' and (s.klucz <> 'kopia' or a.attname <> 'kop')),
         (select string_agg(format('r.%I', a.attname), ', ' order by a.attnum) from pg_catalog.pg_attribute a
           where a.attrelid = s.tabela and a.attnum > 0 and not a.attisdropped and a.attgenerated = ''
             and a.attname <> 'kod' and (s.klucz <> 'kopia' or a.attname <> 'kop')),
         -- Kept when a register row that stays refers to it.
         (select string_agg(format(case when o.dziecko_stemple then zostaje else zostaje_obraz end,
                                   o.tabela, o.kolumna, o.cel_kolumna,
                                   case when o.rodzaj_kolumna is not null
                                        then format(' and r.%I = any (%L::integer[])', o.rodzaj_kolumna, o.rodzaje)
                                        else '' end
                                   || case when o.dziecko = o.rodzic then ' and r.kod <> all ($2)' else '' end,
                                   case when o.rodzaj_kolumna is not null
                                        then format(' and (k.r).%I = any (%L::integer[])',
                                                    o.rodzaj_kolumna, o.rodzaje)
                                        else '' end), ' or ' order by o.tabela, o.kolumna)
            from o where o.rodzic = s.tabela),
         -- Refused when a row of a table without stamps refers to it; one of
         -- a change's work (a document's file) though its key would take it
         -- along: another clerk's file is not the change's to delete.
         (select coalesce(jsonb_agg(jsonb_build_object('tabela', w.tabela, 'kolumna', w.kolumna, 'cel', w.cel_kolumna,
                                                       'rodzaj', w.rodzaj_kolumna, 'rodzaje', w.rodzaje)
                                    order by w.tabela, w.kolumna), '[]')
            from public.odwolania w
           where w.cel = s.nazwa and w.tabela <> 'm_zmiana'
             and (not w.kaskada or w.tabela in (select x.nazwa from public.zmiana_tabele_sesji() x))
             and w.tabela not in (select x.nazwa from s x where x.stemple)),
         -- A row it deleted comes back only while what it refers to is there.
         (select string_agg(g.warunek, ' and ')
            from (select format('(coalesce(r.%I, 0) = 0%s or %s)', w.kolumna,
                                case when w.rodzaj_kolumna is not null
                                     then format(' or r.%I <> all (%L::integer[])', w.rodzaj_kolumna, w.rodzaje)
                                     else '' end,
                                string_agg(format('exists (select 1 from public.%I p where p.%I = r.%I)',
                                                  w.cel, w.cel_kolumna, w.kolumna), ' or ' order by w.cel)) as warunek
                    from public.odwolania w
                   where w.tabela = s.nazwa and not w.bez_celu
                   group by w.kolumna, w.rodzaj_kolumna, w.rodzaje) g)
    from s;
end $$;
select db_function_right('zmiana_tabele_przelicz', 'brak');

-- Abandons the register change kz: what it did to the register is undone.
-- No one else writes a row of an open change, so there is nothing to weigh
-- against later work. The change row is locked first (a write in the change
-- takes it shared, so writes still in progress are waited for and new ones
-- wait), then the rows it created, so that nothing new comes to refer to
-- them. A row another table refers to that carries no change stamps (an
-- instalment, a lease) is not the change's to remove: the abandonment is
-- refused before anything is written, naming the rows. Then, table by table
-- in the order of the foreign keys (rows that refer before the rows they
-- refer to, whatever the collation), the rows it created go, and then, the
-- other way round, every row it modified, closed or deleted is put back as
-- it found it, every column, from the row it kept (zmiana_stemple); the
-- history versions the change made go, every other version stays. The
-- history triggers are off meanwhile (db_przenoszenie_kto), so nothing is
-- written to be deleted again. Set-based: a few statements a table, each
-- reaching the rows by key or by the index of kz1, never by statistics of
-- rows written a moment ago. Returns 0; an unknown, ended or abandoned
-- change is an error with nothing changed, and so is any failure on the way.
--
-- A row the change created that register rows outside it still refer to (a
-- claim or contract made in the change and linked later outside it, by a
-- foreign key) is kept, as made outside a change (kz1 1): removing it would
-- break the links, which are not the change's to remove.
--
-- It runs with the owner's rights and checks no caller: only M_porzuc_zmiane
-- and IMP_PORZUC, which check their callers themselves, may call it.
create or replace function zmiana_porzuc(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp set jit = off as $$
declare
  v_kz constant integer := kz;
  v_stan smallint;
  tabele jsonb;
  t record;
  f record;
  nowe_w text;          -- the rows of the table the change created
  dodane integer[];     -- the keys of rows inserted carrying it otherwise than by kz1
  klucze integer[];
  zachowane integer[];
  odwolania text;
  kolumny text;
  wartosci text;
  opis text;
  pary_a integer[];
  pary_b integer[];
  v_tabela text;
  odmowa text;
begin
  select z.stan into v_stan from public.M_ZMIANA z where z.kod = v_kz for no key update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', v_kz;
  end if;
  if v_stan in (2, 11) then
    raise exception 'Zmiana % została już %: nie można jej porzucić.', v_kz,
      case v_stan when 2 then 'zakończona' else 'porzucona' end;
  end if;
  perform public.db_przenoszenie_kto(true);

  -- The tables it wrote.
  select jsonb_agg(to_jsonb(r)) into tabele
    from public.zmiana_tabele_rejestru r
   where r.nazwa in (select b.tabela from public.zmiana_stemple b where b.zmiana = v_kz
                     union select b.tabela from public.zmiana_tabele b where b.zmiana = v_kz);

  begin
    -- The pairs' locks of the marriages it made or changed, first, as a
    -- marriage's save takes them before the member rows: a save of one of
    -- them still in flight is waited for, so that the pair it saved is
    -- among the pairs whose locks go below when no marriage has them any
    -- more.
    perform 1 from public.malzenstwo_blokada k
     where (k.osoba1, k.osoba2) in (
             select min(g.osoba), max(g.osoba)
               from public.M_GRUPA g
              where g.kgr in (select g2.kgr from public.M_GRUPA g2 where g2.kz1 = v_kz
                              union select g2.kgr from public.M_GRUPA g2
                                     where g2.kod = any (array(select b.kod from public.zmiana_stemple b
                                                                where b.zmiana = v_kz and b.tabela = 'm_grupa')))
              group by g.kgr
             having count(*) = 2)
     order by k.osoba1, k.osoba2
       for update of k;

    -- The rows it created, locked: no new row may come to refer to them.
    for t in select * from jsonb_to_recordset(coalesce(tabele, '[]')) as x(nazwa text, kz1 boolean, klucz text)
              where x.klucz = 'kod' order by x.nazwa loop
      select array_agg(b.kod) into dodane
        from public.zmiana_stemple b where b.zmiana = v_kz and b.tabela = t.nazwa and b.nowy;
      execute format('select count(*) from (select 1 from public.%I m where %s for update of m) x', t.nazwa,
                     case when t.kz1 then 'm.kz1 = $1 or m.kod = any ($2)' else 'm.kod = any ($2)' end)
        using v_kz, coalesce(dodane, '{}');
    end loop;

    -- Rows of tables without change stamps that refer to them, but those
    -- the change wrote itself: refused, naming every one of them.
    for t in select * from jsonb_to_recordset(coalesce(tabele, '[]')) as x(nazwa text, kz1 boolean, klucz text, odmowy jsonb)
              where x.klucz = 'kod' and x.odmowy <> '[]' order by x.nazwa loop
      select array_agg(b.kod) into dodane
        from public.zmiana_stemple b where b.zmiana = v_kz and b.tabela = t.nazwa and b.nowy;
      nowe_w := case when t.kz1 then 'm.kz1 = $1 or m.kod = any ($2)' else 'm.kod = any ($2)' end;
      for f in select * from jsonb_to_recordset(t.odmowy) as x(tabela text, kolumna text, cel text, rodzaj text,
                                                                rodzaje integer[]) loop
        execute format($q$
          select string_agg(w.opis, '; ' order by w.opis)
            from (select format('%%s (%%s) odnoszą się do: %%s', public.zmiana_porzuc_tabela(%1$L),
                                string_agg(r.opis, ', ' order by r.kod), public.opis_wiersza(%2$L::regclass, to_jsonb(m))) as opis
                    from public.%2$I m
                    cross join lateral (select (to_jsonb(r) ->> 'kod')::integer as kod,
                                               public.opis_wiersza(%1$L::regclass, to_jsonb(r)) as opis
                                          from public.%1$I r
                                         where r.%3$I = m.%4$I%6$s
                                           and not exists (select 1 from public.zmiana_stemple b
                                                            where b.zmiana = $1 and b.tabela = %1$L
                                                              and b.kod = (to_jsonb(r) ->> 'kod')::integer)
                                         limit 10) r
                   where %5$s
                   group by m.kod, to_jsonb(m)
                   limit 10) w$q$, f.tabela, t.nazwa, f.kolumna, f.cel, nowe_w,
                   case when f.rodzaj is not null then format(' and r.%I = any (%L::integer[])', f.rodzaj, f.rodzaje)
                        else '' end)
          into opis
          using v_kz, coalesce(dodane, '{}');
        odmowa := coalesce(odmowa || '; ' || opis, odmowa, opis);
      end loop;
    end loop;
    if odmowa is not null then
      raise exception 'Zmiany % nie można porzucić: do wierszy w niej utworzonych odnoszą się wiersze spoza '
                      'niej — %. Usuń je najpierw: porzucenie zmiany nie usuwa wierszy innych tabel.', v_kz, odmowa
        using errcode = 'foreign_key_violation';
    end if;

    -- The rows it created go, rows referring first; a row that register rows
    -- staying refer to is kept, as made outside a change.
    for t in select * from jsonb_to_recordset(coalesce(tabele, '[]'))
                        as x(nazwa text, kz boolean, kz1 boolean, kz2 boolean, klucz text, historia text,
                             poziom integer, kolumny text, odwolania text)
              order by x.poziom, x.nazwa loop
      select array_agg(b.kod) into dodane
        from public.zmiana_stemple b where b.zmiana = v_kz and b.tabela = t.nazwa and b.nowy;
      if t.klucz = 'kopia' then
        -- A snapshot's copies of rows the change created go; those of rows
        -- it held get back the row as it found it.
        execute format('delete from public.%I m where %s', t.nazwa,
                       concat_ws(' or ', case when t.kz1 then 'm.kz1 = $1' end,
                                 format('(m.kod = any ($2) and $1 in (%s))',
                                        concat_ws(', ', case when t.kz then 'm.kz' end, case when t.kz2 then 'm.kz2' end,
                                                  case when t.kz1 then 'm.kz1' end))))
          using v_kz, coalesce((select array_agg(b.kod) from public.zmiana_stemple b
                                 where b.zmiana = v_kz and b.tabela = 'm_' || substr(t.nazwa, 3) and b.nowy), '{}');
        execute format('update public.%1$I m set (%2$s) = (select %2$s from (select (k.r).*) r) '
                       'from public.zmiana_stemple b cross join lateral (select b.wiersz::public.%4$I as r offset 0) k '
                       'where b.zmiana = $1 and b.tabela = $2 and b.wiersz is not null '
                       'and m.kod = b.kod and $1 in (%3$s)', t.nazwa, t.kolumny,
                       concat_ws(', ', case when t.kz then 'm.kz' end, case when t.kz2 then 'm.kz2' end),
                       'm_' || substr(t.nazwa, 3))
          using v_kz, 'm_' || substr(t.nazwa, 3);
        continue;
      end if;
      nowe_w := case when t.kz1 then 'm.kz1 = $1 or m.kod = any ($2)' else 'm.kod = any ($2)' end;
      if t.nazwa = 'm_grupa' then
        -- The pairs of the marriages it made or changed, for their locks below.
        select array_agg(x.a), array_agg(x.b) into pary_a, pary_b
          from (select min(g.osoba) as a, max(g.osoba) as b
                  from public.M_GRUPA g
                 where g.kgr in (select g2.kgr from public.M_GRUPA g2 where g2.kz1 = v_kz
                                 union select g2.kgr from public.M_GRUPA g2
                                        where g2.kod = any (array(select b.kod from public.zmiana_stemple b
                                                                   where b.zmiana = v_kz and b.tabela = 'm_grupa'))
                                 union select (b.wiersz::public.M_GRUPA).kgr from public.zmiana_stemple b
                                        where b.zmiana = v_kz and b.tabela = 'm_grupa' and b.wiersz is not null)
                 group by g.kgr
                having count(*) = 2) x;
      end if;
      execute format('select array_agg(m.kod) from public.%I m where %s', t.nazwa, nowe_w)
        into klucze using v_kz, coalesce(dodane, '{}');
      continue when klucze is null;
      if t.odwolania is not null and not (t.kz or t.kz1 or t.kz2) then
        execute format('select array_agg(m.kod) from public.%I m where m.kod = any ($2) and (%s)', t.nazwa, t.odwolania)
          into zachowane using v_kz, klucze;
      elsif t.odwolania is not null then
        execute format('with u as (update public.%I m set %s where m.kod = any ($2) and (%s) returning m.kod) '
                       'select array_agg(u.kod) from u', t.nazwa,
                       concat_ws(', ', case when t.kz1 then 'kz1 = 1' end,
                                 case when t.kz2 then 'kz2 = case when m.kz2 = $1 then 1 else m.kz2 end' end,
                                 case when t.kz then 'kz = case when m.kz = $1 then null else m.kz end' end),
                       t.odwolania)
          into zachowane using v_kz, klucze;
      end if;
      execute format('delete from public.%I m where m.kod = any ($1) and m.kod <> all ($2)', t.nazwa)
        using klucze, coalesce(zachowane, '{}');
      zachowane := null;
      -- Their versions.
      if t.historia is not null then
        execute format('delete from public.%I s where s.kod = any ($2) and (s.kz1 = $1 or s.kz2 = $1)', t.historia)
          using v_kz, klucze;
      end if;
    end loop;

    -- The rows it modified, closed or deleted, as it found them: rows
    -- referred to first.
    for t in select * from jsonb_to_recordset(coalesce(tabele, '[]'))
                        as x(nazwa text, klucz text, historia text, poziom integer, kolumny text, wartosci text,
                             rodzice text)
              where x.klucz = 'kod' order by x.poziom desc, x.nazwa loop
      kolumny := t.kolumny;
      wartosci := t.wartosci;
      execute format('update public.%1$I m set (%2$s) = (select %2$s from (select (k.r).*) r) '
                     'from public.zmiana_stemple b cross join lateral (select b.wiersz::public.%1$I as r offset 0) k '
                     'where b.zmiana = $1 and b.tabela = $2 and b.wiersz is not null '
                     'and m.kod = b.kod', t.nazwa, kolumny)
        using v_kz, t.nazwa;
      -- A row it deleted comes back unless what it refers to went since,
      -- saved after the change: that is not undone.
      execute format('insert into public.%1$I (kod, %2$s) overriding system value '
                     'select r.kod, %3$s from public.zmiana_stemple b '
                     'cross join lateral (select (k.r).* from (select b.wiersz::public.%1$I as r offset 0) k) r '
                     'where b.zmiana = $1 and b.tabela = $2 and b.wiersz is not null '
                     'and not exists (select 1 from public.%1$I m where m.kod = b.kod)%4$s', t.nazwa, kolumny, wartosci,
                     ' and ' || t.rodzice)
        using v_kz, t.nazwa;
      -- The versions it made of them, and of rows it created and deleted.
      if t.historia is not null then
        execute format('delete from public.%I s where s.kz = $1', t.historia) using v_kz;
        execute format('delete from public.%I s where s.kod = any (array(select b.kod from public.zmiana_stemple b '
                       'where b.zmiana = $1 and b.tabela = $2)) and (s.kz1 = $1 or s.kz2 = $1)', t.historia)
          using v_kz, t.nazwa;
      end if;
    end loop;
  exception
    when foreign_key_violation or unique_violation or not_null_violation or check_violation then
      get stacked diagnostics v_tabela = table_name, opis = message_text;
      if opis like 'Zmiany % nie można porzucić:%' then
        raise exception '%', opis using errcode = 'foreign_key_violation';
      end if;
      raise exception 'Zmiany % nie można porzucić: przywrócone wiersze (%) nie zgadzałyby się z rejestrem, '
                      'jaki jest teraz. Nic nie zmieniono.', v_kz, public.opis_rodzaju(coalesce(v_tabela, ''))
        using errcode = 'foreign_key_violation';
  end;

  -- The locks of the pairs whose marriage went with it.
  if pary_a is not null then
    delete from public.malzenstwo_blokada k
     using unnest(pary_a, pary_b) p(a, b)
     where k.osoba1 = p.a and k.osoba2 = p.b
       and not exists (select 1
                         from public.M_GRUPA g1
                         join public.M_GRUPA g2 on g2.kgr = g1.kgr and g2.kod <> g1.kod
                        where g1.osoba = p.a and g2.osoba = p.b
                          and not exists (select 1 from public.M_OSP o where o.kod = g1.kgr)
                          and (select count(*) from public.M_GRUPA g3 where g3.kgr = g1.kgr) = 2);
  end if;
  -- The names, registers and courts its saves added stay: they are names,
  -- harmless beside the rows using them, and another clerk's row may use
  -- one by now without a lock the abandonment could wait for.
  delete from public.zmiana_stemple s where s.zmiana = v_kz;
  delete from public.zmiana_tabele s where s.zmiana = v_kz;
  perform public.db_przenoszenie_kto(false);

  update public.M_ZMIANA set stan = 11 where kod = v_kz;
  return 0;
end $$;
select db_function_right('zmiana_porzuc', 'brak');

-- Read from public.odwolania now.
drop function if exists zmiana_adresy();

-- How an abandonment's refusal names a table without change stamps (the
-- change's row its rows refer to is named as every refusal names a row).
create or replace function zmiana_porzuc_tabela(tabela text) returns text
  language sql immutable as $$
  select case lower(tabela) when 'm_raty' then 'raty' when 'm_dzierzawa' then 'dzierżawy'
                            when 'm_slownik_unik_elem' then 'wpisy słownika nazw unikalnych'
                            when 'm_adres_koresp' then 'adresy korespondencyjne'
                            when 'm_files' then 'pliki dokumentów'
                            else 'wiersze tabeli ' || lower(tabela) end
$$;
select db_function_right('zmiana_porzuc_tabela', 'brak');


-- Abandons register change kz for the operator: the changes right, and only
-- a change the operator opened (the owner of the database any change) that
-- no other program holds open; an update run's change is abandoned only with
-- its run (IMP_PORZUC).
create or replace function M_porzuc_zmiane(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  zmiana constant integer := kz;
  v_kto text;
  v_kto_oid oid;
begin
  if zmiana is null or zmiana < 2 then
    raise exception 'Nie wskazano zmiany do porzucenia.';
  end if;
  if not public.db_ma_prawo('m_zmiana') then
    raise exception 'Brak uprawnień do zmian w rejestrze: nie można porzucić zmiany %.', zmiana;
  end if;
  -- Not for update: a foreign key's check of another's link to the change
  -- (for key share) must not hold the opener up.
  select z.kto, z.kto_oid into v_kto, v_kto_oid from public.M_ZMIANA z where z.kod = zmiana for no key update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', zmiana;
  end if;
  if exists (select 1 from public.IMPORT i where i.kod = zmiana) then
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: porzucić ją można tylko, '
                    'porzucając tę aktualizację.', zmiana;
  end if;
  if not public.zmiana_operatora(v_kto_oid) and not public.db_jest_wlascicielem(session_user) then
    raise exception '%', public.opis_cudzej_zmiany(zmiana, v_kto, 'porzucić ją może tylko on');
  end if;
  -- Not under a program that has it open (a session of its own may).
  if public.zmiana_trzymajacy(zmiana) <> pg_catalog.pg_backend_pid() then
    raise exception 'Zmiana % jest otwarta w innym programie operatora %: porzucić ją można tylko tam '
                    'albo po zamknięciu tamtego programu.', zmiana, v_kto;
  end if;
  return public.zmiana_porzuc(zmiana);
end $$;
-- The changes right is checked inside, with the reason in Polish.
select db_function_right('m_porzuc_zmiane', 'dostep');

-- The file of a document (returns 0). One document, one file: a file stored again
-- replaces the earlier one. The length must be that of the content, so that
-- a truncated transfer is never stored as a whole file; the operator is the
-- one connected, whoever the caller names.
create or replace function FILESUploadFile(file_id integer, file_name varchar(255) default null,
                                           file_length integer default null,
                                           file_content bytea default null,
                                           person varchar(100) default null)
  returns integer
  language plpgsql as $$
#variable_conflict use_variable
declare
  dlugosc integer := coalesce(octet_length(file_content), 0);
begin
  if file_id is null then
    raise exception 'Nie wskazano dokumentu pliku.';
  end if;
  if not exists (select 1 from M_DOKUMENT d where d.kod = file_id) then
    raise exception 'Dokument % nie istnieje.', file_id;
  end if;
  if nullif(trim(file_name), '') is null then
    raise exception 'Nie podano nazwy pliku.';
  end if;
  if file_length is not null and file_length <> dlugosc then
    raise exception 'Długość pliku (% B) nie zgadza się z przesłaną treścią (% B).',
      file_length, dlugosc;
  end if;
  delete from M_Files f where f.File_Id = file_id;
  insert into M_Files (File_Id, File_Name, File_Length, File_Upload_Date, File_Content, Person)
  values (file_id, file_name, dlugosc, localtimestamp(3), coalesce(file_content, ''::bytea),
          session_user);
  return 0;
end $$;

create or replace function FILESDownloadFile(file_id integer)
  returns table (File_Name varchar, File_Content bytea)
  language sql stable as $$
  select f.File_Name::varchar, f.File_Content from M_Files f where f.File_Id = $1
$$;

-- Returns the number of files removed (0 or 1).
create or replace function FILESDelete(file_id integer) returns integer
  language sql as $$
  with usuniete as (delete from M_Files f where f.File_Id = $1 returning 1)
  select count(*)::integer from usuniete
$$;
