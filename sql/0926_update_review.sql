-- The review of an update run: its counts in one statement, and the marks the
-- clerk sets in the run's buffers. A mark is written only while the step that
-- applies it is still ahead, checked under the run's row lock in the same
-- call as the write, so that a review left open never changes a run that
-- another workstation has moved on.

-- The buffer rows of one review list, with the list's own condition. kd and
-- kd1 are the parcel the holder lists show (land-register key, register key).
-- Returns the buffer table's name and the where clause over it.
create or replace function imp_lista(lista text, out tabela text, out kolumna text,
                                     out warunek text, out krok_max integer)
  language plpgsql immutable as $$
begin
  kolumna := 'zapisac';
  case upper(lista)
  when 'QFZ' then
    tabela := 'IMP_OSOBA'; krok_max := 1;
    warunek := 'jest = 1 and osoba_rodzajSIT = 0 and (zNazwisko = 1 or zImiona = 1 or zRodzice = 1'
               ' or zAdres = 1 or zPesel = 1 or zID = 1)';
  when 'QPZ' then
    tabela := 'IMP_OSOBA'; krok_max := 1;
    -- Every change the counts count: the register or court, a group's members too.
    warunek := 'jest = 1 and osoba_rodzajSIT not in (0, 1) and (zNazwisko = 1 or zAdres = 1 or zID = 1'
               ' or zSad = 1 or zSklad_spolki = 1)';
  when 'QPN' then
    tabela := 'IMP_PODMIOT'; krok_max := 2;
    warunek := 'rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = $2';
  when 'QPZ1' then
    tabela := 'IMP_PODMIOT'; krok_max := 2;
    -- New holders, and changed ones: every held row of the buffer is a change
    -- (of the share, the person or the kind of holding).
    warunek := 'rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = $2';
  when 'QPZ2' then
    -- The two halves of the union: holders of the land-register parcel and
    -- of its register parcel.
    tabela := 'IMP_PODMIOT_USUN'; krok_max := 2;
    warunek := '((rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = $2) '
               'or (rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and obiekt = $3))';
  when 'QDU' then
    tabela := 'IMP_DZIALKA_USUN'; krok_max := 2;
    warunek := 'true';
  when 'QPU' then
    tabela := 'IMP_PODMIOT_USUN'; krok_max := 2;
    warunek := 'rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and obiekt = $2';
  when 'PRZYWROC' then
    -- The parcels to restore: removed register rows under the parcel's key.
    tabela := 'IMP_DZIALKA'; krok_max := 1; kolumna := 'Przywrocic';
    warunek := 'exists (select 1 from public.M_DZIALKA dz where dz.kz is not null and dz.kodSIT = t.kd)';
  else
    raise exception 'Nieznana lista zaznaczeń: %.', lista;
  end case;
end $$;

-- Locks run kop and refuses when the step that applies the marks of list is
-- behind it (or the run has ended or been abandoned).
create or replace function imp_zaznaczenia_wolne(kop integer, lista text) returns void
  language plpgsql as $$
declare
  v_kop constant integer := kop;
  v_krok integer;
begin
  perform public.imp_sprawdz_prawa();
  select i.krok into v_krok from public.IMPORT i where i.kod = v_kop for update;
  if not found then
    raise exception 'Brak aktualizacji nr %.', coalesce(v_kop::text, 'NULL');
  end if;
  if v_krok > (public.imp_lista(lista)).krok_max then
    raise exception 'Aktualizacja nr % została już zastosowana - zaznaczenia nie zostały zmienione.', v_kop;
  end if;
end $$;

-- IMP_ZAZNACZ(kop, lista, klucz, wartosc) -> rows written (0 or 1). Sets the
-- mark of buffer row klucz (its kod) of run kop in list lista (QFZ, QPZ, QPN,
-- QPZ1, QPZ2, QDU, QPU, PRZYWROC), null wartosc inverting it.
create or replace function IMP_ZAZNACZ(kop integer, lista text, klucz integer, wartosc boolean)
  returns integer language plpgsql as $$
declare
  l record;
  n integer;
