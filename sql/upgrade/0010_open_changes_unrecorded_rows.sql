-- The rows an open change's program wrote in the tables without stamps
-- (instalments M_RATY, leases M_DZIERZAWA, correspondence addresses
-- M_ADRES_KORESP), for a database of a version that kept no record of them:
-- instalments and leases before the references were declared (no table
-- odwolania_bez_klucza), correspondence addresses before the columns holding
-- none were (no table odwolania_pominiete). This version lists them in
-- zmiana_stemple, new rows by key (nowy), so that abandoning the change
-- takes them away.
--
-- The old version left of such a row only who made it and when (kto1,
-- data1, which its server filled in). A row is taken as made in open change
-- Z when its opener made it, after Z was opened, while Z was the only change
-- of his that was open (started before and not ended by then: his program
-- held one change at a time, so the row is Z's work or work outside any
-- change), and it refers to a row Z made or took (a holder, a parcel, a
-- person: what its saves of those rows wrote beside them). A row Z changed
-- or deleted has no former version anywhere: it cannot come back. Every open
-- change that may have done so (it made or took such a row) is named in the
-- upgrade's notes (pg_temp.h_uwagi), with the count of rows that go with it.
do $$
declare
  t record;
  n integer;
  cele text[];
  bez_stempli text[] := '{}';
  import constant boolean := pg_catalog.to_regclass('public.import') is not null;
begin
  if pg_catalog.to_regclass('public.odwolania_bez_klucza') is null then
    bez_stempli := array['m_raty', 'm_dzierzawa'];
  end if;
  if pg_catalog.to_regclass('public.odwolania_pominiete') is null then
    bez_stempli := bez_stempli || 'm_adres_koresp'::text;
  end if;
  if bez_stempli = '{}' then
    return;
  end if;

  create temp table h_otwarte on commit drop as
  select z.kod, z.kto, z.data_start, false as dotyka
    from public.m_zmiana z
   where z.stan in (0, 1) and z.kto is not null and z.data_start is not null
     and (not import or not exists (select 1 from public.import i where i.kod = z.kod));

  -- The references to the rows a change makes or takes: table, column, the
  -- table referred to, and the kinds of object the column holds there.
  create temp table h_odwolania on commit drop as
  select x.tabela, x.kolumna, x.cel, x.rodzaj, x.rodzaje
    from (values ('m_raty', 'kodp', 'm_podmiot', null, null::integer[]),
                 ('m_raty', 'kodd', 'm_dzialka', null, null),
                 ('m_dzierzawa', 'kodp', 'm_podmiot', null, null),
                 ('m_dzierzawa', 'kod_dzialka', 'm_dzialka', null, null),
                 ('m_adres_koresp', 'obiekt', 'm_osf', 'rodzaj_obiekt', '{1}'::integer[]))
           x(tabela, kolumna, cel, rodzaj, rodzaje)
   where x.tabela = any (bez_stempli) and pg_catalog.to_regclass('public.' || x.tabela) is not null;
  for t in select * from pg_temp.h_odwolania x order by x.tabela, x.kolumna loop
    execute pg_catalog.format($q$
      with w as (
        insert into public.zmiana_stemple (zmiana, tabela, kod, nowy)
        select z.kod, %1$L, r.kod, true
          from public.%1$I r
          join pg_temp.h_otwarte z on z.kto = r.kto1 and r.data1 >= z.data_start
         where %5$s
           and not exists (select 1 from public.m_zmiana y
                            where y.kto = z.kto and y.kod <> z.kod and y.data_start <= r.data1
                              and (y.data_end is null or y.data_end >= r.data1))
           and (exists (select 1 from public.%3$I m where m.kod = r.%2$I and z.kod in (m.kz, m.kz1, m.kz2))
                or exists (select 1 from public.zmiana_stemple b
                            where b.zmiana = z.kod and b.tabela = %3$L and b.kod = r.%2$I))
        on conflict do nothing
        returning zmiana)
      select pg_catalog.count(*)::integer from w$q$,
      t.tabela, t.kolumna, t.cel, t.rodzaj,
      case when t.rodzaj is null then 'true'
           else pg_catalog.format('r.%I = any (%L::integer[])', t.rodzaj, t.rodzaje) end)
      into n;
    continue when n = 0;
    insert into public.zmiana_tabele (zmiana, tabela)
    select distinct b.zmiana, b.tabela from public.zmiana_stemple b
     where b.tabela = t.tabela and b.nowy and b.zmiana in (select z.kod from pg_temp.h_otwarte z)
    on conflict do nothing;
  end loop;

  -- The open changes that made or took a row such rows refer to (or wrote
  -- such rows, above): named.
  cele := array(select distinct x.cel from pg_temp.h_odwolania x);
  for t in select x.cel from pg_catalog.unnest(cele) x(cel) loop
    execute pg_catalog.format('update pg_temp.h_otwarte z set dotyka = true where not z.dotyka and exists ('
                              'select 1 from public.%I m where z.kod in (m.kz, m.kz1, m.kz2))', t.cel);
  end loop;
  update pg_temp.h_otwarte z set dotyka = true
   where exists (select 1 from public.zmiana_stemple b
                  where b.zmiana = z.kod and b.tabela = any (bez_stempli || cele));
  insert into pg_temp.h_uwagi (opis)
  select pg_catalog.format('Zmiana %s (operator %s), otwarta przed aktualizacją w wersji, która nie zachowywała '
                           'poprzedniej postaci %s: porzucona, usunie te z nich, które w niej dodano (%s), lecz tych, '
                           'które zmieniła lub usunęła, nie przywróci; sprawdź je po jej porzuceniu.',
                           z.kod, z.kto,
                           pg_catalog.array_to_string(array(select case x when 'm_raty' then 'rat'
                                                                              when 'm_dzierzawa' then 'dzierżaw'
                                                                              else 'adresów korespondencyjnych' end
                                                              from pg_catalog.unnest(bez_stempli) x), ', '),
                           (select pg_catalog.count(*) from public.zmiana_stemple b
                             where b.zmiana = z.kod and b.tabela = any (bez_stempli) and b.nowy))
    from pg_temp.h_otwarte z
   where z.dotyka
   order by z.kod;
end $$;
