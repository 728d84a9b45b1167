-- Demo register: about 300 parcels in the two demo units, natural and legal
-- persons, marriages and a housing community, owners and perpetual usufruct
-- holders with fees, and a few register changes, ended, abandoned and open,
-- whose stamps the rows carry. Values are pseudo-random but fixed: every demo
-- database is the same.

-- A fixed pseudo-random number 0..n-1 for row i and purpose salt.
create function pg_temp.los(i integer, salt integer, n integer) returns integer
  language sql immutable as $$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % n $$;

-- Person kinds beyond those of every database (sql/0025_base_dictionaries.sql).
insert into M_SLOWNIK (typ, opis, kodSIT) values
  (12, 'KOŚCIÓŁ LUB ZWIĄZEK WYZNANIOWY', 41),
  (18, 'KRAJOWY REJESTR SĄDOWY', null),
  (18, 'REJESTR STOWARZYSZEŃ', null),
  (19, 'SĄD REJONOWY W BOROWICACH, V WYDZIAŁ GOSPODARCZY KRS', null),
  (20, 'AKTUALIZACJA WARTOŚCI', null);

-- Surnames (typ 16, male and female forms) and first names (typ 17).
create temp table nazwisko (i integer, m varchar(40), k varchar(40));
insert into nazwisko
select row_number() over (), m,
       case when m ~ '(ski|cki|dzki)$' then left(m, -1) || 'a' else m end
  from unnest(array[
    'Nowak', 'Kowalczyk', 'Wiśniewski', 'Wójcik', 'Kamiński', 'Lewandowski',
    'Zieliński', 'Szymański', 'Woźniak', 'Dąbrowski', 'Kozłowski', 'Jankowski',
    'Mazur', 'Kwiatkowski', 'Krawczyk', 'Piotrowski', 'Grabowski', 'Pawłowski',
    'Michalski', 'Król', 'Wieczorek', 'Jabłoński', 'Wróbel', 'Nowakowski',
    'Majewski', 'Olszewski', 'Stępień', 'Malinowski', 'Jaworski', 'Adamczyk',
    'Dudek', 'Nowicki', 'Pawlak', 'Górski', 'Witkowski', 'Walczak', 'Sikora',
    'Baran', 'Rutkowski', 'Michalak'
  ]) as m;
insert into M_SLOWNIK (typ, opis)
select distinct 16, x from nazwisko, lateral (values (m), (k)) v(x);

create temp table imie (plec smallint, i integer, imie varchar(20));
insert into imie
select 1, row_number() over (), x from unnest(array[
  'Jan', 'Andrzej', 'Piotr', 'Krzysztof', 'Stanisław', 'Tomasz', 'Paweł',
  'Józef', 'Marcin', 'Marek', 'Michał', 'Grzegorz', 'Jerzy', 'Tadeusz',
  'Adam', 'Łukasz', 'Zbigniew', 'Ryszard', 'Dariusz', 'Henryk']) as x
union all
select 0, row_number() over (), x from unnest(array[
  'Anna', 'Maria', 'Katarzyna', 'Małgorzata', 'Agnieszka', 'Barbara', 'Ewa',
  'Krystyna', 'Elżbieta', 'Zofia', 'Teresa', 'Joanna', 'Magdalena', 'Monika',
  'Danuta', 'Jadwiga', 'Beata', 'Dorota', 'Halina', 'Irena']) as x;
insert into M_SLOWNIK (typ, opis) select distinct 17, imie from imie;

-- More precincts, streets and the addresses of persons.
insert into M_OBREBY (kje, wyr, numer, nazwa, nd_ark)
select je.kod, 'M', '0003', 'Przemysłowa', 0 from M_JE je where je.teryt = '0986294';

