-- The snapshot printout's shares and the area statistics by land-use
-- generic group.
--
-- Shares of a snapshot follow the register printout's rule exactly: the rule
-- (dzialka_udzialy) now reads the holder rows of either the register or one
-- snapshot, and T_DZIALKI_UDZIAL_generuj and A_DZIALKI_UDZIAL_generuj are the
-- same filling over the register's or the snapshot's parcels.
--
-- Rights: both share fillings write only the caller's T_DZIALKA_UDZIAL rows
-- (every operator); the statistics only read.

-- The share sums of one parcel's holder rows for the stock owner GMrodzaj:
-- the current register (stan null) or snapshot stan. The sums as
-- dzialka_udzialy describes them.
create or replace function dzialka_udzialy_stanu(GMrodzaj integer, dzialka integer, stan integer)
  returns table (wl_gm numeric, wu numeric, in_gm numeric, wl_in numeric)
  language sql stable as $$
    select coalesce(sum(u.udzial) filter (where u.gm and u.odliczac = 2), 0),
           coalesce(sum(u.udzial) filter (where u.odliczac = 1), 0),
           coalesce(sum(u.udzial) filter (where u.gm and u.odliczac not in (1, 2)), 0),
           coalesce(sum(u.udzial) filter (where not u.gm and u.odliczac = 2), 0)
      from (select public.udzial_podmiotu(p.ul, p.um) as udzial,
                   coalesce(p.rodzaj_osoby = GMrodzaj, false) as gm,
                   coalesce(k.odliczac, 0) as odliczac
              from (select m.ul, m.um, m.rodzaj_osoby, m.kch
                      from public.M_PODMIOT m
                     where stan is null and m.obiekt = dzialka and m.rodzaj_obiekt = public.rodzaj_dzialka() and m.kz is null
                    union all
                    select a.ul, a.um, a.rodzaj_osoby, a.kch
                      from public.A_PODMIOT a
                     where a.kop = stan and a.obiekt = dzialka and a.rodzaj_obiekt = public.rodzaj_dzialka() and a.kz is null) p
              left join public.M_SLOWNIK k on k.kod = p.kch and k.typ = 6) u
$$;

create or replace function dzialka_udzialy(GMrodzaj integer, dzialka integer)
  returns table (wl_gm numeric, wu numeric, in_gm numeric, wl_in numeric)
  language sql stable as $$
    select * from public.dzialka_udzialy_stanu(GMrodzaj, dzialka, null)
$$;

-- Fills the key's T_DZIALKA_UDZIAL rows (rodzaj 1) for the parcels of its
-- selection (T_WYBOR co 5) and every parcel of their real estates, from the
-- register (stan null) or from snapshot stan, whose copies of the parcels and
-- holders stand in for the register's. The key's old rows go first.
create or replace function dzialki_udzialy_generuj(GMrodzaj integer, kop integer, uwzgledniac_zasob boolean,
                                                   zasob integer, stan integer)
  returns integer
  language plpgsql as $$
declare
  n integer;
begin
  delete from T_DZIALKA_UDZIAL t where t.kop = dzialki_udzialy_generuj.kop;

  -- Each side is looked up by its own keys (a snapshot by (kop, kod) and
  -- (kop, kn)), so that a snapshot not yet analysed still reads by index.
  with wybrane as (
    select m.kod, m.kn, m.zasob as zas
      from T_WYBOR w
      join M_DZIALKA m on m.kod = w.obiekt
     where stan is null and w.kop = dzialki_udzialy_generuj.kop and w.co = 5
    union all
    select a.kod, a.kn, a.zasob
      from T_WYBOR w
      join A_DZIALKA a on a.kop = stan and a.kod = w.obiekt
     where w.kop = dzialki_udzialy_generuj.kop and w.co = 5
  ), dzialki as (
    select w.kod, w.zas from wybrane w
    union
    select m.kod, m.zasob
      from M_DZIALKA m
     where stan is null and m.kz is null and m.kn > 0
       and m.kn in (select kn from wybrane where kn > 0)
    union
    select a.kod, a.zasob
      from A_DZIALKA a
     where a.kop = stan and a.kn > 0
       and a.kn in (select kn from wybrane where kn > 0)
  ), udzialy as (
    select x.kod, u.wl_gm, u.wu, u.in_gm, u.wl_in
      from dzialki x
      cross join lateral dzialka_udzialy_stanu(GMrodzaj, x.kod, stan) u
     where not coalesce(uwzgledniac_zasob, false) or x.zas = dzialki_udzialy_generuj.zasob
  )
  insert into T_DZIALKA_UDZIAL (kop, kd, rodzaj, wl, wu, wl_wu,
                                u_in_gm, u_wl_gm, u_wl_in, u_wl_wu_gm, u_wu)
  select dzialki_udzialy_generuj.kop, kod, 1, wl_gm, wu, greatest(wl_gm - wu, 0),
         in_gm, wl_gm, wl_in, greatest(wl_gm - wu, 0), wu
    from udzialy;
  get diagnostics n = row_count;
  return n;
end $$;
select db_function_right('dzialki_udzialy_generuj', 'dostep');

create or replace function T_DZIALKI_UDZIAL_generuj(GMrodzaj integer, kop integer,
                                                    uwzgledniac_zasob boolean default false,
                                                    zasob integer default null)
  returns integer
  language sql as $$
    select dzialki_udzialy_generuj(GMrodzaj, kop, uwzgledniac_zasob, zasob, null)
