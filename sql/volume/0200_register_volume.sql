-- Register at an office's size: :n parcels in units of about a hundred
-- precincts of about 2 000 parcels, with proportionate places and streets,
-- persons (natural about 0.45 n, legal 0.01 n, marriages 0.06 n, groups),
-- holders (about 1.6 n), register changes (n / 1 000) and history rows.
-- Everything is generated on the server, set-wise; values are pseudo-random
-- but fixed, so two volume databases of one size are alike.
--
-- Run by scripts/db-create NAME --volume N, in one transaction:
--   psql -1 -v n=N -f sql/volume/0200_register_volume.sql

select (:'n')::integer as n,
       greatest(2, ceil((:'n')::integer / 2000.0))::integer as obrebow
\gset
select greatest(2, ceil(:obrebow / 100.0))::integer as jednostek \gset

-- A fixed pseudo-random number 0..m-1 for row i and purpose salt.
create function pg_temp.los(i integer, salt integer, m integer) returns integer
  language sql immutable parallel safe as
$$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % m $$;

-- The bulk rows carry their own stamps and history; the per-row audit and
-- version triggers would only slow the load.
alter table M_DZIALKA disable trigger user;
alter table M_PODMIOT disable trigger user;
alter table M_OSF disable trigger user;
alter table M_OSP disable trigger user;
alter table M_GRUPA disable trigger user;

-- Dictionary rows the generator relies on, unless the database has them.
insert into M_SLOWNIK (typ, opis, kodSIT)
select v.typ, v.opis, v.kodSIT
  from (values
    (12, 'OSOBA FIZYCZNA', 0), (12, 'MAŁŻEŃSTWO', 1), (12, 'SKARB PAŃSTWA', 3),
    (12, 'GMINA', 4), (12, 'OSOBA PRAWNA', 40), (12, 'PODMIOT GRUPOWY', 32)
  ) v(typ, opis, kodSIT)
 where not exists (select 1 from M_SLOWNIK s where s.typ = v.typ and s.kodSIT = v.kodSIT);

insert into M_SLOWNIK (typ, opis, procent)
select v.typ, v.opis, v.procent
  from (values
    (1, 'KUPNO', null), (1, 'KOMUNALIZACJA', null), (1, 'DAROWIZNA', null),
    (6, 'WŁASNOŚĆ', null), (6, 'UŻYTKOWANIE WIECZYSTE', null), (6, 'TRWAŁY ZARZĄD', null),
    (6, 'DZIERŻAWA', null), (20, 'ZMIANA WŁAŚCICIELA', null), (20, 'AKTUALIZACJA WARTOŚCI', null),
    (21, 'STAWKA 1%', '1'), (21, 'STAWKA 3%', '3'), (22, 'VAT 23%', '23')
  ) v(typ, opis, procent)
 where not exists (select 1 from M_SLOWNIK s where s.typ = v.typ and s.opis = v.opis);

