-- Places, streets and the addresses of parcels.
--
-- A place or a street that anything still uses is not deleted: the clerk is
-- told what uses it (the foreign keys alone would refuse with a technical
-- message, and a place's unused streets would not be named as the reason).

-- Why the street cannot be deleted; NULL when nothing uses it.
create or replace function M_uzycie_ulicy(ku integer) returns text
  language plpgsql stable as $$
declare
  v_ku alias for ku;
  v_nazwa text;
  v_adresy bigint;
  v_koresp bigint;
  v_czesci text[] := '{}';
begin
  select coalesce(nullif(btrim(u.nazwa), ''), '(bez nazwy)') into v_nazwa from M_ULICA u where u.kod = v_ku;
  select count(*) into v_adresy from M_ADRES a where a.ku = v_ku;
  select count(*) into v_koresp from M_ADRES_KORESP k where k.ku = v_ku;
  if v_adresy > 0 then
    v_czesci := v_czesci || ('adresy: ' || v_adresy);
  end if;
  if v_koresp > 0 then
    v_czesci := v_czesci || ('adresy korespondencyjne: ' || v_koresp);
  end if;
  if cardinality(v_czesci) = 0 then
    return null;
  end if;
  return 'Nie można usunąć ulicy „' || coalesce(v_nazwa, '') || '”, bo jest używana ('
         || array_to_string(v_czesci, ', ') || ').';
end $$;

-- Why the place cannot be deleted; NULL when nothing uses it. Its streets
-- count even when unused: they go first, one by one.
create or replace function M_uzycie_miejscowosci(km integer) returns text
  language plpgsql stable as $$
declare
  v_km alias for km;
  v_nazwa text;
  v_ulice bigint;
  v_adresy bigint;
  v_koresp bigint;
  v_czesci text[] := '{}';
begin
  select m.nazwa into v_nazwa from M_miasto m where m.kod = v_km;
  select count(*) into v_ulice from M_ULICA u where u.km = v_km;
  select count(*) into v_adresy from M_ADRES a join M_ULICA u on u.kod = a.ku where u.km = v_km;
  select count(*) into v_koresp from M_ADRES_KORESP k where k.km = v_km;
  if v_ulice > 0 then
    v_czesci := v_czesci || ('ulice: ' || v_ulice);
  end if;
  if v_adresy > 0 then
    v_czesci := v_czesci || ('adresy: ' || v_adresy);
  end if;
  if v_koresp > 0 then
    v_czesci := v_czesci || ('adresy korespondencyjne: ' || v_koresp);
  end if;
  if cardinality(v_czesci) = 0 then
    return null;
  end if;
  return 'Nie można usunąć miejscowości „' || coalesce(v_nazwa, '') || '”, bo jest używana ('
         || array_to_string(v_czesci, ', ') || ').';
end $$;

create or replace function m_ulica_przed_usunieciem() returns trigger
  language plpgsql as $$
declare
  v_powod text := M_uzycie_ulicy(old.kod);
begin
  if v_powod is not null then
    raise exception '%', v_powod using errcode = 'foreign_key_violation';
  end if;
  return old;
end $$;

create trigger m_ulica_przed_usunieciem before delete on M_ULICA
  for each row execute function m_ulica_przed_usunieciem();

create or replace function m_miasto_przed_usunieciem() returns trigger
  language plpgsql as $$
declare
  v_powod text := M_uzycie_miejscowosci(old.kod);
begin
  if v_powod is not null then
    raise exception '%', v_powod using errcode = 'foreign_key_violation';
  end if;
  return old;
end $$;

create trigger m_miasto_przed_usunieciem before delete on M_miasto
  for each row execute function m_miasto_przed_usunieciem();

-- The street lists are read by place in name order.
create index m_ulica_km_nazwa on M_ULICA (km, nazwa);
