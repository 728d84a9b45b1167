-- Fee statements: the work list of a statement's holders with their annual
-- fees, the description of a lease printed under its rent, and the years a
-- statement may be printed for.

alter table T_WIECZYSCI add column if not exists kodp integer;             -- holder row
alter table T_WIECZYSCI add column if not exists vat_procent numeric(9,4); -- VAT rate, per cent
alter table T_WIECZYSCI add column if not exists brutto numeric(19,2);     -- kwota + vat in grosze
-- The statement by parcels reads a run's rows by parcel.
create index if not exists t_wieczysci_kop_kd on T_WIECZYSCI (kop, kd);

-- M_osoba_z_grupami(osoba) -> the person, the marriages and group entities
-- it is a member of, and those that such a marriage or group is a member of
-- (membership rows whatever their kz: a closed marriage still pays what it
-- owes).
create or replace function M_osoba_z_grupami(osoba integer) returns setof integer
  language sql stable as $$
    select $1
    union
    select g.kgr from M_GRUPA g where g.osoba = $1
    union
    select g2.kgr from M_GRUPA g1 join M_GRUPA g2 on g2.osoba = g1.kgr where g1.osoba = $1
$$;

-- T_WIECZYSCI_generuj(kop, kod_osoba, jeden_obiekt) -> rows written. Fills
-- the run's list afresh (its earlier rows go first, so asking twice gives the
-- same list) with one row per current holder row of the run's parcels
-- (T_WYBOR co 9) whose kind of holding is among the run's kinds (co 10) and
-- which pays a fee or has lease rows, by joins in one statement. kod_osoba
-- other than 0 keeps that person and its marriages and groups
-- (M_osoba_z_grupami). The fee, its VAT and gross are the register's
-- (V_OPLATA_ROCZNA), as the holder list and the letters have them (a VAT rate
-- that is no number, "zw", counts as 0 %).
-- A typed fee lists no rate: the rate a row may still carry is not what it
-- pays.
-- jeden_obiekt restricts nothing: the caller's parcel set already is the
-- object.
-- The whole register is some 100 000 rows: the holder rows and parcels are
-- read once (through the view), the parcels' first addresses by one join
-- over the set's parcels, and the sorts and hashes fit in memory. JIT is off:
-- the work rows are fresh, so their estimates are far too high and it would
-- compile for seconds on every call a statement that gains nothing by it.
create or replace function T_WIECZYSCI_generuj(kop integer, kod_osoba integer default 0,
                                               jeden_obiekt boolean default false) returns integer
  language plpgsql set jit = off set work_mem = '32MB' as $$
declare
  v_kop constant integer := kop;
  v_osoba constant integer := coalesce(kod_osoba, 0);
  v_ile integer;
begin
  delete from T_WIECZYSCI t where t.kop = v_kop;
  insert into T_WIECZYSCI (kop, kos, kd, kch, kodp, opis, opis_sort, adres, dzialka, dz_adres,
                           obreb, n1, n2, udzial, stawka, znizka, wartosc, powdz, kwota, vat, vat_procent,
                           brutto)
  select v_kop, b.osoba, b.kd, b.kch, b.kod,
         coalesce(o.opis, ''), upper(coalesce(o.opis, '')), o.adres,
         left(concat_ws(' ', coalesce(nullif(trim(ob.nazwa), ''), ob.numer), b.numer), 100),
         a.adres,
         coalesce(nullif(trim(ob.nazwa), ''), ob.numer), b.n1, b.n2,
         coalesce(nullif(b.ul, 0), 1)::numeric / coalesce(nullif(b.um, 0), 1),
         case when b.wyliczana = 1 then b.stawka_procent end, b.znizka, b.wartosc, b.pow, b.kwota,
         b.kwota_vat, b.vat_procent, b.brutto
    from V_OPLATA_ROCZNA b
    left join V_OPIS_OSOBY o on o.kod = b.osoba
    left join (
      -- the first current address of each of the set's parcels
      select distinct on (da.kd) da.kd,
             left(concat_ws(', ',
               nullif(concat_ws(' ', nullif(trim(u.przed), ''), nullif(trim(u.nazwa), ''),
                                nullif(trim(ad.nrd), '')), ''),
               nullif(concat_ws(' ', nullif(trim(ad.kod_p), ''), m.nazwa), '')), 500) as adres
        from M_DZ_ADR da
        join M_ADRES ad on ad.kod = da.ka
        left join M_ULICA u on u.kod = ad.ku
        left join M_miasto m on m.kod = u.km
       where da.kz is null
         and da.kd in (select w9.obiekt from T_WYBOR w9 where w9.kop = v_kop and w9.co = 9)
       order by da.kd, da.kod
    ) a on a.kd = b.kd
    left join M_OBREBY ob on ob.kod = b.ko
   where b.rodzaj_obiekt = public.rodzaj_dzialka() and b.kz is null
     and b.kd in (select w9.obiekt from T_WYBOR w9 where w9.kop = v_kop and w9.co = 9)
     and b.kch in (select w10.obiekt from T_WYBOR w10 where w10.kop = v_kop and w10.co = 10)
     and (b.oplaty = 1 or exists (select 1 from M_DZIERZAWA z where z.kodp = b.kod))
     and (v_osoba = 0 or b.osoba in (select M_osoba_z_grupami(v_osoba)));
  get diagnostics v_ile = row_count;
  return v_ile;
