-- Demo land register (schema gmina): the units, precincts, map sheets and
-- parcels of the demo register under their land-register keys, the division
-- that the register took over in the change "Podział działki", and two
-- operations the register has not taken over yet: a merger of two parcels and
-- a division into three. Registration sub-groups for the holders' codes.

insert into gmina.je (kod, teryt, nazwa) select kod, teryt, nazwa from M_JE;
insert into gmina.obreby (kod, kje, wyr, numer, nazwa) select kod, kje, wyr, numer, nazwa from M_OBREBY;

insert into gmina.dz_arkusz (kod, ko, tresc)
select row_number() over (order by ko, arkusz), ko, arkusz
  from (select distinct ko, arkusz from M_DZIALKA where arkusz is not null) a;

-- The products of the register's division had no land-register key yet.
alter table M_DZIALKA disable trigger m_dzialka_version_upd;
update M_DZIALKA d
   set kodSIT = 200000 + d.n2
 where d.kodSIT is null
   and d.kz1 = (select kod from M_ZMIANA where opis like 'Podział działki%');
alter table M_DZIALKA enable trigger m_dzialka_version_upd;

-- The land register's parcels: those of the register, the divided one closed.
insert into gmina.dzialka (kod, ko, n1, n2, kar, pow, dokl, kz)
select d.kodSIT, d.ko, d.n1, d.n2,
       (select a.kod from gmina.dz_arkusz a where a.ko = d.ko and a.tresc = d.arkusz),
       d.pow, d.dokl, case when d.kz is not null then 1 end
  from M_DZIALKA d
 where d.kodSIT is not null;

-- The division the register took over.
insert into gmina.geneza (obiektS, obiektN, operacja, rodzaj)
select s.kodSIT, n.kodSIT, 2, 100
  from M_DZIALKA s
  join M_DZIALKA n on n.kz1 = s.kz and n.ko = s.ko and n.n1 = s.n1 and n.kodSIT <> s.kodSIT
 where s.kz = (select kod from M_ZMIANA where opis like 'Podział działki%');

-- Two neighbouring current parcels of Osiedle Leśne, in no real estate,
-- merged in the land register into parcel 500, which the register does not
-- know yet.
create temp table scalenie as
select d.kod as kodSIT, d.ko, d.pow, d.kar
  from gmina.dzialka d
 where d.kod in (select x.kodSIT from M_DZIALKA x
                  where x.kz is null and x.kn is null and x.n2 is null
                    and x.ko = (select kod from M_OBREBY where nazwa = 'Osiedle Leśne')
                  order by x.n1 limit 2);
update gmina.dzialka set kz = 1 where kod in (select kodSIT from scalenie);
insert into gmina.dzialka (kod, ko, n1, n2, kar, pow, wartosc, data_wyceny)
select 300001, min(ko), 500, null, null, sum(pow), null, null from scalenie;
update gmina.dzialka set dokl = 4 where kod = 300001;
insert into gmina.geneza (obiektS, obiektN, operacja, rodzaj)
select kodSIT, 300001, 1, 100 from scalenie;

-- A valued parcel of Zielonka Górna divided in the land register into three,
-- the parts valued there.
create temp table podzial3 as
select d.kodSIT, d.ko, d.n1, d.pow, d.wartosc
  from M_DZIALKA d
 where d.kz is null and d.kn is null and d.n2 is null and d.wartosc is not null
   and d.ko = (select kod from M_OBREBY where nazwa = 'Zielonka Górna')
 order by d.n1 desc limit 1;
update gmina.dzialka set kz = 1 where kod in (select kodSIT from podzial3);
insert into gmina.dzialka (kod, ko, n1, n2, pow, dokl, wartosc, data_wyceny)
select 300010 + x.n2, p.ko, p.n1, x.n2, x.pow, 4, round(p.wartosc * x.pow / p.pow, 2), timestamp '2024-02-20'
  from podzial3 p
  cross join lateral (values (1, round(p.pow * 0.5, 4)), (2, round(p.pow * 0.3, 4)),
                             (3, p.pow - round(p.pow * 0.5, 4) - round(p.pow * 0.3, 4))) x(n2, pow);
insert into gmina.geneza (obiektS, obiektN, operacja, rodzaj)
select p.kodSIT, 300010 + n, 2, 100 from podzial3 p cross join generate_series(1, 3) n;

-- Registration sub-groups of the holders' codes.
insert into gmina.sl_grupa (kod, symbol, opis) values
  (10, '1.1', 'Skarb Państwa, jeżeli nie występuje w zbiegu z użytkownikami wieczystymi'),
  (11, '1.2', 'Skarb Państwa, jeżeli występuje w zbiegu z użytkownikami wieczystymi'),
  (40, '4.1', 'Gminy i związki międzygminne, jeżeli nie występują w zbiegu z użytkownikami wieczystymi'),
  (41, '4.2', 'Gminy i związki międzygminne, jeżeli występują w zbiegu z użytkownikami wieczystymi'),
  (71, '7.1', 'Osoby fizyczne - grunty indywidualnych gospodarstw rolnych'),
  (72, '7.2', 'Osoby fizyczne - pozostałe grunty'),
  (73, '7.3', 'Małżeństwa'),
  (80, '8.1', 'Spółdzielnie'),
  (94, '9.4', 'Wspólnoty mieszkaniowe'),
  (95, '9.5', 'Spółki prawa handlowego');
insert into gmina.sl_grupa (kod, symbol, opis)
select distinct h.grupa, (h.grupa / 10)::text || '.' || (h.grupa % 10)::text, 'Podgrupa rejestrowa ' || h.grupa
  from M_PODMIOT h
 where h.grupa is not null and h.grupa between 0 and 153
   and not exists (select 1 from gmina.sl_grupa g where g.kod = h.grupa);

-- A few objects of the other registers, so that the load's statistics count
-- something.
insert into gmina.jr (kod, rodzaj) select g, 1 + g % 3 from generate_series(1, 40) g;
insert into gmina.osf (kod) select kodSIT from M_OSF where kodSIT is not null;
insert into gmina.osp (kod, rodzaj) select kodSIT, 40 from M_OSP where kodSIT is not null;