insert into M_ULICA (km, nazwa, przed)
select m.kod, u.nazwa, 'ul.'
  from (values
    ('Zielonka Dolna', 'Kościelna'), ('Zielonka Dolna', 'Ogrodowa'),
    ('Zielonka Dolna', 'Lipowa'), ('Borowice', 'Kolejowa'),
    ('Borowice', 'Słoneczna'), ('Borowice', 'Kwiatowa'),
    ('Borowice', 'Kościuszki'), ('Łęgi', 'Nadrzeczna')
  ) as u(miasto, nazwa)
  join M_miasto m on m.nazwa = u.miasto;

create temp table adres (i integer, kod integer);
with ulice as (
  select row_number() over (order by u.kod) as j, u.kod, m.nazwa as miasto
    from M_ULICA u join M_miasto m on m.kod = u.km
   where u.nazwa is not null
), nowe as (
  insert into M_ADRES (ku, nrd, kod_p)
  select u.kod,
         (1 + pg_temp.los(g, 1, 60))::text || case when g % 7 = 0 then 'A' else '' end,
         case u.miasto when 'Borowice' then '05-120' when 'Łęgi' then '05-122' else '05-121' end
    from generate_series(1, 90) g
    join ulice u on u.j = 1 + g % (select count(*) from ulice)
  returning kod
)
insert into adres select row_number() over (order by kod), kod from nowe;

-- Register changes: two ended, one abandoned, one value update ended and one
-- change still open.
insert into M_ZMIANA (rodzaj, opis, kto, stan, data_start, data_end)
select s.kod, z.opis, z.kto, z.stan, z.data_start::timestamp, z.data_end::timestamp
  from (values
    ('PODZIAŁ DZIAŁKI', 'Podział działki pod poszerzenie ul. Polnej', 'anowicka', 2,
     '2023-03-14 09:12', '2023-03-14 10:40'),
    ('ZMIANA WŁAŚCICIELA', 'Sprzedaż prawa użytkowania wieczystego - akt notarialny', 'jmalinowski', 2,
     '2023-06-02 12:05', '2023-06-02 12:31'),
    ('AKTUALIZACJA WARTOŚCI', 'Aktualizacja wartości działek w Śródmieściu po wycenie', 'anowicka', 2,
     '2024-01-22 08:30', '2024-01-22 11:02'),
    ('ZMIANA WŁAŚCICIELA', 'Zmiana błędnie rozpoczęta', 'jmalinowski', 11,
     '2024-02-05 13:00', '2024-02-05 13:04'),
    ('ZMIANA WŁAŚCICIELA', 'Zasiedzenie - postępowanie w toku', 'anowicka', 1,
     '2024-03-11 10:15', null)
  ) as z(rodzaj, opis, kto, stan, data_start, data_end)
  join M_SLOWNIK s on s.typ = 20 and s.opis = z.rodzaj
 order by z.data_start;

create temp table zmiana as
select kod,
       case when opis like 'Podział%' then 'podzial'
            when opis like 'Sprzedaż%' then 'sprzedaz'
            when opis like 'Aktualizacja%' then 'wartosc'
            when opis like 'Zasiedzenie%' then 'otwarta'
            else 'porzucona' end as co
  from M_ZMIANA;

-- Parcels: fifty or so in each precinct, numbered upwards with gaps, some with
-- a second part after "/", map sheets in the precincts that number per sheet.
create temp table obreb as
select row_number() over (order by o.kod) as j, o.kod, o.nd_ark, je.teryt
  from M_OBREBY o join M_JE je on je.kod = o.kje;

-- r decides each parcel's holders below; parcels in perpetual usufruct
-- always have a value for their fee.
create temp table plan as
select g, o.kod as ko, o.nd_ark, d.n1, d.n2, d.pow, pg_temp.los(g, 50, 100) as r,
       pg_temp.los(g, 9, 10) < 7 as wyceniona
  from generate_series(1, 294) g
  join obreb o on o.j = 1 + (g - 1) % 6
  cross join lateral (
    select (((g - 1) / 6) * 4 + 1 + pg_temp.los(g, 2, 4))::smallint as n1,
           case when pg_temp.los(g, 3, 5) = 0 then (1 + pg_temp.los(g, 16, 6))::smallint end as n2,
           round(0.0300 + pg_temp.los(g, 17, 24000) / 10000.0, 4) as pow
  ) d;

