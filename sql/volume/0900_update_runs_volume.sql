-- The land register at the register's size for the update-run benchmark: the
-- register mirrored (units, precincts, parcels, persons, holders), then every
-- second parcel with another area, 1 % of the parcels gone, 1 % new parcels
-- each held by an existing person, and 1 % of the holdings with another share.
--
-- Run by scripts/db-create NAME --volume N after 0200_register_volume.sql.

-- The land-register codes of the kinds of holding the generator uses.
update M_SLOWNIK set kodSIT = case opis when 'WŁASNOŚĆ' then 1 when 'UŻYTKOWANIE WIECZYSTE' then 2
                                        when 'TRWAŁY ZARZĄD' then 3 else 0 end
 where typ = 6 and kodSIT is null;

insert into gmina.je (kod, teryt, nazwa) select kod, teryt, nazwa from M_JE on conflict do nothing;
insert into gmina.obreby (kod, kje, wyr, numer, nazwa)
select kod, kje, wyr, numer, nazwa from M_OBREBY on conflict do nothing;

insert into gmina.dzialka (kod, ko, n1, n2, pow, dokl)
select d.kodSIT, d.ko, d.n1, d.n2, d.pow + case when d.kod % 2 = 0 then 0.0001 else 0 end, d.dokl
  from M_DZIALKA d
 where d.kz is null and d.kodSIT is not null and d.kod % 100 <> 7
on conflict do nothing;

\ir ../demo/gmina_z_rejestru.psql

-- New parcels, each held in whole by a natural person.
insert into gmina.dzialka (kod, ko, n1, n2, pow, dokl)
select 90000000 + i, o.kody[1 + i % cardinality(o.kody)], 30000 + i % 2000, i / 2000 + 1, 0.1234, 4
  from generate_series(1, (:'n')::integer / 100) i,
       (select array_agg(kod order by kod) as kody from gmina.obreby) o;
insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)
select 90000000 + i, 90000000 + i,
       (select o.kod from gmina.osf o order by o.kod offset i % 1000 limit 1), 0, 1, 1, 1, 4
  from generate_series(1, (:'n')::integer / 100) i;

update gmina.udzial u set um = coalesce(nullif(u.um, 0), 1) * 2
 where u.kod % 100 = 3 and u.kod < 90000000;

analyze gmina.dzialka;
analyze gmina.udzial;
analyze gmina.osf;
analyze gmina.osp;