end $$;
select db_function_right('t_wieczysci_generuj', 'dostep');

-- The description of every lease row printed under its rent: zone, kind of
-- activity, area with its unit, number and kind of periods, start. Lists
-- join it.
create or replace view V_OPIS_DZIERZAWY as
select dz.kod,
       left(concat_ws(', ',
         'strefa: ' || nullif(trim(sz.opis), ''),
         'przedmiot: ' || nullif(trim(sp.opis), ''),
         -- The area with a decimal comma, as every number a clerk reads.
         'pow.: ' || replace(trim(to_char(dz.powierzchnia, 'FM999999999990.0999')), '.', ',')
                  || coalesce(' ' || nullif(trim(coalesce(sj.skrot, sj.opis)), ''), ''),
         'okres: ' || dz.okres_dzierzawy || ' '
                   || case coalesce(st.rodzaj_okresu, dz.rodzaj_okresu)
                        when 1 then 'dn.' when 2 then 'mies.' when 3 then 'r.'
                        when 4 then 'kw.' else '' end,
         'od ' || to_char(dz.oplata_od, 'YYYY-MM-DD')), 255)::varchar(255) as opis
  from M_DZIERZAWA dz
  left join M_StawkiCD st on st.kod = dz.kod_stawki
  left join M_SLOWNIK sz on sz.kod = st.kod_strefy
  left join M_SLOWNIK sp on sp.kod = st.kod_przedmiotu
  left join M_SLOWNIK sj on sj.kod = coalesce(dz.kod_jednostki, st.kod_jednostki);

-- M_generuj_opis_dzierzawy(kod) -> the description of one lease row.
create or replace function M_generuj_opis_dzierzawy(kod integer) returns varchar
  language sql stable as $$
    select o.opis from V_OPIS_DZIERZAWY o where o.kod = $1
$$;

-- M_lata_oplat() -> the years a statement can be printed for, in one
-- statement: every year a lease runs in (its end the start plus its periods
-- less a day), every year an instalment is for, and the current year.
create or replace function M_lata_oplat() returns table (rok integer)
  language sql stable as $$
    with zakres as (
      select min(extract(year from dz.oplata_od))::integer as od,
             max(extract(year from dz.oplata_od
                   + case coalesce(st.rodzaj_okresu, dz.rodzaj_okresu)
                       when 1 then make_interval(days => dz.okres_dzierzawy)
                       when 2 then make_interval(months => dz.okres_dzierzawy)
                       when 3 then make_interval(years => dz.okres_dzierzawy)
                       when 4 then make_interval(months => 3 * dz.okres_dzierzawy)
                     end - interval '1 day'))::integer as do_
        from M_DZIERZAWA dz
        left join M_StawkiCD st on st.kod = dz.kod_stawki
    )
    select g::integer from zakres z, generate_series(z.od, coalesce(z.do_, z.od)) g
    union
    select distinct r.rata_za_rok from M_RATY r
    union
    select extract(year from localtimestamp)::integer
    order by 1
$$;