insert into M_DZIALKA (kodSIT, ko, n1, n2, numer, arkusz, pow, dokl, komuna, karta_inw,
                       stary_nrdz, wartosc, wartosc_rodzaj, zasob, rio, nr_inwentarzowy,
                       znizka_generalna, data_in, data_wyceny, data_akt_oplata, kto1, data1)
select 100000 + g, ko, n1, n2,
       n1::text || coalesce('/' || n2, ''),
       case when nd_ark = 1 then (1 + (g / 6) / 15)::text end,
       pow, case when pg_temp.los(g, 4, 10) < 8 then 4 else 2 end,
       (select kod from M_SLOWNIK where typ = 1 order by kod offset pg_temp.los(g, 5, 3) limit 1),
       'GN.6840.' || (1 + pg_temp.los(g, 6, 140)) || '.' || (1995 + pg_temp.los(g, 7, 28)),
       case when pg_temp.los(g, 8, 10) = 0 then (n1 + 300)::text end,
       case when wyceniona then round(pow * 10000 * (25 + pg_temp.los(g, 10, 160)), 2)
            when uw then round(pow * 10000 * 60, 2) end,
       case when wyceniona then 1 + pg_temp.los(g, 11, 3) when uw then 3 end,
       case when pg_temp.los(g, 12, 25) = 0 then 0 else 1 end,
       -- three parcels are left out of the stock singly
       case when g in (17, 121, 250) then 1 else 0 end,
       case when pg_temp.los(g, 13, 4) = 0 then 'ŚT-G/' || lpad(g::text, 4, '0') end,
       case when g in (31, 160) then 50 when g = 212 then 90 end,
       date '1991-01-01' + pg_temp.los(g, 14, 11700),
       case when wyceniona then date '2015-01-01' + pg_temp.los(g, 15, 3000)
            when uw then date '2021-06-30' end,
       case when uw then date '2020-01-01' + pg_temp.los(g, 51, 1400) end,
       'anowicka', timestamp '2022-11-07 08:00' + g * interval '7 minutes'
  from plan, lateral (select r between 10 and 44 or r between 59 and 61 as uw) u;

-- Persons. Natural persons get a PESEL with a valid check digit, made of a
-- birth date, a serial number and the sex digit.
create temp table osf (i integer, kod integer, plec smallint, kn varchar(40), imie1 varchar(20),
                       imie2 varchar(20), pesel varchar(11), ka integer);
insert into osf
select g, new_person_key(), p.plec,
       case p.plec when 1 then n.m else n.k end,
       (select imie from imie where plec = p.plec and i = 1 + pg_temp.los(g, 21, 20)),
       case when pg_temp.los(g, 22, 3) = 0
            then (select imie from imie where plec = p.plec and i = 1 + pg_temp.los(g, 23, 20)) end,
       p.cyfry || pesel_check_digit(p.cyfry),
       (select kod from adres where i = 1 + (g - 1) % 90)
  from generate_series(1, 110) g
  join nazwisko n on n.i = 1 + pg_temp.los(g, 20, 40)
  cross join lateral (
    select (g % 2)::smallint as plec,
           to_char(date '1940-01-01' + pg_temp.los(g, 24, 21900), 'YYMMDD')
           || lpad(pg_temp.los(g, 25, 1000)::text, 3, '0')
           || (pg_temp.los(g, 26, 5) * 2 + g % 2)::text as cyfry
  ) p;

insert into M_OSF (kod, kodSIT, kn, ki1, ki2, plec, pesel, rodzaj, dokument, obywatel, ka, nrm,
                   kto1, data1)
