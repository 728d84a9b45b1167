-- Parcels of the volume database for the benchmarks, generated on the server,
-- for a database whose schema has no parcel table yet. :n parcels over 20
-- cadastral units of 20 precincts each.
create table if not exists M_DZIALKA (
  kod serial primary key, ko integer, n1 smallint, n2 smallint,
  numer varchar(20), arkusz varchar(20), kodSIT integer, kn integer, pow numeric(12,4),
  dokl smallint, komuna integer, karta_inw varchar(25), stary_nrdz varchar(9),
  wartosc numeric(14,2), wartosc_rodzaj smallint, zasob smallint,
  kz integer, kz1 integer, kz2 integer,
  data_in timestamp, data_out timestamp, data_wyceny timestamp, data_akt_oplata timestamp,
  datax timestamp, data1 timestamp, ktox varchar(100), kto1 varchar(100),
  nr_inwentarzowy varchar(20), znizka_generalna numeric(5,2));

insert into M_JE (kod, teryt, nazwa)
select g, lpad(g::text, 7, '0') || '1', 'Jednostka ' || g from generate_series(1, 20) g
on conflict do nothing;
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark)
select g, (g - 1) / 20 + 1, case when g % 3 = 0 then 'M' end, lpad((g % 20 + 1)::text, 4, '0'),
       'Obręb ' || g || ' ', (g % 5 = 0)::int
from generate_series(1, 400) g
on conflict do nothing;

insert into M_DZIALKA (ko, n1, n2, numer, arkusz, kodSIT, kn, pow, dokl, komuna, karta_inw,
  stary_nrdz, wartosc, wartosc_rodzaj, zasob, kz, kz1, kz2, data_in, data_out, data_wyceny,
  data_akt_oplata, datax, data1, ktox, kto1, nr_inwentarzowy, znizka_generalna)
select g % 400 + 1, (g % 7)::smallint, (g % 11)::smallint,
       (g / 3 + 1) || '/' || (g % 3 + 1), case when g % 5 = 0 then (g % 40 + 1)::text end,
       g % 997, case when g % 4 = 0 then g % 5000 end, round((g % 100000) / 1000.0 + 0.0125, 4),
       (g % 2)::smallint, g % 3, 'K-' || g, case when g % 9 = 0 then (g % 999)::text end,
       round((g % 250000) * 12.34, 2), (g % 3)::smallint, (g % 4)::smallint, 1, 1, 1,
       timestamp '2000-01-01' + (g % 9000) * interval '1 day', null,
       case when g % 2 = 0 then timestamp '2015-06-01' + (g % 3000) * interval '1 day' end,
       null, timestamp '2020-01-01' + (g % 1000) * interval '1 hour',
       timestamp '2001-01-01' + (g % 8000) * interval '1 day', 'operator' || g % 12, 'operator1',
       'INW/' || g, case when g % 10 = 0 then 50.00 end
from generate_series(1, :n) g;
analyze M_DZIALKA;
