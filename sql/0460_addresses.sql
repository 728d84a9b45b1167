-- Places, streets and the addresses of parcels.
--
-- A place or a street that anything still uses is not deleted: the clerk is
-- told what uses it (the foreign keys alone would refuse with a technical
-- message, and a place's unused streets would not be named as the reason).

-- "<what>, bo jest używana (adresy: 3, ulice: 2)." of the uses that count
-- more than none; NULL when there are none.
create or replace function m_opis_uzycia(co text, nazwy text[], liczby bigint[]) returns text
  language sql immutable as $$
  select co || ', bo jest używana (' || string_agg(u.nazwa || ': ' || u.liczba, ', ' order by u.i) || ').'
    from unnest(nazwy, liczby) with ordinality as u(nazwa, liczba, i)
   where u.liczba > 0
  having count(*) > 0
$$;

-- Why the street cannot be deleted; NULL when nothing uses it.
create or replace function M_uzycie_ulicy(ku integer) returns text
  language sql stable as $$
  select public.m_opis_uzycia('Nie można usunąć ulicy „' || coalesce(nullif(btrim(u.nazwa), ''), '(bez nazwy)') || '”',
                       array['adresy', 'adresy korespondencyjne'],
                       array[(select count(*) from public.M_ADRES a where a.ku = u.kod),
                             (select count(*) from public.M_ADRES_KORESP k where k.ku = u.kod)])
    from public.M_ULICA u where u.kod = $1
$$;

-- Why the place cannot be deleted; NULL when nothing uses it. Its streets
-- count even when unused: they go first, one by one.
create or replace function M_uzycie_miejscowosci(km integer) returns text
  language sql stable as $$
  select public.m_opis_uzycia('Nie można usunąć miejscowości „' || coalesce(m.nazwa, '') || '”',
                       array['ulice', 'adresy', 'adresy korespondencyjne'],
                       array[(select count(*) from public.M_ULICA u where u.km = m.kod),
                             (select count(*) from public.M_ADRES a join public.M_ULICA u on u.kod = a.ku where u.km = m.kod),
                             (select count(*) from public.M_ADRES_KORESP k where k.km = m.kod)])
    from public.M_miasto m where m.kod = $1
$$;

create or replace function m_slownik_adresow_przed_usunieciem() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  v_powod text := case when tg_table_name = 'm_ulica' then public.M_uzycie_ulicy(old.kod)
                       else public.M_uzycie_miejscowosci(old.kod) end;
begin
  if v_powod is not null then
    raise exception '%', v_powod using errcode = 'foreign_key_violation';
  end if;
  return old;
end $$;

create trigger m_ulica_przed_usunieciem before delete on M_ULICA
  for each row execute function m_slownik_adresow_przed_usunieciem();
create trigger m_miasto_przed_usunieciem before delete on M_miasto
  for each row execute function m_slownik_adresow_przed_usunieciem();

-- The street lists are read by place in name order.
create index m_ulica_km_nazwa on M_ULICA (km, nazwa);
