-- Land-use generic groups of the volume register: a small tree of groups and
-- one to three usage groups on each current parcel, their areas a part of the
-- parcel's. Pseudo-random but fixed, as the register.
--
-- Run by scripts/db-create NAME --volume N, after 0200:
--   psql -1 -v n=N -f sql/volume/0940_usage_groups_volume.sql

create function pg_temp.los(i integer, salt integer, m integer) returns integer
  language sql immutable parallel safe as
$$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % m $$;

insert into M_SLOWNIK_RGR (kodN, krst, wartosc, opis, sort)
select null, v.krst, v.wartosc, v.opis, v.sort
  from (values ('R', 4.5, 'GRUNTY ROLNE', 10), ('B', 120, 'GRUNTY ZABUDOWANE', 20), ('L', 2.5, 'GRUNTY LEŚNE', 30))
       v(krst, wartosc, opis, sort)
 where not exists (select 1 from M_SLOWNIK_RGR);
insert into M_SLOWNIK_RGR (kodN, krst, wartosc, opis, sort)
select n.kod, n.krst || '.' || v.nr, n.wartosc * (1 + v.nr / 10.0), n.opis || ' - ' || v.nr, n.sort + v.nr
  from M_SLOWNIK_RGR n cross join generate_series(1, 3) v(nr)
 where n.kodN is null and n.krst in ('R', 'B', 'L')
   and not exists (select 1 from M_SLOWNIK_RGR c where c.kodN = n.kod);

alter table M_DZ_RGR disable trigger user;
with grupy as (
  select kod, row_number() over (order by kod) - 1 as nr, count(*) over () as ile from M_SLOWNIK_RGR
), dz as (
  select d.kod, d.pow, 1 + pg_temp.los(d.kod, 81, 3) as czesci from M_DZIALKA d where d.kz is null and d.pow > 0
)
insert into M_DZ_RGR (kd, krgr, pow)
select dz.kod, g.kod, round(dz.pow / dz.czesci, 4)
  from dz cross join generate_series(1, 3) c(nr)
  join grupy g on g.nr = pg_temp.los(dz.kod, 82 + c.nr, g.ile::integer)
 where c.nr <= dz.czesci;
alter table M_DZ_RGR enable trigger user;
