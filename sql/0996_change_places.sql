-- The places of current rows that an open change's rows hold (after the
-- change stamps of 0995_change_stamps.sql, and the rules of open changes'
-- rows of 0992_open_change_rows.sql, whose refusal it uses).

-- The key of a unique index (columns kolumny) as the triggers below look
-- for its rows: the condition on the table's rows (r) and on rows kept as
-- text in zmiana_stemple (k.r), each of them equal to the new row ($1).
-- Null when the new row holds a null in the key: it takes no place.
create or replace function zmiana_miejsce_klucz(nowy jsonb, kolumny text[], out warunek text, out warunek_obrazu text)
  language sql stable set search_path = public, pg_temp as $$
  select pg_catalog.string_agg(pg_catalog.format(' and r.%1$I = ($1).%1$I', k.kolumna), '' order by k.n),
         pg_catalog.string_agg(pg_catalog.format(' and (k.r).%1$I = ($1).%1$I', k.kolumna), '' order by k.n)
    from pg_catalog.unnest(kolumny) with ordinality k(kolumna, n)
  having pg_catalog.bool_and(coalesce(nowy -> k.kolumna, 'null'::jsonb) <> 'null'::jsonb)
$$;
select db_function_right('zmiana_miejsce_klucz', 'brak');

-- The first row of the key (warunek_obrazu, on nowy: the new row) that an
-- open change other than those of wlasne deleted or moved off it, as the
-- change keeps it for its abandonment (zmiana_stemple): the change (kod),
-- its opener (kto) and the row (wiersz); no row when none. Only one that
-- was current when kept, where biezace.
create or replace function zmiana_miejsce_obraz(tabela regclass, warunek_obrazu text, nowy anyelement,
                                                wlasne integer[], biezace boolean)
  returns table (kod integer, kto text, wiersz jsonb)
  language plpgsql stable set search_path = public, pg_temp as $$
begin
  return query execute pg_catalog.format(
      'select m.kod, m.kto::text, pg_catalog.to_jsonb(k.r) '
      '  from public.zmiana_stemple b '
      '  cross join lateral (select b.wiersz::public.%1$I as r offset 0) k '
      '  join public.M_ZMIANA m on m.kod = b.zmiana and m.stan in (0, 1) '
      ' where b.tabela = %1$L and b.wiersz is not null%2$s%3$s '
      '   and b.kod is distinct from ($1).kod and b.zmiana <> all ($2) '
      ' order by b.zmiana, b.kod '
      ' limit 1', (select c.relname from pg_catalog.pg_class c where c.oid = tabela),
      case when biezace then ' and (k.r).kz is null' else '' end, warunek_obrazu)
    using nowy, wlasne;
end $$;
select db_function_right('zmiana_miejsce_obraz', 'brak');

-- Refuses row nowy of table tabela the place that change kod of kto holds:
-- what the change did (co) to its row wiersz there.
create or replace function zmiana_miejsce_odmowa(tabela regclass, nowy jsonb, kod integer, kto text, co text,
                                                 wiersz jsonb) returns void
  language plpgsql set search_path = public, pg_temp as $$
begin
  raise exception 'To miejsce (%) trzyma otwarta %: % w niej % i porzucenie zmiany przywróci ten '
                  'wiersz. Do jej zakończenia lub porzucenia taki wiersz zapisuje się tylko w niej.',
    public.opis_wiersza(tabela, nowy), public.opis_zmiany_otwartej(kod, kto), co, public.opis_wiersza(tabela, wiersz)
    using errcode = 'insufficient_privilege';
end $$;
select db_function_right('zmiana_miejsce_odmowa', 'brak');

-- The place of a row an open change closed, deleted or moved off its key.
-- Such a row is current there again when the change is abandoned; where a
-- unique index over current rows (kz is null) keeps one current row a key,
-- a row made current under that key meanwhile by anyone but the change
-- would make the abandonment fail. So while the change is open, a row that
-- becomes current under such a key is written only in that change (kz1 or
-- kz2 the change), and anyone else is told which change holds the place.
-- The rows of the key are locked shared first: a close or delete still in
-- progress is waited for and then seen, an abandonment in progress is
-- waited for and the row it reopens then meets the unique index as any
-- current row does. The index's columns come as the trigger's arguments.
-- With the owner's rights: what a change kept of the rows it took is
-- nobody else's to read.
create or replace function zmiana_miejsce() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  nowy constant jsonb := pg_catalog.to_jsonb(new);
  warunek text;
  warunek_obrazu text;
  w record;
  z record;
