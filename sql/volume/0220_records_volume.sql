-- Claims, proceedings and contracts of about 2 % of the generated parcels:
-- each chosen parcel has one record, a claim, a proceeding or a contract by
-- turn, and one record in four concerns the next chosen parcel too.
--
-- Run by scripts/db-create NAME --volume N after the register's volume.

create function pg_temp.los(i integer, salt integer, m integer) returns integer
  language sql immutable parallel safe as
$$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % m $$;

insert into M_SLOWNIK (typ, opis)
select v.typ, v.opis
  from (values (24, 'ROSZCZENIE O ZWROT'), (25, 'WYWŁASZCZENIE'), (26, 'DZIERŻAWA'),
               (27, 'CELE ROLNICZE')) v(typ, opis)
 where not exists (select 1 from M_SLOWNIK s where s.typ = v.typ and s.opis = v.opis);

create temp table v_rekordy as
select row_number() over (order by kod)::integer as i, kod
  from M_DZIALKA
 where kodSIT > 20000000 and kz is null and pg_temp.los(kod, 70, 50) = 0;
create index on v_rekordy (i);

-- The parcels of record i: its own, and the next one's for every fourth.
create temp table v_rekord_dzialki as
select r.i, r.kod as obiekt from v_rekordy r
union all
select r.i, n.kod from v_rekordy r join v_rekordy n on n.i = r.i + 1 where r.i % 4 = 0;

with s as (
  insert into M_SPRAWA (typ, rodzaj, opis, kz1, kto1, data1)
  select 1 + r.i % 3,
         (select min(kod) from M_SLOWNIK where typ = 24 + r.i % 3),
         'Sprawa nr ' || r.i, 1, 'anowicka',
         timestamp '2016-01-04 10:00' + r.i * interval '3 hours'
    from v_rekordy r
   where r.i % 3 < 2
  returning kod, opis, data1
)
insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj, kz1, kto1, data1)
select s.kod, d.obiekt, 1, 1, 'anowicka', s.data1
  from s join v_rekord_dzialki d on s.opis = 'Sprawa nr ' || d.i;

with u as (
  insert into M_UMOWA (rodzaj, sposob, sygnatura, data, data_koniec, opis, kto1, data1)
  select (select min(kod) from M_SLOWNIK where typ = 26),
         (select min(kod) from M_SLOWNIK where typ = 27),
         'GN.6845.' || r.i || '.' || (2010 + r.i % 15),
         date '2010-01-01' + (r.i % 5400),
         date '2013-01-01' + (r.i % 5400),
         'Umowa nr ' || r.i, 'jmalinowski',
         timestamp '2010-01-04 10:00' + r.i * interval '3 hours'
    from v_rekordy r
   where r.i % 3 = 2
  returning kod, opis, data1
)
insert into M_UMOWA_OBIEKT (kum, obiekt, obiekt_rodzaj, kz1, kto1, data1)
select u.kod, d.obiekt, 1, 1, 'jmalinowski', u.data1
  from u join v_rekord_dzialki d on u.opis = 'Umowa nr ' || d.i;