select o.kod, case when o.i % 4 <> 0 then 500000 + o.i end,
       (select kod from M_SLOWNIK where typ = 16 and opis = o.kn),
       (select kod from M_SLOWNIK where typ = 17 and opis = o.imie1),
       (select kod from M_SLOWNIK where typ = 17 and opis = o.imie2),
       o.plec, o.pesel,
       case when o.i % 9 = 0 then 2 else 0 end,
       case when o.i % 9 = 0 then 'AB' || lpad((o.i * 7331 % 1000000)::text, 7, '0') end,
       'polskie', o.ka,
       case when o.i % 5 = 0 then (1 + o.i % 40)::text end,
       'anowicka', timestamp '2022-11-02 09:00' + o.i * interval '11 minutes'
  from osf o;

-- Legal persons: the owners of the property stocks and a few institutions
-- and firms.
insert into M_OSP (kodSIT, rodzaj_osoby, nazwa, ka, regon, nip, rejestr, nr_rejestr, sad_rejestr,
                   kto1, data1)
select 600000 + row_number() over (),
       (select kod from M_SLOWNIK where typ = 12 and opis = p.rodzaj),
       p.nazwa,
       (select kod from adres where i = p.adres),
       p.regon, p.nip,
       coalesce((select kod from M_SLOWNIK where typ = 18 and opis = p.rejestr), 0),
       p.nr_rejestr,
       case when p.nr_rejestr is not null
            then (select kod from M_SLOWNIK where typ = 19 order by kod limit 1) else 0 end,
       'anowicka', timestamp '2022-11-01 10:00'
  from (values
    ('SKARB PAŃSTWA', 'SKARB PAŃSTWA', 1, null, null, null, null),
    ('GMINA', 'GMINA ZIELONKA', 2, '013268144', '1251122834', null, null),
    ('GMINA', 'GMINA MIEJSKA BOROWICE', 3, '013268150', '1251122811', null, null),
    ('POWIAT', 'POWIAT BOROWICKI', 4, '015528452', '1251338047', null, null),
    ('OSOBA PRAWNA', 'Zakład Usług Komunalnych "Borkom" Sp. z o.o.', 5, '146023371', '1251578221',
     'KRAJOWY REJESTR SĄDOWY', '0000218834'),
    ('OSOBA PRAWNA', 'Przedsiębiorstwo Handlowe "Agrotex" Sp. z o.o.', 6, '012745629', '1250937102',
     'KRAJOWY REJESTR SĄDOWY', '0000067120'),
    ('OSOBA PRAWNA', 'Spółdzielnia Mieszkaniowa "Przyszłość"', 7, '000491237', '1250223941',
     'KRAJOWY REJESTR SĄDOWY', '0000102775'),
    ('OSOBA PRAWNA', 'Bank Spółdzielczy w Borowicach', 8, '000502541', '1250010634',
     'KRAJOWY REJESTR SĄDOWY', '0000124391'),
    ('OSOBA PRAWNA', 'Ochotnicza Straż Pożarna w Łęgach', 9, '711608812', '1251290217',
     'REJESTR STOWARZYSZEŃ', '0000031456'),
    ('KOŚCIÓŁ LUB ZWIĄZEK WYZNANIOWY', 'Parafia Rzymskokatolicka pw. św. Józefa w Zielonce', 10,
     '000883412', '1251004877', null, null),
    ('SPÓŁKA CYWILNA', 'Stolarnia "Dąb" s.c.', 11, '362514870', '1251690342', null, null),
    ('WSPÓLNOTA MIESZKANIOWA', 'Wspólnota Mieszkaniowa Rynek 1', 12, '146771203', '1251712984',
     null, null)
  ) as p(rodzaj, nazwa, adres, regon, nip, rejestr, nr_rejestr);

-- Marriages: a man and a woman of the same generation, twelve couples; and
-- the housing community with its members.
create temp table malz (i integer, kod integer, on_ integer, ona integer);
insert into malz
select g, new_person_key(),
       (select kod from osf where i = 2 * g - 1),
       (select kod from osf where i = 2 * g)
  from generate_series(1, 12) g;

insert into M_GRUPA (kgr, osoba, rodzaj_osoby, kto1, data1)
select m.kod, x.osoba, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0),
       'anowicka', timestamp '2022-11-03 12:00'
  from malz m, lateral (values (m.on_), (m.ona)) x(osoba);

