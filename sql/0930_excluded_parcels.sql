-- Parcels excluded from the property stock: their remarks as one text, and
-- registration sub-groups that stay switched off for holder rows added later.

-- The current remarks of parcels (kinds 0 and 1 from the land register, 10
-- entered by the clerk), one text per parcel. Lists join it once; a single
-- parcel reads it through czytaj_uwagi.
create or replace view V_UWAGI_DZIALKI as
select u.obiekt, string_agg(u.tresc, E'\n' order by u.kod) as uwagi
  from M_UWAGI u
 where u.rodzaj = any (public.rodzaje_uwag_dzialki()) and u.kz is null and u.tresc <> ''
 group by u.obiekt;

create or replace function czytaj_uwagi(kd integer) returns text
  language sql stable as $$
  select coalesce((select v.uwagi from V_UWAGI_DZIALKI v where v.obiekt = kd), '')
$$;

-- A sub-group is switched off while any of its current holder rows has
-- grupa_wybor = 0; a row that the land-register update inserts into it, or
-- moves into it, joins it switched off, so that the group stays off whole.
create index m_podmiot_grupa_wylaczona on M_PODMIOT (grupa) where grupa_wybor = 0 and kz is null;

create or replace function m_podmiot_grupa_wybor() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if new.grupa is not null and new.kz is null and new.grupa_wybor <> 0
     and (tg_op = 'INSERT' or new.grupa is distinct from old.grupa)
     and exists (select 1 from public.M_PODMIOT p
                  where p.grupa = new.grupa and p.grupa_wybor = 0 and p.kz is null) then
    new.grupa_wybor := 0;
  end if;
  return new;
end $$;

create trigger m_podmiot_grupa_wybor before insert or update of grupa on M_PODMIOT
  for each row execute function m_podmiot_grupa_wybor();

-- Switching sub-groups on and off is the administrator's configuration (the
-- configurator is offered for m_adm), not a register change: it runs with the
-- owner's rights after checking m_adm, so an administrator without the
-- changes right can use it. The history keeps the caller (session_user).
-- Rows already switched right are left alone, so that neither their audit
-- columns nor their history move; one statement, so a failure writes nothing.
create or replace function M_grupy_przelacz(grupy integer[], wybory smallint[]) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  n integer;
begin
  if not public.db_ma_prawo('m_adm') then
    raise exception 'Brak uprawnień administracyjnych do przełączania grup rejestrowych.'
      using errcode = '42501';
  end if;
  if cardinality(grupy) is distinct from cardinality(wybory) then
    raise exception 'Liczba grup (%) różni się od liczby przełączników (%).',
      cardinality(grupy), cardinality(wybory);
  end if;
  update public.M_PODMIOT p set grupa_wybor = v.wybor
    from unnest(grupy, wybory) v(grupa, wybor)
   where p.grupa = v.grupa and p.kz is null and p.grupa_wybor is distinct from v.wybor;
  get diagnostics n = row_count;
  return n;
end $$;
select db_function_right('m_grupy_przelacz', 'm_adm');