$$;

-- The same over snapshot kopA: the parcels of the key as that snapshot holds
-- them, with the real estates and holders it holds.
create or replace function A_DZIALKI_UDZIAL_generuj(GMrodzaj integer, kop integer,
                                                    uwzgledniac_zasob boolean default false,
                                                    zasob integer default null,
                                                    kopA integer default null)
  returns integer
  language plpgsql as $$
begin
  if kopA is null or not exists (select 1 from M_ZESTAW z where z.kod = kopA) then
    raise exception 'Brak zapisanych stanów bazy.' using errcode = 'P0002';
  end if;
  return dzialki_udzialy_generuj(GMrodzaj, kop, uwzgledniac_zasob, zasob, kopA);
end $$;
select db_function_right('a_dzialki_udzial_generuj', 'dostep');

-- Area and value of the land-use generic groups of T_WYBOR co 6 of key kop
-- on current parcels, per cadastral unit and precinct. rodzajSIT 0 counts
-- whole areas; 4, 3 or 36 counts each area by the ownership share of the
-- persons of that stock owner's kind (as the statements' land-use kind does).
-- Without Z_WU the part in perpetual usufruct is left out (the owner's share
-- less the usufruct, never below 0; for all stocks the area less the
-- usufruct). Value = area in m2 x the group's value of 1 m2.
create or replace function T_RGR_przygotuj(kop integer, rodzajSIT integer, Z_WU boolean)
  returns table (nazwa varchar(30), nazwa_obrebu varchar(40), pow numeric(14,4), wartosc numeric(14,2))
  language sql stable as $$
  with gm as (
    select min(s.kod) as kod from M_SLOWNIK s where s.typ = 12 and s.kodSIT = rodzajSIT
  ), grupy as (
    select distinct w.obiekt as krgr from T_WYBOR w where w.kop = T_RGR_przygotuj.kop and w.co = 6
  ), pola as (
    select d.ko, g.pow * 10000 * coalesce(r.wartosc, 0) as wart_pelna, g.pow as pow_pelna,
           case when coalesce(rodzajSIT, 0) = 0
                then case when Z_WU then 1 else greatest(1 - coalesce(u.wu, 0), 0) end
                else case when Z_WU then coalesce(u.wl_gm, 0)
                          else greatest(coalesce(u.wl_gm, 0) - coalesce(u.wu, 0), 0) end end as waga
      from M_DZ_RGR g
      join M_DZIALKA d on d.kod = g.kd and d.kz is null
      left join M_SLOWNIK_RGR r on r.kod = g.krgr
      cross join gm
      -- whole areas need no shares: the rule runs only when it weighs
      left join lateral (select x.wl_gm, x.wu from dzialka_udzialy(gm.kod, d.kod) x
                          where coalesce(rodzajSIT, 0) <> 0 or not Z_WU) u on true
     -- The groups as an array: the planner reads the whole register by
     -- joins, whatever it believes of the work table's rows (none, unanalysed).
     where g.kz is null and g.pow is not null and g.krgr = any (array(select krgr from grupy))
  )
  select je.nazwa, case o.wyr when 'M' then o.numer else o.nazwa end::varchar(40),
         round(sum(p.pow_pelna * p.waga), 4)::numeric(14,4),
         round(sum(p.wart_pelna * p.waga), 2)::numeric(14,2)
    from pola p
    join M_OBREBY o on o.kod = p.ko
    join M_JE je on je.kod = o.kje
   group by je.kod, je.nazwa, o.kod, o.wyr, o.numer, o.nazwa
  having sum(p.pow_pelna * p.waga) <> 0
   order by je.nazwa collate pl, je.kod, o.numer collate pl, o.kod
$$;

-- Area and value per land-use generic group of the current parcels in the
-- cadastral units (je true: T_WYBOR co 6 of key kop) or precincts (co 7).
-- Whole areas; value = area in m2 x the group's value of 1 m2.
create or replace function T_JEO_RGR_przygotuj(je boolean, kop integer)
  returns table (krst varchar(20), nadrz varchar(250), opis varchar(250), pow numeric(14,4), wart numeric(14,2))
  language sql stable as $$
  with wybor as (
    select distinct w.obiekt from T_WYBOR w
     where w.kop = T_JEO_RGR_przygotuj.kop and w.co = case when je then 6 else 7 end
  ), obreby as (
    select o.kod from M_OBREBY o
     where case when je then o.kje else o.kod end in (select obiekt from wybor)
  )
  select r.krst, n.opis, coalesce(r.opis, '(brak)')::varchar(250),
         round(sum(g.pow), 4)::numeric(14,4),
         round(sum(g.pow * 10000 * coalesce(r.wartosc, 0)), 2)::numeric(14,2)
    from M_DZ_RGR g
    join M_DZIALKA d on d.kod = g.kd and d.kz is null
    left join M_SLOWNIK_RGR r on r.kod = g.krgr
    left join M_SLOWNIK_RGR n on n.kod = r.kodN
   where g.kz is null and g.pow is not null and d.ko in (select kod from obreby)
   group by r.kod, r.krst, n.opis, r.opis, r.sort
   order by r.sort, r.krst collate pl, r.kod
$$;