insert into M_GRUPA (kgr, osoba, rodzaj_osoby, kto1, data1)
select w.kod, x.osoba, x.rodzaj, 'anowicka', timestamp '2022-11-03 12:30'
  from M_OSP w,
       lateral (values
         ((select kod from osf where i = 101), (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0)),
         ((select kod from osf where i = 102), (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0)),
         ((select kod from malz where i = 12), (select kod from M_SLOWNIK where typ = 12 and kodSIT = 1))
       ) x(osoba, rodzaj)
 where w.nazwa = 'Wspólnota Mieszkaniowa Rynek 1';

-- Holders. Every parcel has its owner: the State Treasury for one parcel in
-- ten, else the municipality of its unit. About a third are in perpetual
-- usufruct of persons, marriages, firms or the community, paying an annual
-- fee of rate x share x value; some are in permanent management of the
-- municipal company, some leased.
create temp table dz as
select p.g, d.kod, d.kodSIT, d.wartosc, d.data_in, je.teryt, p.r
  from plan p
  join M_DZIALKA d on d.kodSIT = 100000 + p.g
  join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje;

create temp table rodzaj as
select (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0) as fizyczna,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 1) as malzenstwo,
       (select kod from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ') as wlasnosc,
       (select kod from M_SLOWNIK where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE') as uw,
       (select kod from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD') as tz,
       (select kod from M_SLOWNIK where typ = 6 and opis = 'DZIERŻAWA') as dzierzawa,
       (select kod from M_SLOWNIK where typ = 21 and procent = '1') as stawka1,
       (select kod from M_SLOWNIK where typ = 21 and procent = '3') as stawka3,
       (select kod from M_SLOWNIK where typ = 22 and procent = '23') as vat23;

-- Owners.
insert into M_PODMIOT (kodSIT, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um,
                       oplaty, obiektSIT, grupa, kto1, data1)
select 700000 + dz.g, dz.kod, 1, w.kod, w.rodzaj_osoby, rodzaj.wlasnosc, 1, 1,
       0, dz.kodSIT, case when dz.r < 10 then 10 else 40 end, 'anowicka', timestamp '2022-11-08 08:00'
  from dz cross join rodzaj
  join M_OSP w on w.nazwa = case when dz.r < 10 then 'SKARB PAŃSTWA'
                                 when dz.teryt = '0986282' then 'GMINA ZIELONKA'
                                 else 'GMINA MIEJSKA BOROWICE' end;

-- Perpetual usufruct: one natural person, a marriage, two persons in halves,
-- a firm, or the housing community.
insert into M_PODMIOT (kodSIT, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od,
                       data_do, teczka, oplaty, cykl, okres, oddata, stawka, vat, oplata, wyliczana,
                       obiektSIT, grupa, grupa_wybor, kto1, data1)
select 800000 + dz.g * 10 + h.n, dz.kod, 1, h.osoba, h.rodzaj, rodzaj.uw, h.ul, h.um,
       dz.data_in, dz.data_in + interval '99 years',
       'UW/' || dz.g, 1, 1, 0, date_trunc('year', dz.data_in) + interval '1 year',
       s.stawka, h.vat,
       round(s.procent / 100.0 * h.ul / h.um * dz.wartosc, 4), 1,
       -- the community's registration sub-group is switched off, which takes
       -- its parcels out of the property stock
       dz.kodSIT, h.grupa, case when h.grupa = 94 then 0 else 1 end,
       'anowicka', timestamp '2022-11-08 09:00'
  from dz cross join rodzaj
  cross join lateral (
    select case when dz.r % 2 = 0 then rodzaj.stawka1 else rodzaj.stawka3 end as stawka,
           case when dz.r % 2 = 0 then 1 else 3 end as procent
  ) s
  cross join lateral (
    select 1 as n, (select kod from osf where i = 1 + pg_temp.los(dz.g, 52, 100)) as osoba,
           rodzaj.fizyczna as rodzaj, 1 as ul, 1 as um, null::integer as vat, 71 as grupa
     where dz.r between 10 and 44 and dz.r % 4 = 0 and dz.r < 40
    union all
    select 1, (select kod from malz where i = 1 + pg_temp.los(dz.g, 53, 11)),
           rodzaj.malzenstwo, 1, 1, null, 72
     where dz.r between 10 and 44 and dz.r % 4 = 1 and dz.r < 40
    union all
    select x.n, (select kod from osf where i = 1 + pg_temp.los(dz.g, 53 + x.n, 100)),
           rodzaj.fizyczna, 1, 2, null, 71
      from (values (1), (2)) x(n)
     where dz.r between 10 and 44 and dz.r % 4 in (2, 3) and dz.r < 40
    union all
    select 1, (select kod from M_OSP
                where nazwa = case dz.r % 3 when 0 then 'Przedsiębiorstwo Handlowe "Agrotex" Sp. z o.o.'
                                            when 1 then 'Stolarnia "Dąb" s.c.'
                                            else 'Bank Spółdzielczy w Borowicach' end),
           (select rodzaj_osoby from M_OSP
             where nazwa = case dz.r % 3 when 0 then 'Przedsiębiorstwo Handlowe "Agrotex" Sp. z o.o.'
                                         when 1 then 'Stolarnia "Dąb" s.c.'
                                         else 'Bank Spółdzielczy w Borowicach' end),
           1, 1, rodzaj.vat23, 60
     where dz.r between 40 and 44
    union all
    select 1, (select kod from M_OSP where nazwa = 'Wspólnota Mieszkaniowa Rynek 1'),
           (select rodzaj_osoby from M_OSP where nazwa = 'Wspólnota Mieszkaniowa Rynek 1'),
           1, 1, null, 94
     where dz.r between 59 and 61
  ) h;

-- Permanent management and leases.
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od, teczka,
                       oplaty, kto1, data1)
select dz.kod, 1, h.osoba, h.rodzaj, h.kch, 1, 1, date '2019-01-01' + pg_temp.los(dz.g, 56, 1500),
       case when h.kch = rodzaj.tz then 'TZ/' else 'DZ/' end || dz.g, 0,
       'jmalinowski', timestamp '2023-01-16 10:00'
  from dz cross join rodzaj
  cross join lateral (
    select (select kod from M_OSP where nazwa like 'Zakład Usług Komunalnych%') as osoba,
           (select rodzaj_osoby from M_OSP where nazwa like 'Zakład Usług Komunalnych%') as rodzaj,
           rodzaj.tz as kch
     where dz.r between 45 and 52
    union all
    select (select kod from osf where i = 1 + pg_temp.los(dz.g, 57, 100)), rodzaj.fizyczna,
           rodzaj.dzierzawa
     where dz.r between 53 and 58
  ) h;

-- Change "podział": the first parcel of the first precinct owned by the
-- municipality alone is divided into two; the old parcel and its holder are
-- closed by the change, the new ones created by it.
create temp table podzial as
select d.*, (select kod from zmiana where co = 'podzial') as zm
  from M_DZIALKA d
 where d.kod = (select min(dz.kod) from dz join M_DZIALKA x on x.kod = dz.kod
                 where dz.r >= 62 and x.n2 is null and x.rio = 0);

insert into M_DZIALKA (ko, n1, n2, numer, arkusz, pow, dokl, komuna, karta_inw, wartosc,
                       wartosc_rodzaj, zasob, data_in, kz1, kz2, kto1, data1)
select p.ko, p.n1, x.n2, p.n1 || '/' || x.n2, p.arkusz, x.pow, 4, p.komuna, p.karta_inw,
       round(p.wartosc * x.pow / p.pow, 2), p.wartosc_rodzaj, 1, p.data_in, p.zm, p.zm,
       'anowicka', timestamp '2023-03-14 10:20'
  from podzial p
  cross join lateral (values (1::smallint, round(p.pow * 0.85, 4)),
                             (2::smallint, p.pow - round(p.pow * 0.85, 4))) x(n2, pow);

insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, kz1, kz2,
                       kto1, data1)
select d.kod, 1, h.osoba, h.rodzaj_osoby, h.kch, 1, 1, 0, p.zm, p.zm, 'anowicka',
       timestamp '2023-03-14 10:25'
  from podzial p
  join M_DZIALKA d on d.kz1 = p.zm
  join M_PODMIOT h on h.obiekt = p.kod and h.kz is null;

update M_PODMIOT h set kz = p.zm from podzial p where h.obiekt = p.kod and h.kz is null;
update M_DZIALKA d set kz = p.zm from podzial p where d.kod = p.kod;

-- Change "sprzedaż": a person in usufruct sold the right to another.
create temp table sprzedaz as
select h.*, (select kod from zmiana where co = 'sprzedaz') as zm,
       (select kod from osf where i = 103) as nabywca
  from M_PODMIOT h
 where h.kod = (select min(kod) from M_PODMIOT
                 where kch = (select uw from rodzaj) and ul = 1 and um = 1
                   and rodzaj_osoby = (select fizyczna from rodzaj));

insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od, data_do,
                       teczka, oplaty, cykl, okres, oddata, stawka, vat, oplata, wyliczana, kz1,
                       kz2, kto1, data1)
