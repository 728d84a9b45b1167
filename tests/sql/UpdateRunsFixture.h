#pragma once
// The fixture run of the update tests: a small register and land register
// whose comparison fills every buffer of a run.

// Register: parcels 1/1 (land-register key 101), 2 (102), 3 (103, gone from
// the land register) and 5 (105, removed from the register); persons Jan
// Kowalski (11) and Anna Nowak (12); holders 1001 and 1002 of perpetual
// usufruct on 1/1 (1/2 each, both paying a computed fee of 500, 1001 in
// instalments), 1004 on parcel 3, and one entered by hand on parcel 2.
// Land register: parcel 101 with another area, 102, new 104, 105 again;
// Kowalski renamed and moved, new person Ewa Wiśniewska (13); shares 1/3 and
// 2/3 on 101, Nowak new on 102, Wiśniewska on 104, Kowalski on 105.
inline const char *const kUpdateRunsFixture = R"SQL(
insert into M_SLOWNIK (typ, opis, procent) values (21, 'STAWKA 1%', '1');
insert into M_SLOWNIK (typ, opis) values (16, 'Kowalski'), (16, 'Nowak'), (17, 'Jan'), (17, 'Anna');
insert into M_JE (kod, teryt, nazwa) values (1, '0986282', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (1, 1, 'M', '0001', 'Zielonka');
insert into M_miasto (kod, teryt, nazwa) values (1, '0986283', 'Zielonka');
insert into M_ULICA (kod, km, nazwa, przed) values (1, 1, 'Polna', 'ul.');
insert into M_ADRES (kod, ku, nrd, kod_p) values (1, 1, '3', '05-120');
insert into M_DZIALKA (kod, kodSIT, ko, n1, n2, numer, pow, wartosc) values
  (1, 101, 1, 1, 1, '1/1', 0.5000, 100000), (2, 102, 1, 2, null, '2', 0.2500, 50000),
  (3, 103, 1, 3, null, '3', 0.1000, 10000);
insert into M_DZIALKA (kod, kodSIT, ko, n1, numer, pow, kz) values (5, 105, 1, 5, '5', 0.3000, 1);
insert into M_OSF (kod, kodSIT, kn, ki1, plec, pesel, ka, nrm)
select 11, 11, (select kod from M_SLOWNIK where opis = 'Kowalski'),
       (select kod from M_SLOWNIK where opis = 'Jan'), 1, '70010112345', 1, null
union all
select 12, 12, (select kod from M_SLOWNIK where opis = 'Nowak'),
       (select kod from M_SLOWNIK where opis = 'Anna'), 0, '75020254321', 1, '2';
create temp table s as
select (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0) as f,
       (select kod from M_SLOWNIK where typ = 6 and kodSIT = 1) as w,
       (select kod from M_SLOWNIK where typ = 6 and kodSIT = 2) as uw,
       (select kod from M_SLOWNIK where typ = 21) as st,
       (select kod from M_SLOWNIK where typ = 22 and procent = '23') as vat;
insert into M_PODMIOT (kod, kodSIT, obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana,
                       stawka, vat, oplata, raty)
select 1, 1001, 1, 11, f, uw, 1, 2, 1, 1, st, vat, 500, 1 from s union all
select 2, 1002, 1, 12, f, uw, 1, 2, 1, 1, st, null, 500, 0 from s union all
select 3, null, 2, 11, f, w, 1, 1, 0, 0, null, null, null, 0 from s union all
select 4, 1004, 3, 12, f, w, 1, 1, 0, 0, null, null, null, 0 from s;
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
values (11, 1, 1, 1230, 2025, 2025), (11, 1, 1, 1230, 2026, 2025), (11, 1, 1, 1230, 2027, 2025);

insert into gmina.je (kod, teryt, nazwa) values (7, '0986282', 'Zielonka');
insert into gmina.obreby (kod, kje, wyr, numer, nazwa) values (70, 7, 'M', '0001', 'Zielonka');
insert into gmina.dzialka (kod, ko, n1, n2, pow) values
  (101, 70, 1, 1, 0.5500), (102, 70, 2, null, 0.2500), (104, 70, 4, null, 0.0800),
  (105, 70, 5, null, 0.3000);
insert into gmina.osf (kod, nazwisko, imie1, plec, pesel, miasto, teryt, ulica, nrd, nrm, kod_p) values
  (11, 'Kowalski-Nowy', 'Jan', 1, '70010112345', 'Zielonka', '0986283', 'Leśna', '7', null, '05-120'),
  (12, 'Nowak', 'Anna', 0, '75020254321', 'Zielonka', '0986283', 'Polna', '3', '2', '05-120'),
  (13, 'Wiśniewska', 'Ewa', 0, '80030312345', 'Zielonka', '0986283', 'Polna', '3', null, '05-120');
insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa) values
  (1001, 101, 11, 0, 2, 1, 3, 7), (1002, 101, 12, 0, 2, 2, 3, 7), (1006, 102, 12, 0, 1, 1, 1, 4),
  (1005, 104, 13, 0, 1, 1, 1, 4), (1007, 105, 11, 0, 1, 1, 1, 4);
select setval(pg_get_serial_sequence(t, 'kod'), 100)
  from unnest(array['m_je', 'm_obreby', 'm_miasto', 'm_ulica', 'm_adres', 'm_dzialka', 'm_podmiot']) t;
)SQL";
