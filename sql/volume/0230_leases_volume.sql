-- Lease rents at volume: rates for two zones, two kinds of activity and
-- three years, and one lease row for every current lease holder row (6 % of
-- the parcels), computed from a rate for nine in ten, typed in for the rest;
-- each holder row records its lease.
--
-- Run by scripts/db-create NAME --volume N after the register, in one
-- transaction: psql -1 -v n=N -f sql/volume/0230_leases_volume.sql

create function pg_temp.los(i integer, salt integer, m integer) returns integer
  language sql immutable parallel safe as
$$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % m $$;

insert into M_SLOWNIK (typ, opis, procent, skrot)
select v.typ, v.opis, v.procent, v.skrot
  from (values
    (29, 'STREFA I - CENTRUM', null, null), (29, 'STREFA II', null, null),
    (30, 'HANDEL', null, null), (30, 'USŁUGI', null, null),
    (31, 'metr kwadratowy', null, 'm2'), (31, 'hektar', null, 'ha'), (31, 'ar', null, 'ar'),
    (22, 'VAT 23%', '23', null), (22, 'VAT 8%', '8', null)
  ) v(typ, opis, procent, skrot)
 where not exists (select 1 from M_SLOWNIK s where s.typ = v.typ and s.opis = v.opis);

insert into M_StawkiCD (kod_strefy, kod_przedmiotu, rok, wartosc, rodzaj_okresu, kod_jednostki, kto1, data1)
select (select min(kod) from M_SLOWNIK where typ = 29 and opis = x.strefa),
       (select min(kod) from M_SLOWNIK where typ = 30 and opis = x.dzialalnosc), y.rok,
       round(x.wartosc * (1 + 0.05 * (y.rok - 2023)), 2), 2,
       (select min(kod) from M_SLOWNIK where typ = 31 and skrot = 'm2'), 'jmalinowski', make_date(y.rok - 1, 12, 15)
  from (values ('STREFA I - CENTRUM', 'HANDEL', 4.50), ('STREFA I - CENTRUM', 'USŁUGI', 3.20),
               ('STREFA II', 'HANDEL', 2.10), ('STREFA II', 'USŁUGI', 1.60)) x(strefa, dzialalnosc, wartosc)
 cross join (values (2023), (2024), (2025)) y(rok)
 where not exists (select 1 from M_StawkiCD st
                    where st.kod_strefy = (select min(kod) from M_SLOWNIK where typ = 29 and opis = x.strefa)
                      and st.kod_przedmiotu = (select min(kod) from M_SLOWNIK where typ = 30 and opis = x.dzialalnosc)
                      and st.rok = y.rok);

create temp table v_dzierzawa as
select h.kod as kodp, h.obiekt, h.osoba, d.pow, pg_temp.los(h.kod, 70, 1000) as r
  from M_PODMIOT h
  join M_SLOWNIK s on s.kod = h.kch and s.typ = 6 and s.opis = 'DZIERŻAWA'
  join M_DZIALKA d on d.kod = h.obiekt
 where h.kz is null and h.oplata_dzierzawna is null
   and not exists (select 1 from M_DZIERZAWA l where l.kodp = h.kod);

create temp table v_stawka as
select st.kod, st.wartosc, row_number() over (order by st.kod) - 1 as i
  from M_StawkiCD st
 where st.rok = 2024 and st.kod_strefy in (select kod from M_SLOWNIK where typ = 29)
   and st.rodzaj_okresu = 2;
select count(*) as stawek from v_stawka \gset

insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat, okres_dzierzawy,
                         rodzaj_okresu, powierzchnia, kod_jednostki, oplata, oplata_od, wyliczana, status,
                         uwagi, kto1, data1)
select l.obiekt, l.osoba, l.kodp, st.kod, (select min(kod) from M_SLOWNIK where typ = 22 and procent = '23'),
       12, null, a.pow, null, round(12 * a.pow * st.wartosc, 4), timestamp '2024-01-01', 1, 0, null,
       'jmalinowski', timestamp '2023-12-20 10:00'
  from v_dzierzawa l
  cross join lateral (select greatest(1, least(400, round(coalesce(l.pow, 0) * 10000))) as pow) a
  join v_stawka st on st.i = l.r % :stawek
 where l.r % 10 <> 0
union all
select l.obiekt, l.osoba, l.kodp, null, (select min(kod) from M_SLOWNIK where typ = 22 and procent = '8'),
       3, 3, round(coalesce(l.pow, 0), 4), (select min(kod) from M_SLOWNIK where typ = 31 and skrot = 'ha'),
       1200 + l.r * 5, timestamp '2023-07-01', 0, 0, 'Czynsz ustalony w przetargu', 'anowicka',
       timestamp '2023-06-15 09:00'
  from v_dzierzawa l
 where l.r % 10 = 0;

-- The holder rows record their lease without a history version of their own.
alter table M_PODMIOT disable trigger user;
update M_PODMIOT h set oplata_dzierzawna = l.kod
  from M_DZIERZAWA l join v_dzierzawa v on v.kodp = l.kodp
 where l.kodp = h.kod;
alter table M_PODMIOT enable trigger user;