select obiekt, 1, nabywca, rodzaj_osoby, kch, 1, 1, date '2023-05-30', date '2023-05-30' + interval '99 years',
       teczka, 1, 1, 0, date '2024-01-01', stawka, vat, oplata, 1, zm, zm, 'jmalinowski',
       timestamp '2023-06-02 12:20'
  from sprzedaz;
update M_PODMIOT h set kz = s.zm from sprzedaz s where h.kod = s.kod;

-- Change "wartość": new values of the parcels of Śródmieście; the superseded
-- rows go to the parcel history.
update M_DZIALKA d
   set wartosc = round(d.wartosc * 1.18, 2), wartosc_rodzaj = 1, data_wyceny = date '2024-01-15',
       kz2 = (select kod from zmiana where co = 'wartosc')
 where d.kz is null and d.wartosc is not null
   and d.ko = (select kod from M_OBREBY where nazwa = 'Śródmieście')
   and pg_temp.los(d.kod, 60, 3) = 0;

-- The computed fees of their holders follow the new values; the old fees go
-- to the holder history.
update M_PODMIOT h
   set oplata = round(s.procent::numeric / 100 * h.ul / h.um * d.wartosc, 4), kz2 = d.kz2
  from M_DZIALKA d, M_SLOWNIK s
 where d.kod = h.obiekt and h.rodzaj_obiekt = public.rodzaj_dzialka() and h.kz is null
   and d.kz2 = (select kod from zmiana where co = 'wartosc')
   and h.oplaty = 1 and h.wyliczana = 1 and s.kod = h.stawka;

-- The open change: a parcel found in the register of another owner's
-- claim, its owner row closed by the change and the new owner entered.
create temp table zasiedzenie as
select h.*, (select kod from zmiana where co = 'otwarta') as zm
  from M_PODMIOT h
 where h.kod = (select min(h2.kod) from M_PODMIOT h2 join dz on dz.kod = h2.obiekt
                 where dz.r >= 62 and h2.kz is null and h2.kch = (select wlasnosc from rodzaj)
                   and not exists (select 1 from M_PODMIOT o
                                    where o.obiekt = h2.obiekt and o.kod <> h2.kod));

insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, kz1, kz2,
                       kto1, data1)
select obiekt, 1, (select kod from malz where i = 3), (select malzenstwo from rodzaj), kch, 1, 1, 0,
       zm, zm, 'anowicka', timestamp '2024-03-11 10:40'
  from zasiedzenie;
update M_PODMIOT h set kz = z.zm from zasiedzenie z where h.kod = z.kod;

-- Rows closed outside a change: a lease ended long ago.
update M_PODMIOT set kz = 1
 where kod = (select min(kod) from M_PODMIOT where kch = (select dzierzawa from rodzaj));