begin
  if public.db_przenoszenie_trwa() then
    return new;
  end if;
  select k.warunek, k.warunek_obrazu into warunek, warunek_obrazu
    from public.zmiana_miejsce_klucz(nowy, tg_argv) k;
  if warunek is null then
    return new; -- a key with a null takes no place of a unique index
  end if;
  select null::integer as kod into z;
  -- Rows of the key an open change closed.
  for w in execute pg_catalog.format(
      'select r.kz, pg_catalog.to_jsonb(r) as wiersz from public.%I r '
      'where (r.kz is null or r.kz > 1) and r.kod is distinct from ($1).kod%s order by r.kod for share of r',
      tg_table_name, warunek)
    using new
  loop
    continue when w.kz is null or w.kz = new.kz1 or w.kz = new.kz2;
    select m.kod, m.kto, w.wiersz, 'zamknięto' as co
      into z
      from public.M_ZMIANA m where m.kod = w.kz and m.stan in (0, 1);
    exit when z.kod is not null;
  end loop;
  -- Current rows of the key an open change deleted, or moved off the key:
  -- kept whole for its abandonment, which puts them back where they were.
  -- Read after the rows above were waited for, so a delete committed
  -- meanwhile is seen.
  if z.kod is null then
    select o.kod, o.kto, o.wiersz, 'usunięto lub zmieniono' as co into z
      from public.zmiana_miejsce_obraz(tg_relid, warunek_obrazu, new,
                                       pg_catalog.array_remove(array[new.kz1, new.kz2], null), true) o;
  end if;
  if z.kod is not null then
    perform public.zmiana_miejsce_odmowa(tg_relid, nowy, z.kod, z.kto, z.co, z.wiersz);
  end if;
  return new;
end $$;
select db_function_right('zmiana_miejsce', 'brak');

-- The place of a row an open change deleted or moved off its key, where a
-- unique index over all rows of its table keeps one row a key (a document's
-- one file, a person's one correspondence address): as above, the rows of
-- the key are locked shared first, and a row that would take the place is
-- written only in that change (by a program holding it, or stamped with it),
-- so that its abandonment always finds the place free. The index's columns
-- come as the trigger's arguments.
create or replace function zmiana_miejsce_unikalne() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  nowy constant jsonb := pg_catalog.to_jsonb(new);
  warunek text;
  warunek_obrazu text;
  wlasne integer[];
  z record;
begin
  if public.db_przenoszenie_trwa() then
    return new;
  end if;
  select k.warunek, k.warunek_obrazu into warunek, warunek_obrazu
    from public.zmiana_miejsce_klucz(nowy, tg_argv) k;
  if warunek is null then
    return new; -- a key with a null takes no place of a unique index
  end if;
  -- A delete or a move of the key still in progress is waited for.
  execute pg_catalog.format('select pg_catalog.count(*) from (select 1 from public.%I r where true%s for share of r) x',
                            tg_table_name, warunek)
    using new;
  -- The changes the row is written in: the one its session holds, or
  -- those it is stamped with.
  wlasne := pg_catalog.array_remove(array[public.zmiana_sesji(), (nowy ->> 'kz1')::integer, (nowy ->> 'kz2')::integer], null);
  select o.kod, o.kto, o.wiersz into z
    from public.zmiana_miejsce_obraz(tg_relid, warunek_obrazu, new, wlasne, false) o;
  if z.kod is not null then
    perform public.zmiana_miejsce_odmowa(tg_relid, nowy, z.kod, z.kto, 'usunięto lub zmieniono', z.wiersz);
  end if;
  return new;
end $$;
select db_function_right('zmiana_miejsce_unikalne', 'brak');

-- On every register table with a unique index over its current rows, for
-- each such index, and on every table a change's abandonment puts back with
-- a unique index over all its rows: by the catalogue, so that an index
-- added later gets it by running this again.
create or replace function zmiana_miejsca_wyzwalacze() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
  argumenty text;
  rozne text;
begin
  for t in
    select c.oid::pg_catalog.regclass as tabela, x.indexrelid::pg_catalog.regclass::text as indeks,
           (select pg_catalog.array_agg(a.attname::text order by k.n)
              from pg_catalog.unnest(x.indkey::pg_catalog.int2[]) with ordinality k(attnum, n)
              join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum) as kolumny
      from pg_catalog.pg_index x
      join pg_catalog.pg_class c on c.oid = x.indrelid
     where c.relnamespace = 'public'::pg_catalog.regnamespace and c.relkind in ('r', 'p')
       and x.indisunique and x.indpred is not null and 0 <> all (x.indkey::pg_catalog.int2[])
       and pg_catalog.pg_get_expr(x.indpred, x.indrelid) ~* '^\(*kz IS NULL\)*$'
       and (select pg_catalog.count(*) from pg_catalog.pg_attribute a
             where a.attrelid = c.oid and a.attname in ('kod', 'kz', 'kz1', 'kz2') and not a.attisdropped) = 4
  loop
    select pg_catalog.string_agg(pg_catalog.quote_literal(k), ', '),
           -- One flat "or" (not row() is distinct from row(), which the server
           -- keeps nested): the condition reads back the same after a dump.
           pg_catalog.string_agg(pg_catalog.format('old.%1$I is distinct from new.%1$I', k), ' or ')
      into argumenty, rozne
      from pg_catalog.unnest(t.kolumny) k;
    execute pg_catalog.format('create or replace trigger %I before insert on %s for each row when (new.kz is null) '
                              'execute function public.zmiana_miejsce(%s)', t.indeks || '_miejsce_ins', t.tabela,
                              argumenty);
    execute pg_catalog.format('create or replace trigger %I before update on %s for each row '
                              'when (new.kz is null and (old.kz is not null or %s)) '
                              'execute function public.zmiana_miejsce(%s)', t.indeks || '_miejsce_upd', t.tabela,
                              rozne, argumenty);
  end loop;
  for t in
    select c.oid::pg_catalog.regclass as tabela, x.indexrelid::pg_catalog.regclass::text as indeks,
           (select pg_catalog.array_agg(a.attname::text order by k.n)
              from pg_catalog.unnest(x.indkey::pg_catalog.int2[]) with ordinality k(attnum, n)
              join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum) as kolumny
      from pg_catalog.pg_index x
      join pg_catalog.pg_class c on c.oid = x.indrelid
     where c.relnamespace = 'public'::pg_catalog.regnamespace and c.relkind in ('r', 'p')
       and x.indisunique and not x.indisprimary and x.indpred is null and 0 <> all (x.indkey::pg_catalog.int2[])
       and (c.oid in (select s.tabela from public.zmiana_tabele_sesji() s)
            or c.oid in (select s.tabela from public.zmiana_tabele_stemplowane() s where s.klucz = 'kod'))
  loop
    select pg_catalog.string_agg(pg_catalog.quote_literal(k), ', '),
           pg_catalog.string_agg(pg_catalog.format('old.%1$I is distinct from new.%1$I', k), ' or ')
      into argumenty, rozne
      from pg_catalog.unnest(t.kolumny) k;
    execute pg_catalog.format('create or replace trigger %I before insert on %s for each row '
                              'execute function public.zmiana_miejsce_unikalne(%s)', t.indeks || '_miejsce_ins',
                              t.tabela, argumenty);
    execute pg_catalog.format('create or replace trigger %I before update on %s for each row when (%s) '
                              'execute function public.zmiana_miejsce_unikalne(%s)', t.indeks || '_miejsce_upd',
                              t.tabela, rozne, argumenty);
  end loop;
end $$;
select db_function_right('zmiana_miejsca_wyzwalacze', 'brak');

select zmiana_miejsca_wyzwalacze();

-- A row of an open change deleted by anyone but its change is refused by
-- zmiana_wlasnosc once the statement is done; the keys referring to the row
-- (a parcel's details) would refuse it before that, in the server's words,
-- naming a key. So a row of a table that keys refer to, stamped with an open
-- change, is tried as it goes, by the same rule: an after trigger of the row,
-- named to fire before the keys' own checks (which fire by name: capitals
-- first). Skipped for the owner's own statements, as the stamps' check is.
create or replace function zmiana_usuwany() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  stary constant jsonb := pg_catalog.to_jsonb(old);
  stemple constant integer[] := pg_catalog.array_remove(array[(stary ->> 'kz')::integer, (stary ->> 'kz1')::integer,
                                                              (stary ->> 'kz2')::integer], null);
  sesja integer[];
  odmowy jsonb;
begin
  if not exists (select 1 from public.M_ZMIANA z where z.kod = any (stemple) and z.stan in (0, 1)) then
    return null;
  end if;
  sesja := public.zmiany_sesji();
  -- As zmiana_wlasnosc: the change's own opener, writing in person (in a
  -- program, the change it holds), deletes only a row the change made.
  select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_object('zmiana', z.kod, 'kto', z.kto, 'wiersz', stary))
    into odmowy
    from public.M_ZMIANA z
   where z.kod = any (stemple) and z.stan in (0, 1)
     and not (current_user = session_user
              and (public.zmiana_operatora(z.kto_oid) or public.db_jest_wlascicielem(session_user))
              and not exists (select 1 from public.IMPORT i where i.kod = z.kod)
              and (sesja is null or z.kod = any (sesja))
              and (not (stary ? 'kz1') or (stary ->> 'kz1')::integer = z.kod));
  if odmowy is not null then
    perform public.zmiana_odmowa(tg_table_name, odmowy);
  end if;
  return null;
