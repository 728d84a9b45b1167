-- Nor does anybody lock the rows of another's open change in a table with
-- only some of the stamps (an address, a land-use group of the dictionary,
-- a lease's history, an update's record of changes) or with none, whose rows
-- a program holding a change wrote as its work (instalments, leases,
-- correspondence addresses: zmiana_tabele_sesji). As on the tables with all
-- stamps (zmiana_wiersze_polityki), the update policy, which the server
-- applies to select ... for update / share as well, refuses another's lock
-- at once, in Polish, naming the row, before it is taken.

-- Whether the session's operator may lock or update the row kod of table
-- tabela (one without stamps) that an open change may hold: the change's
-- own opener only. With the owner's rights: the rows changes hold are kept
-- where no operator reads them. The policies never run for the owner.
create or replace function public.zmiana_wiersz_sesji_wolny(p_tabela text, p_kod integer, p_wiersz anyelement)
  returns boolean
  language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  z record;
begin
  select m.kod, m.kto into z
    from public.M_ZMIANA m
    join public.zmiana_stemple b on b.zmiana = m.kod and b.tabela = p_tabela and b.kod = p_kod
   where m.stan in (0, 1)
     and (not public.zmiana_operatora(m.kto_oid) or exists (select 1 from public.IMPORT i where i.kod = m.kod))
   order by m.kod
   limit 1;
  if z.kod is null then
    return true;
  end if;
  perform public.zmiana_odmowa(p_tabela, pg_catalog.jsonb_build_array(pg_catalog.jsonb_build_object(
            'zmiana', z.kod, 'kto', z.kto, 'wiersz', pg_catalog.to_jsonb(p_wiersz))));
  return false;
end $$;
select db_function_right('zmiana_wiersz_sesji_wolny', 'dostep');

-- On every such table, by the catalogue: run again by the last file of every
-- load and upgrade, so that a table added later gets them.
create or replace function public.zmiana_wiersze_polityki_czesciowe() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
begin
  for t in select s.tabela::regclass as tabela, s.nazwa,
                  pg_catalog.concat_ws(', ', case when s.kz then 'kz' end, case when s.kz1 then 'kz1' end,
                                       case when s.kz2 then 'kz2' end) as stemple,
                  pg_catalog.format('%s, %s, %s', case when s.kz then 'kz' else 'null' end,
                                    case when s.kz1 then 'kz1' else 'null' end,
                                    case when s.kz2 then 'kz2' else 'null' end) as argumenty
             from public.zmiana_tabele_stemplowane() s
            where s.klucz = 'kod' and not (s.kz and s.kz1 and s.kz2 and s.nazwa like 'm\_%')
           union all
           select s.tabela::regclass, s.nazwa, null, null
             from public.zmiana_tabele_sesji() s
            where s.tabela not in (select x.tabela from public.zmiana_tabele_stemplowane() x)
            order by 2 loop
    execute pg_catalog.format('alter table %s enable row level security', t.tabela);
    execute pg_catalog.format('drop policy if exists zmiana_czyta on %s', t.tabela);
    execute pg_catalog.format('create policy zmiana_czyta on %s for select using (true)', t.tabela);
    execute pg_catalog.format('drop policy if exists zmiana_dodaje on %s', t.tabela);
    execute pg_catalog.format('create policy zmiana_dodaje on %s for insert with check (true)', t.tabela);
    execute pg_catalog.format('drop policy if exists zmiana_usuwa on %s', t.tabela);
    execute pg_catalog.format('create policy zmiana_usuwa on %s for delete using (true)', t.tabela);
    execute pg_catalog.format('drop policy if exists zmiana_blokuje on %s', t.tabela);
    if t.stemple is not null then
      execute pg_catalog.format(
        'create policy zmiana_blokuje on %1$s for update using ('
        'not (array[%3$s] && (select coalesce(pg_catalog.array_agg(z.kod), ''{}'') '
        'from public.M_ZMIANA z where z.stan in (0, 1))) '
        'or public.zmiana_wiersz_wolny(%2$L, %4$s, %1$s)) with check (true)', t.tabela, t.nazwa, t.stemple, t.argumenty);
    else
      execute pg_catalog.format(
        'create policy zmiana_blokuje on %1$s for update using ('
        'not exists (select 1 from public.M_ZMIANA z where z.stan in (0, 1)) '
        'or public.zmiana_wiersz_sesji_wolny(%2$L, kod, %1$s)) with check (true)', t.tabela, t.nazwa);
    end if;
  end loop;
end $$;
select db_function_right('zmiana_wiersze_polityki_czesciowe', 'brak');
select zmiana_wiersze_polityki_czesciowe();