begin
  perform public.imp_zaznaczenia_wolne(kop, lista);
  l := public.imp_lista(lista);
  execute format('update public.%s t set %s = case when $4 is null then 1 - coalesce(t.%2$s, 0)'
                 ' when $4 then 1 else 0 end where t.kop = $1 and t.kod = $5',
                 l.tabela, l.kolumna)
    using kop, null::integer, null::integer, wartosc, klucz;
  get diagnostics n = row_count;
  return n;
end $$;

-- IMP_ZAZNACZ_WSZYSTKIE(kop, lista, wartosc, kd, kd1) -> rows of the list.
-- Marks (or clears) every row of a list in one statement; kd and kd1 are the
-- parcel of the holder lists.
create or replace function IMP_ZAZNACZ_WSZYSTKIE(kop integer, lista text, wartosc boolean,
                                                 kd integer default null, kd1 integer default null)
  returns integer language plpgsql as $$
declare
  l record;
  n integer;
begin
  perform public.imp_zaznaczenia_wolne(kop, lista);
  l := public.imp_lista(lista);
  execute format('update public.%s t set %s = $4 where t.kop = $1 and %s', l.tabela, l.kolumna, l.warunek)
    using kop, kd, kd1, case when wartosc then 1 else 0 end;
  get diagnostics n = row_count;
  return n;
end $$;

-- The review's counts of run kop, in one row.
create or replace function IMP_LICZNIKI(kop integer)
  returns table (nowe_f bigint, nowe_p bigint, nowe_g bigint, zmien_f bigint, zmien_p bigint,
                 zmien_g bigint, nowe_dz bigint, zmien_dz bigint, usun_dz bigint, nowe_podm bigint,
                 zmien_podm bigint, usun_podm bigint, przywroc_dz bigint)
  language sql stable as $$
  select
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT = 0 and o.jest is null),
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT not in (0, 1, 32, 33, 34, 35)
        and o.jest is null),
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT in (1, 32, 33, 34, 35)
        and o.jest is null),
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT = 0 and o.jest = 1
        and (o.zNazwisko = 1 or o.zImiona = 1 or o.zRodzice = 1 or o.zAdres = 1 or o.zPesel = 1 or o.zID = 1)),
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT not in (0, 1, 32, 33, 34, 35)
        and o.jest = 1 and (o.zNazwisko = 1 or o.zAdres = 1 or o.zID = 1 or o.zSad = 1)),
    (select count(*) from IMP_OSOBA o where o.kop = $1 and o.osoba_rodzajSIT in (32, 33, 34, 35) and o.jest = 1
        and (o.zSklad_spolki = 1 or o.zNazwisko = 1 or o.zAdres = 1 or o.zID = 1 or o.zSad = 1)),
    (select count(*) from IMP_DZIALKA d where d.kop = $1 and d.jest is null),
    (select count(*) from IMP_DZIALKA d where d.kop = $1 and d.jest is not null and (d.zPow = 1 or d.zNumer = 1)),
    (select count(*) from IMP_DZIALKA_USUN d where d.kop = $1),
    (select count(*) from IMP_PODMIOT p where p.kop = $1 and p.jest is null),
    (select count(*) from IMP_PODMIOT p where p.kop = $1 and p.jest is not null),
    (select count(*) from IMP_PODMIOT_USUN p where p.kop = $1),
    (select count(*) from IMP_DZIALKA d join M_DZIALKA dz on dz.kodSIT = d.kd and dz.kz is not null
      where d.kop = $1)
$$;

-- The buffers are written only by the run's functions: the marks change
-- through these two alone, with the owner's rights, for the administrators
-- (checked inside, refused in Polish).
alter function IMP_ZAZNACZ(integer, text, integer, boolean)
  security definer set search_path = public, pg_temp;
alter function IMP_ZAZNACZ_WSZYSTKIE(integer, text, boolean, integer, integer)
  security definer set search_path = public, pg_temp;
select db_function_right('imp_zaznacz', 'dostep');
select db_function_right('imp_zaznacz_wszystkie', 'dostep');
select db_function_right('imp_zaznaczenia_wolne', 'brak');