end $$;
select db_function_right('zmiana_usuwany', 'dostep');

-- On every table with change stamps keyed by kod that a foreign key refers to.
create or replace function zmiana_usuwane_wyzwalacze() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
begin
  for t in select s.tabela::pg_catalog.regclass as tabela, s.nazwa, s.kz, s.kz1, s.kz2
             from public.zmiana_tabele_stemplowane() s
            where s.klucz = 'kod'
              and exists (select 1 from pg_catalog.pg_constraint c
                           where c.contype = 'f' and c.confrelid = s.tabela and c.conrelid <> s.tabela)
            order by s.nazwa loop
    execute pg_catalog.format(
      'create or replace trigger %I after delete on %s for each row '
      'when (not pg_catalog.pg_has_role(''pg_database_owner'', ''usage'') and (%s)) '
      'execute function public.zmiana_usuwany()', 'A_' || t.nazwa || '_usuwany', t.tabela,
      pg_catalog.concat_ws(' or ', case when t.kz then 'old.kz > 1' end, case when t.kz1 then 'old.kz1 > 1' end,
                           case when t.kz2 then 'old.kz2 > 1' end));
  end loop;
end $$;
select db_function_right('zmiana_usuwane_wyzwalacze', 'brak');

select zmiana_usuwane_wyzwalacze();
