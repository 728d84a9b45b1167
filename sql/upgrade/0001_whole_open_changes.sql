-- 16254b3 -> 5b4c12e: what an open change keeps of the rows it made and took.
--
-- The older version found the rows a change made by their stamps alone (kz1,
-- or kz/kz2 on a row it had not taken), kept only the stamps of the rows it
-- took in tables with history (their contents were read back from the
-- change's first version of them) and never listed the addresses (M_ADRES)
-- a change made among its tables. The new one reads the rows made otherwise
-- than by kz1 from zmiana_stemple (nowy), the whole row a change took from
-- zmiana_stemple.wiersz, and visits only the tables zmiana_tabele and
-- zmiana_stemple list. So that every change open at the upgrade is ended or
-- abandoned as if made by the new version, all three are written here for
-- the open changes.

alter table public.zmiana_stemple add column nowy boolean not null default false;

-- The rows it took in tables with history, made whole: the row as it is,
-- with the contents of the change's first version of it (the version it
-- superseded) and the stamps it found.
do $$
declare
  t record;
begin
  for t in select distinct b.tabela from public.zmiana_stemple b where b.wiersz is null loop
    continue when pg_catalog.to_regclass('public.' || t.tabela) is null
               or pg_catalog.to_regclass('public.s_' || pg_catalog.substr(t.tabela, 3)) is null;
    execute pg_catalog.format($q$
      update public.zmiana_stemple b
         set wiersz = (select pg_catalog.to_jsonb(m) from public.%1$I m where m.kod = b.kod)
                      || coalesce((select pg_catalog.to_jsonb(v) - 'usun' - 'kz' - 'kz2' - 'datax' - 'ktox'
                                     from public.%2$I v
                                    where v.kod = b.kod and v.kz = b.zmiana and v.usun = 0
                                    order by v.datax, v.ctid limit 1), '{}')
                      || pg_catalog.jsonb_build_object('kz', b.kz, 'kz2', b.kz2, 'datax', b.datax, 'ktox', b.ktox)
       where b.tabela = %1$L and b.wiersz is null$q$, t.tabela, 's_' || pg_catalog.substr(t.tabela, 3));
  end loop;
end $$;

-- The register tables with stamps, as the new version finds them: public,
-- keyed by kod alone, neither history nor the changes' own.
create temp table h_tabele on commit drop as
select c.relname::text as nazwa,
       bool_or(a.attname = 'kz') as kz, bool_or(a.attname = 'kz1') as kz1, bool_or(a.attname = 'kz2') as kz2
  from pg_catalog.pg_class c
  join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
 where c.relnamespace = 'public'::pg_catalog.regnamespace and c.relkind in ('r', 'p')
   and a.attname in ('kz', 'kz1', 'kz2')
   and c.relname not like 's\_%' and c.relname not like 'zmiana\_%'
   and exists (select 1 from pg_catalog.pg_index i
                 join pg_catalog.pg_attribute k on k.attrelid = i.indrelid and k.attnum = i.indkey[0]
                where i.indrelid = c.oid and i.indisprimary and i.indnatts = 1 and k.attname = 'kod')
 group by c.relname;

do $$
declare
  t record;
  otwarte constant integer[] := (select coalesce(pg_catalog.array_agg(z.kod), '{}') from public.m_zmiana z
                                  where z.stan in (0, 1));
begin
  -- Rows it made carrying it otherwise than by kz1 (by kz2 or kz, in a row
  -- it had not taken): noted as made in it. Only in the tables the older
  -- version kept stamps for (all three stamps), where it read them so.
  for t in select * from h_tabele x where x.kz and x.kz1 and x.kz2 loop
    execute pg_catalog.format($q$
      insert into public.zmiana_stemple (zmiana, tabela, kod, nowy)
      select distinct x.z, %1$L, m.kod, true
        from public.%1$I m
       cross join lateral (values (m.kz), (m.kz2)) x(z)
       where x.z = any ($1) and m.kz1 is distinct from x.z
         and not exists (select 1 from public.zmiana_stemple b
                          where b.zmiana = x.z and b.tabela = %1$L and b.kod = m.kod)
      on conflict do nothing$q$, t.nazwa)
      using otwarte;
  end loop;
  -- Every table it made rows in or noted rows of is listed (the addresses
  -- it made were not).
  for t in select * from h_tabele x where x.kz1 loop
    execute pg_catalog.format($q$
      insert into public.zmiana_tabele (zmiana, tabela)
      select distinct m.kz1, %1$L from public.%1$I m where m.kz1 = any ($1)
      on conflict do nothing$q$, t.nazwa)
      using otwarte;
  end loop;
  insert into public.zmiana_tabele (zmiana, tabela)
  select distinct b.zmiana, b.tabela from public.zmiana_stemple b where b.nowy
  on conflict do nothing;
end $$;