create temp table v_slownik as
select (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0) as fizyczna,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 1) as malzenstwo,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 3) as skarb,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4) as gmina,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 40) as prawna,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 32) as grupowy,
       (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ') as wlasnosc,
       (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE') as uw,
       (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD') as tz,
       (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'DZIERŻAWA') as dzierzawa,
       (select min(kod) from M_SLOWNIK where typ = 21 and procent = '1') as stawka1,
       (select min(kod) from M_SLOWNIK where typ = 21 and procent = '3') as stawka3,
       (select min(kod) from M_SLOWNIK where typ = 22 and procent = '23') as vat23,
       (select array_agg(kod order by kod) from M_SLOWNIK where typ = 1) as komuny,
       (select array_agg(kod order by kod) from M_SLOWNIK where typ = 20) as zmiany;

-- Surnames from stems and endings (male and female forms), and first names.
create temp table v_nazwisko (i integer, m varchar(40), k varchar(40));
insert into v_nazwisko
select row_number() over (order by r, e), r || e,
       r || case e when 'owski' then 'owska' when 'iński' then 'ińska' else e end
  from unnest(array['Brzoz', 'Dęb', 'Jawor', 'Lip', 'Olsz', 'Grab', 'Wierzb', 'Sosn',
                    'Krzyż', 'Kamień', 'Górn', 'Polan', 'Rzecz', 'Łęcz', 'Bor', 'Mał',
                    'Wiśn', 'Czereśn', 'Jagodz', 'Malin', 'Kalin', 'Łoz', 'Trzcin', 'Zawad',
                    'Strzel', 'Kowalew', 'Młynar', 'Kołodziej', 'Szewcz', 'Bednar']) r,
       unnest(array['owski', 'iński', 'ak', 'ek', 'ewicz']) e;
insert into M_SLOWNIK (typ, opis)
select distinct 16, x from v_nazwisko, lateral (values (m), (k)) v(x)
 where not exists (select 1 from M_SLOWNIK s where s.typ = 16 and s.opis = x);

create temp table v_imie (plec smallint, i integer, imie varchar(20));
insert into v_imie
select 1, row_number() over (), x from unnest(array[
  'Jan', 'Andrzej', 'Piotr', 'Krzysztof', 'Stanisław', 'Tomasz', 'Paweł', 'Józef', 'Marcin',
  'Marek', 'Michał', 'Grzegorz', 'Jerzy', 'Tadeusz', 'Adam', 'Łukasz', 'Zbigniew', 'Ryszard',
  'Dariusz', 'Henryk', 'Mariusz', 'Kazimierz', 'Wojciech', 'Robert', 'Mateusz']) x
union all
select 0, row_number() over (), x from unnest(array[
  'Anna', 'Maria', 'Katarzyna', 'Małgorzata', 'Agnieszka', 'Barbara', 'Ewa', 'Krystyna',
  'Elżbieta', 'Zofia', 'Teresa', 'Joanna', 'Magdalena', 'Monika', 'Danuta', 'Jadwiga', 'Beata',
  'Dorota', 'Halina', 'Irena', 'Aleksandra', 'Grażyna', 'Renata', 'Wanda', 'Urszula']) x;
insert into M_SLOWNIK (typ, opis)
select distinct 17, imie from v_imie
 where not exists (select 1 from M_SLOWNIK s where s.typ = 17 and s.opis = imie);

create temp table v_nazwisko_kod as
select n.i, (select min(kod) from M_SLOWNIK where typ = 16 and opis = n.m) as m,
            (select min(kod) from M_SLOWNIK where typ = 16 and opis = n.k) as k
  from v_nazwisko n;
create temp table v_imie_kod as
select i.plec, i.i, (select min(kod) from M_SLOWNIK where typ = 17 and opis = i.imie) as kod
  from v_imie i;
create index on v_imie_kod (plec, i);
create index on v_nazwisko_kod (i);

-- Units and precincts, one place per precinct with its streets and the
-- addresses of the persons.
insert into M_JE (teryt, nazwa)
select '14' || lpad(u::text, 4, '0') || (1 + u % 3)::text,
       (array['Brzozowo', 'Dębina', 'Jaworze', 'Lipnica', 'Olszyny', 'Grabówka', 'Wierzbno',
              'Sosnówka'])[1 + (u - 1) % 8]
       || case when u > 8 then ' ' || ((u - 1) / 8 + 1) else '' end
       || case when u % 2 = 0 then ' - miasto' else ' - gmina' end
  from generate_series(1, :jednostek) u;

create temp table v_je as
select row_number() over (order by kod) as u, kod, nazwa from M_JE
 where teryt like '14%' and kod > coalesce((select max(kje) from M_OBREBY), 0);

insert into M_OBREBY (kje, wyr, numer, nazwa, nd_ark)
select je.kod, case when je.u % 2 = 0 then 'M' else 'N' end,
       lpad((1 + (j - 1) / :jednostek)::text, 4, '0'),
       split_part(je.nazwa, ' - ', 1) || ' ' || (1 + (j - 1) / :jednostek),
       case when j % 4 = 0 then 1 else 0 end
  from generate_series(1, :obrebow) j
  join v_je je on je.u = 1 + (j - 1) % :jednostek
 order by je.u, j;

create temp table v_obreb as
select row_number() over (order by o.kod) as j, o.kod, o.kje, o.nd_ark, o.nazwa
  from M_OBREBY o join v_je je on je.kod = o.kje;

insert into M_miasto (teryt, nazwa, kraj, poczta)
select lpad((1400000 + j)::text, 7, '0'), nazwa, 'Polska', nazwa from v_obreb;

create temp table v_miasto as
select row_number() over (order by kod) as j, kod from M_miasto
 where teryt > '1400000' and nazwa in (select nazwa from v_obreb);

insert into M_ULICA (km, nazwa, przed)
select m.kod, s.nazwa, case when s.nazwa is null then null else 'ul.' end
  from v_miasto m
  cross join unnest(array[null, 'Polna', 'Szkolna', 'Kościelna', 'Ogrodowa', 'Lipowa', 'Leśna',
                          'Słoneczna', 'Kolejowa', 'Krótka', 'Długa']) s(nazwa);

create temp table v_ulica as
select row_number() over (order by u.kod) as i, u.kod from M_ULICA u
  join v_miasto m on m.kod = u.km where u.nazwa is not null;

insert into M_ADRES (ku, nrd, kod_p)
select u.kod, (1 + a / (select count(*) from v_ulica))::text,
       lpad((10 + u.i % 89)::text, 2, '0') || '-' || lpad((100 + u.i % 899)::text, 3, '0')
  from generate_series(0, :n / 4) a
  join v_ulica u on u.i = 1 + a % (select count(*) from v_ulica);

create temp table v_adres as
select row_number() over (order by a.kod) as i, a.kod from M_ADRES a
  join v_ulica u on u.kod = a.ku;
create index on v_adres (i);
analyze v_adres;
select count(*) as adresow from v_adres \gset

-- Register changes: one per thousand parcels; the last one is still open,
-- holding no rows: the rows carry only ended ones, so that the benchmarks'
-- writes (a clerk's statement over a whole table, an update run's steps)
-- meet no row of another's open change, which the rules refuse, whatever
-- the size.
insert into M_ZMIANA (rodzaj, opis, kto, stan, data_start, data_end)
select s.zmiany[1 + z % array_length(s.zmiany, 1)],
       'Zmiana nr ' || z,
       (array['anowicka', 'jmalinowski', 'kwrobel'])[1 + z % 3],
       case when z = greatest(5, :n / 1000) then 1 else 2 end,
       timestamp '2015-01-05 08:00' + z * interval '1 day' * (3000.0 / greatest(5, :n / 1000)),
       case when z = greatest(5, :n / 1000) then null
            else timestamp '2015-01-05 09:00' + z * interval '1 day' * (3000.0 / greatest(5, :n / 1000)) end
  from generate_series(1, greatest(5, :n / 1000)) z, v_slownik s;

create temp table v_zmiana as
select row_number() over (order by kod) as i, kod from M_ZMIANA
 where opis like 'Zmiana nr %';
create index on v_zmiana (i);
select count(*) as zmian from v_zmiana \gset

-- Parcels. kodSIT 20 000 000 + g names parcel g of the generator.
insert into M_DZIALKA (kodSIT, ko, n1, n2, numer, arkusz, pow, dokl, komuna, karta_inw,
                       stary_nrdz, wartosc, wartosc_rodzaj, zasob, nr_inwentarzowy, data_in,
                       data_wyceny, data_akt_oplata, kz, kz1, kz2, data1, kto1, datax, ktox)
select 20000000 + g, o.kod, d.n1, d.n2,
       d.n1::text || coalesce('/' || d.n2, ''),
       case when o.nd_ark = 1 then (1 + d.k / 40)::text end,
       d.pow, case when g % 5 = 0 then 2 else 4 end,
       s.komuny[1 + g % array_length(s.komuny, 1)],
       'GN.6840.' || (1 + pg_temp.los(g, 6, 400)) || '.' || (1995 + pg_temp.los(g, 7, 28)),
       case when pg_temp.los(g, 8, 10) = 0 then (d.n1 + 3000)::text end,
       case when d.wartosc_rodzaj > 0 then round(d.pow * 10000 * (25 + pg_temp.los(g, 10, 160)), 2) end,
       nullif(d.wartosc_rodzaj, 0),
       case when pg_temp.los(g, 12, 25) = 0 then 0 else 1 end,
       case when pg_temp.los(g, 13, 4) = 0 then 'ŚT-G/' || g end,
       date '1991-01-01' + pg_temp.los(g, 14, 11700),
       case when d.wartosc_rodzaj > 0 then date '2012-01-01' + pg_temp.los(g, 15, 4000) end,
       case when d.r between 10 and 44 then date '2016-01-01' + pg_temp.los(g, 51, 2900) end,
       -- 2 % closed by a change, 3 % created by one, 10 % modified by one
       case when d.h < 2 then z.zm end,
       case when d.h between 2 and 4 then z.zm end,
       case when d.h < 15 then z.zm end,
       timestamp '2010-01-04 07:30' + g * interval '1 second' * (400000000.0 / :n),
       (array['anowicka', 'jmalinowski', 'kwrobel'])[1 + g % 3],
       case when d.h < 15 then timestamp '2015-02-01' + pg_temp.los(g, 19, 3000) * interval '1 day' end,
       case when d.h < 15 then (array['anowicka', 'jmalinowski', 'kwrobel'])[1 + (g / 7) % 3] end
  from generate_series(1, :n) g
  cross join v_slownik s
  join v_obreb o on o.j = 1 + (g - 1) % :obrebow
  cross join lateral (
    select (g - 1) / :obrebow as k,
           (((g - 1) / :obrebow) * 2 + 1 + pg_temp.los(g, 2, 2))::smallint as n1,
           case when pg_temp.los(g, 3, 5) = 0 then (1 + pg_temp.los(g, 16, 9))::smallint end as n2,
           round(0.0100 + pg_temp.los(g, 17, 40000) / 10000.0, 4) as pow,
           pg_temp.los(g, 50, 100) as r,
           pg_temp.los(g, 18, 100) as h,
           -- parcels in perpetual usufruct always have a value
           case when pg_temp.los(g, 50, 100) between 10 and 44 then 1 + pg_temp.los(g, 11, 3)
                when pg_temp.los(g, 9, 10) < 6 then 1 + pg_temp.los(g, 11, 3)
                else 0 end as wartosc_rodzaj
  ) d
  cross join lateral (select (select kod from v_zmiana where i = 1 + pg_temp.los(g, 20, :zmian - 1)) as zm) z;

-- Superseded versions of 8 % of the parcels: their value before the last
-- valuation.
insert into S_DZIALKA (kod, kodSIT, ko, n1, n2, numer, arkusz, pow, dokl, komuna, karta_inw,
                       stary_nrdz, wartosc, wartosc_rodzaj, zasob, rio, nr_inwentarzowy, data_in,
                       data_wyceny, kz, kz1, data1, kto1, datax, ktox, usun)
select kod, kodSIT, ko, n1, n2, numer, arkusz, pow, dokl, komuna, karta_inw, stary_nrdz,
       round(wartosc * 0.8, 2), wartosc_rodzaj, zasob, rio, nr_inwentarzowy, data_in,
       data_wyceny - interval '3 years', coalesce(kz2, 1), kz1, data1, kto1,
       coalesce(datax, data1 + interval '400 days'), coalesce(ktox, kto1), 0
  from M_DZIALKA
 where kodSIT > 20000000 and wartosc is not null and pg_temp.los(kodSIT, 21, 100) < 8;

-- Natural persons.
create temp table v_osf as
select g as i, nextval('seq_osoba')::integer as kod from generate_series(1, greatest(20, :n * 45 / 100)) g;
create index on v_osf (i);
analyze v_osf;

insert into M_OSF (kod, kodSIT, kn, ki1, ki2, plec, pesel, rodzaj, dokument, obywatel, ka, nrm,
                   data1, kto1)
select o.kod, case when o.i % 4 <> 0 then 30000000 + o.i end,
       case p.plec when 1 then n.m else n.k end,
       (select kod from v_imie_kod where plec = p.plec and i = 1 + pg_temp.los(o.i, 21, 25)),
       case when pg_temp.los(o.i, 22, 3) = 0
            then (select kod from v_imie_kod where plec = p.plec and i = 1 + pg_temp.los(o.i, 23, 25)) end,
       p.plec,
       p.cyfry || pesel_check_digit(p.cyfry),
       case when o.i % 9 = 0 then 2 else 0 end,
       case when o.i % 9 = 0 then 'A' || chr(65 + o.i % 26) || lpad((o.i % 10000000)::text, 7, '0') end,
       'polskie',
       (select kod from v_adres where i = 1 + pg_temp.los(o.i, 24, :adresow)),
       case when o.i % 5 = 0 then (1 + o.i % 60)::text end,
       timestamp '2010-01-04 07:00' + o.i * interval '1 second' * 300, 'anowicka'
  from v_osf o
  join v_nazwisko_kod n on n.i = 1 + pg_temp.los(o.i, 20, 150)
  cross join lateral (
    select (o.i % 2)::smallint as plec,
           to_char(date '1935-01-01' + pg_temp.los(o.i, 25, 23000), 'YYMMDD')
           || lpad(pg_temp.los(o.i, 26, 1000)::text, 3, '0')
           || (pg_temp.los(o.i, 27, 5) * 2 + o.i % 2)::text as cyfry
  ) p;

-- Legal persons: the State Treasury, the municipality of every unit, firms
-- and institutions (1 % of n) and group entities (0.1 % of n).
insert into M_OSP (kodSIT, rodzaj_osoby, nazwa, ka, data1, kto1)
select null, s.skarb, 'SKARB PAŃSTWA', 0, timestamp '2010-01-04 07:00', 'anowicka'
  from v_slownik s
 where not exists (select 1 from M_OSP where nazwa = 'SKARB PAŃSTWA');

insert into M_OSP (kodSIT, rodzaj_osoby, nazwa, ka, regon, nip, data1, kto1)
select 40000000 + je.u, s.gmina, upper('Gmina ' || split_part(je.nazwa, ' - ', 1)),
       (select kod from v_adres where i = 1 + pg_temp.los(je.u::integer, 30, :adresow)),
       lpad((je.u * 7919 % 1000000000)::text, 9, '0'), lpad((je.u * 104729 % 10000000000)::text, 10, '0'),
       timestamp '2010-01-04 07:00', 'anowicka'
  from v_je je, v_slownik s;

create temp table v_gmina as
select je.kod as kje, (select min(p.kod) from M_OSP p where p.kodSIT = 40000000 + je.u) as kod
  from v_je je;

create temp table v_osp as
select g as i, nextval('seq_osoba')::integer as kod from generate_series(1, greatest(5, :n / 100)) g;
create index on v_osp (i);

insert into M_OSP (kod, kodSIT, rodzaj_osoby, nazwa, ka, nrl, regon, nip, nr_rejestr, data1, kto1)
select o.kod, 50000000 + o.i, s.prawna,
       (array['Przedsiębiorstwo Handlowe', 'Zakład Usługowy', 'Spółdzielnia Produkcyjna',
              'Firma Budowlana', 'Gospodarstwo Ogrodnicze', 'Hurtownia'])[1 + o.i % 6]
       || ' "' || (array['Agro', 'Bud', 'Dom', 'Las', 'Pol', 'Tech', 'Trans', 'Eko'])[1 + (o.i / 6) % 8]
       || (array['mex', 'pol', 'tex', 'rol', 'sad', 'kom'])[1 + (o.i / 48) % 6]
       || '" ' || (array['Sp. z o.o.', 's.c.', 'S.A.', 'Sp. j.'])[1 + (o.i / 288) % 4]
       || case when o.i > 1152 then ' ' || (o.i / 1152 + 1)::text else '' end,
       (select kod from v_adres where i = 1 + pg_temp.los(o.i, 31, :adresow)),
       case when o.i % 7 = 0 then (1 + o.i % 30)::text end,
       lpad((o.i::bigint * 7919 % 1000000000)::text, 9, '0'),
       lpad((o.i::bigint * 104729 % 10000000000)::text, 10, '0'),
       lpad(o.i::text, 10, '0'),
       timestamp '2010-01-04 07:00' + o.i * interval '1 hour', 'jmalinowski'
  from v_osp o, v_slownik s;

-- Marriages of two natural persons, and group entities of three members.
create temp table v_malz as
select g as i, nextval('seq_osoba')::integer as kod from generate_series(1, greatest(5, :n * 6 / 100)) g;
create index on v_malz (i);
select count(*) as osf from v_osf \gset

insert into M_GRUPA (kgr, osoba, rodzaj_osoby, kz1, data1, kto1)
select m.kod, f.kod, s.fizyczna, null, timestamp '2010-01-04 07:00' + m.i * interval '1 minute', 'anowicka'
  from v_malz m cross join v_slownik s
  cross join lateral (values (2 * m.i - 1), (2 * m.i)) x(j)
  join v_osf f on f.i = 1 + (x.j - 1) % :osf;

create temp table v_grupa as
select g as i, nextval('seq_osoba')::integer as kod from generate_series(1, greatest(1, :n / 1000)) g;
create index on v_grupa (i);

insert into M_OSP (kod, kodSIT, rodzaj_osoby, nazwa, ka, data1, kto1)
select g.kod, null, s.grupowy, 'Wspólnota Mieszkaniowa nr ' || g.i,
       (select kod from v_adres where i = 1 + pg_temp.los(g.i, 32, :adresow)),
       timestamp '2012-03-01 08:00' + g.i * interval '1 hour', 'kwrobel'
  from v_grupa g, v_slownik s;

insert into M_GRUPA (kgr, osoba, rodzaj_osoby, data1, kto1)
select g.kod, f.kod, s.fizyczna, timestamp '2012-03-01 09:00' + g.i * interval '1 hour', 'kwrobel'
  from v_grupa g cross join v_slownik s
  cross join generate_series(1, 3) x
  join v_osf f on f.i = 1 + pg_temp.los(g.i * 3 + x, 33, :osf);

select count(*) as osp from v_osp \gset
select count(*) as malz from v_malz \gset
select count(*) as grup from v_grupa \gset

-- Holders. Every parcel has an owner (the State Treasury for 10 %, else the
-- municipality of its unit); 35 % are in perpetual usufruct of one person, a
-- marriage, two persons in halves, a firm or a group entity, paying rate x
-- share x value a year; 8 % are managed by a firm, 6 % leased. Holders of a
-- closed parcel are closed with it.
insert into M_PODMIOT (kodSIT, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od,
                       data_do, teczka, oplaty, cykl, okres, oddata, stawka, vat, oplata,
                       wyliczana, obiektSIT, grupa, kz, kz1, data1, kto1)
select case when h.wlasna then null else 60000000 + (d.kodSIT - 20000000) * 4 + h.n end,
       d.kod, 1, h.osoba, h.rodzaj, h.kch, h.ul, h.um,
       case when h.kch <> s.wlasnosc then d.data_in end,
       case when h.kch = s.uw then d.data_in + interval '99 years' end,
       case when h.kch <> s.wlasnosc then 'T/' || (d.kodSIT - 20000000) end,
       h.oplaty, h.oplaty, case when h.oplaty = 1 then 0 end,
       case when h.oplaty = 1 then date_trunc('year', d.data_in) + interval '1 year' end,
       case when h.oplaty = 0 then null when h.r % 2 = 0 then s.stawka1 else s.stawka3 end,
       h.vat,
       case when h.oplaty = 1
            then round((case when h.r % 2 = 0 then 1 else 3 end) / 100.0 * h.ul / h.um * d.wartosc, 4) end,
       h.oplaty,
       case when not h.wlasna then d.kodSIT end,
       h.grupa, d.kz, d.kz1, d.data1, d.kto1
  from M_DZIALKA d
  join M_OBREBY o on o.kod = d.ko
  join v_gmina gm on gm.kje = o.kje
  cross join v_slownik s
  cross join lateral (select d.kodSIT - 20000000 as g, pg_temp.los(d.kodSIT - 20000000, 50, 100) as r) p
  cross join lateral (
    select 0 as n, case when p.r < 10 then (select min(kod) from M_OSP where nazwa = 'SKARB PAŃSTWA')
                        else gm.kod end as osoba,
           case when p.r < 10 then s.skarb else s.gmina end as rodzaj,
           s.wlasnosc as kch, 1 as ul, 1 as um, 0 as oplaty, null::integer as vat,
           case when p.r < 10 then 10 else 40 end as grupa, false as wlasna, p.r
    union all
    select 1, (select kod from v_osf where i = 1 + pg_temp.los(p.g, 52, :osf)), s.fizyczna,
           s.uw, 1, 1, 1, null, 71, false, p.r
     where p.r between 10 and 39 and p.r % 4 = 0
    union all
    select 1, (select kod from v_malz where i = 1 + pg_temp.los(p.g, 53, :malz)), s.malzenstwo,
           s.uw, 1, 1, 1, null, 72, false, p.r
     where p.r between 10 and 39 and p.r % 4 = 1
    union all
    select x.n, (select kod from v_osf where i = 1 + pg_temp.los(p.g, 53 + x.n, :osf)), s.fizyczna,
           s.uw, 1, 2, 1, null, 71, false, p.r
      from (values (1), (2)) x(n)
     where p.r between 10 and 39 and p.r % 4 in (2, 3)
    union all
    select 1, (select kod from v_osp where i = 1 + pg_temp.los(p.g, 56, :osp)), s.prawna,
           s.uw, 1, 1, 1, s.vat23, 60, false, p.r
     where p.r between 40 and 43
    union all
    select 1, (select kod from v_grupa where i = 1 + pg_temp.los(p.g, 57, :grup)), s.grupowy,
           s.uw, 1, 1, 1, null, 94, false, p.r
     where p.r = 44
    union all
    select 1, (select kod from v_osp where i = 1 + pg_temp.los(p.g, 58, :osp)), s.prawna,
           s.tz, 1, 1, 0, null, null, true, p.r
     where p.r between 45 and 52
    union all
    select 1, (select kod from v_osf where i = 1 + pg_temp.los(p.g, 59, :osf)), s.fizyczna,
           s.dzierzawa, 1, 1, 0, null, null, true, p.r
     where p.r between 53 and 58
  ) h
 where d.kodSIT > 20000000;

-- Superseded holder versions: 10 % of the usufruct fees before their last
-- update.
insert into S_PODMIOT (kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od,
                       data_do, teczka, oplaty, cykl, okres, oddata, stawka, vat, oplata,
                       wyliczana, obiektSIT, grupa, kz, kz1, data1, kto1, datax, ktox, usun)
select kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od, data_do, teczka,
       oplaty, cykl, okres, oddata, stawka, vat, round(oplata * 0.6, 4), wyliczana, obiektSIT,
       grupa, 1, kz1, data1, kto1, data1 + interval '700 days', 'jmalinowski', 0
  from M_PODMIOT
 where oplaty = 1 and kodSIT > 60000000 and pg_temp.los(kod, 60, 10) = 0;

alter table M_DZIALKA enable trigger user;
alter table M_PODMIOT enable trigger user;
alter table M_OSF enable trigger user;
alter table M_OSP enable trigger user;
alter table M_GRUPA enable trigger user;
