-- Details of the volume register in proportion to its parcels: the stock the
-- office keeps, real estates of two to four neighbouring parcels (about one
-- parcel in eight), parcel addresses (one in three), remarks (one in ten),
-- documents (one in five), valuations of valued parcels and real estates,
-- and book values (one in ten). Pseudo-random but fixed, as the register.
--
-- Run by scripts/db-create NAME --volume N, after 0200:
--   psql -1 -v n=N -f sql/volume/0210_register_details_volume.sql

create function pg_temp.los(i integer, salt integer, m integer) returns integer
  language sql immutable parallel safe as
$$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % m $$;

-- The kinds of holding the shares tell apart, and the municipal stock.
update M_SLOWNIK set odliczac = 2 where typ = 6 and opis = 'WŁASNOŚĆ' and odliczac is distinct from 2;
update M_SLOWNIK set odliczac = 1 where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE' and odliczac is distinct from 1;
insert into M_ZASOB (rodzajSIT) select 4 where not exists (select 1 from M_ZASOB where rodzajSIT = 4);

insert into M_SLOWNIK (typ, opis)
select v.typ, v.opis
  from (values (2, 'WYCENA RZECZOZNAWCY'), (3, 'Rzeczoznawca Wolumenowy'), (11, 'STAROSTWO POWIATOWE'),
               (15, 'AKT NOTARIALNY'), (15, 'DECYZJA ADMINISTRACYJNA'), (15, 'OPERAT SZACUNKOWY')) v(typ, opis)
 where not exists (select 1 from M_SLOWNIK s where s.typ = v.typ and s.opis = v.opis);

alter table M_DZIALKA disable trigger user;
alter table M_NIE disable trigger user;
alter table M_DZ_ADR disable trigger user;
alter table M_UWAGI disable trigger user;
alter table M_DOKUMENT disable trigger user;
alter table M_WYCENA disable trigger user;

-- The generator's current parcels, g as in 0200.
create temp table v_dz as
select d.kod, d.kodSIT - 20000000 as g, d.ko, d.n1, d.wartosc
  from M_DZIALKA d
 where d.kodSIT > 20000000 and d.kz is null;
create index on v_dz (g);
analyze v_dz;

-- Real estates: runs of neighbouring parcels of one precinct (n1 close).
create temp table v_nie as
select x.kod, x.ko, x.n1 / 8 as grupa, 'NW/' || x.ko || '/' || x.n1 / 8 as oznacz
  from v_dz x
 where pg_temp.los(x.ko * 100000 + x.n1 / 8, 60, 100) < 12;
insert into M_NIE (oznacz, ko, wartosc, wartosc_rodzaj)
select v.oznacz, min(v.ko),
       case when pg_temp.los(min(v.kod), 61, 2) = 0 then round(sum(d.pow) * 10000 * 90, 2) end,
       case when pg_temp.los(min(v.kod), 61, 2) = 0 then 1 end
  from v_nie v join M_DZIALKA d on d.kod = v.kod
 group by v.oznacz
having count(*) > 1;
update M_DZIALKA d set kn = n.kod
  from v_nie v join M_NIE n on n.oznacz = v.oznacz
 where d.kod = v.kod;

-- Parcel addresses on the volume's streets.
create temp table v_adr as
select row_number() over (order by kod)::integer - 1 as i, kod from M_ADRES;
create index on v_adr (i);
select greatest(count(*), 1) as adresow from v_adr \gset
insert into M_DZ_ADR (kd, ka)
select x.kod, a.kod
  from v_dz x
  join v_adr a on a.i = pg_temp.los(x.g, 62, :adresow)
 where pg_temp.los(x.g, 63, 3) = 0;

insert into M_UWAGI (rodzaj, obiekt, tresc)
select case when pg_temp.los(x.g, 64, 4) = 0 then 0 else 10 end, x.kod,
       'Uwaga do działki ' || x.g || ': ' ||
       (array['teren ogrodzony', 'dostęp z drogi gminnej', 'w sąsiedztwie cieku wodnego',
              'na działce słup energetyczny', 'teren zadrzewiony'])[1 + pg_temp.los(x.g, 65, 5)]
  from v_dz x
 where pg_temp.los(x.g, 66, 10) = 0;

-- Documents of one parcel in five, with a book value for every other one.
create temp table v_dok as
select x.kod as kd, x.g, nextval(pg_get_serial_sequence('M_DOKUMENT', 'kod'))::integer as kdok
  from v_dz x
 where pg_temp.los(x.g, 67, 5) = 0;
insert into M_DOKUMENT (kod, rodzaj, zrodlo, sygnatura, data_dok, data_upraw, data_wplywu, opis)
select v.kdok,
       (select min(kod) from M_SLOWNIK where typ = 15 and opis in ('AKT NOTARIALNY', 'DECYZJA ADMINISTRACYJNA'))
         + 0 * v.g,
       (select min(kod) from M_SLOWNIK where typ = 11),
       'Rep. A ' || (1 + pg_temp.los(v.g, 68, 9000)) || '/' || (1995 + pg_temp.los(v.g, 69, 28)),
       date '1995-01-01' + pg_temp.los(v.g, 70, 10000),
       date '1995-02-01' + pg_temp.los(v.g, 70, 10000),
       date '1995-01-15' + pg_temp.los(v.g, 70, 10000),
       'Dokument działki ' || v.g
  from v_dok v;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj)
select v.kdok, v.kd, 1 from v_dok v;

-- Valuations of the valued parcels, and of the real estates with a value.
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, metoda, biegly, data, wartosc, opis)
select 1, x.kod, 1, (select min(kod) from M_SLOWNIK where typ = 2), (select min(kod) from M_SLOWNIK where typ = 3),
       date '2012-01-01' + pg_temp.los(x.g, 71, 4000), x.wartosc, 'Operat nr ' || x.g
  from v_dz x
 where x.wartosc is not null and pg_temp.los(x.g, 72, 2) = 0;
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, metoda, biegly, data, wartosc, opis)
select 0, n.kod, 1, (select min(kod) from M_SLOWNIK where typ = 2), (select min(kod) from M_SLOWNIK where typ = 3),
       date '2015-01-01' + pg_temp.los(n.kod, 73, 3000), n.wartosc, 'Operat nieruchomości ' || n.oznacz
  from M_NIE n
 where n.oznacz like 'NW/%' and n.wartosc is not null;
-- Book values, the document linked to the parcel as its book-value document.
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc)
select 1, v.kd, 3, date '2010-01-01' + pg_temp.los(v.g, 74, 5000), round(1000 + pg_temp.los(v.g, 75, 90000), 2)
  from v_dok v
 where v.g % 2 = 0;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj)
select v.kdok, v.kd, 8 from v_dok v where v.g % 2 = 0;

alter table M_DZIALKA enable trigger user;
alter table M_NIE enable trigger user;
alter table M_DZ_ADR enable trigger user;
alter table M_UWAGI enable trigger user;
alter table M_DOKUMENT enable trigger user;
alter table M_WYCENA enable trigger user;
