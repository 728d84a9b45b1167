#pragma once
// A small register for the person search and the person browser, with every
// figure worked out by hand:
//
// Unit Alfa (9001): precinct 0001 shown by number (9001), precinct Brzeg
// (9002) whose numbers carry the sheet. Unit Beta (9002): precinct Cis (9003).
//
// Persons: NOWAK ANNA (9201), O'BRIEN JAN (9202), KOWALSKI ŁUKASZ (9203),
// NOWAK JAN (9204, holds nothing himself), the marriage of NOWAK JAN and
// NOWAK ANNA (9210), GMINA ALFA (9301, the municipality), ZAKŁAD "ŁAN" SP.
// Z O.O. (9302, holds nothing).
//
// Parcels (area ha, value, stock flag):
//   9401 Alfa 0001 nr 1  1.0000  10000  zasob 1: GMINA owns 1/1 (since
//        2010-01-01); ANNA 1/2 and O'BRIEN 1/2 in usufruct, O'BRIEN's from
//        2020-05-10 12:00 to 2030-12-31 18:00.
//   9402 Alfa 0001 nr 2  0.5000   2000  zasob 0: ANNA owns it with a share
//        without parts (0/0); a closed ownership row of KOWALSKI.
//   9403 Brzeg nr 3 sheet 5  0.2000 no value  zasob 1: the marriage in
//        usufruct 1/1 paying a typed fee of 100 (VAT 23 %); GMINA owns 1/1.
//   9404 Cis nr 4  0.3000  3000  zasob 1: KOWALSKI owns 1/1.
//   9405 closed parcel held by ANNA: never listed.
// Land uses: 9401 GRUNTY ORNE (under UŻYTKI ROLNE, 2.50 zł/m2) 0.6 ha and
// TERENY MIESZKANIOWE (top-level, 10 zł/m2) 0.4 ha; 9402 GRUNTY ORNE 0.5 ha;
// 9403 TERENY MIESZKANIOWE 0.2 ha; 9404 GRUNTY ORNE 0.3 ha.

namespace przeglad_osob {

inline const char *const kFixture = R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values
  (9101, 16, 'NOWAK'), (9102, 16, 'O''BRIEN'), (9103, 16, 'KOWALSKI'),
  (9111, 17, 'ANNA'), (9112, 17, 'JAN'), (9113, 17, 'ŁUKASZ');
insert into M_SLOWNIK (kod, typ, opis, procent) values (9121, 22, 'VAT 23%', '23');
insert into M_JE (kod, teryt, nazwa) values (9001, '0000001', 'Alfa'), (9002, '0000002', 'Beta');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) values
  (9001, 9001, 'M', '0001', 'Alfa-1', 0), (9002, 9001, null, '0002', 'Brzeg', 1),
  (9003, 9002, null, '0003', 'Cis', 0);
insert into M_miasto (kod, nazwa) values (9001, 'Zielonka');
insert into M_ULICA (kod, km, nazwa) values (9001, 9001, 'Polna');
insert into M_ADRES (kod, ku, nrd, kod_p) values (9001, 9001, '7', '05-220');
insert into M_OSF (kod, kn, ki1, pesel, ka) values
  (9201, 9101, 9111, '80010100000', 9001), (9202, 9102, 9112, null, 0),
  (9203, 9103, 9113, null, 0), (9204, 9101, 9112, null, 0);
insert into M_GRUPA (kgr, osoba, rodzaj_osoby) values
  (9210, 9204, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0)),
  (9210, 9201, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0));
insert into M_OSP (kod, rodzaj_osoby, nazwa) values
  (9301, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4), 'GMINA ALFA'),
  (9302, (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 40), 'ZAKŁAD "ŁAN" SP. Z O.O.');
insert into M_DZIALKA (kod, ko, n1, numer, arkusz, pow, dokl, wartosc, zasob, kz) values
  (9401, 9001, 1, '1', null, 1.0, 4, 10000, 1, null),
  (9402, 9001, 2, '2', null, 0.5, 4, 2000, 0, null),
  (9403, 9002, 3, '3', '5', 0.2, 2, null, 1, null),
  (9404, 9003, 4, '4', null, 0.3, 4, 3000, 1, null),
  (9405, 9001, 5, '5', null, 0.9, 4, 900, 1, 1);
create temp table k as
select (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4) as gm,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 0) as f,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 1) as m,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 2) as w,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 1) as uw;
insert into M_PODMIOT (obiekt, osoba, rodzaj_osoby, kch, ul, um, data_od, data_do, oplaty, vat, oplata, kz)
select 9401, 9301, gm, w, 1, 1, '2010-01-01'::timestamp, null::timestamp, 0, null::integer, null::numeric, null::integer from k union all
select 9401, 9201, f, uw, 1, 2, '2019-01-01', null, 0, null, null, null from k union all
select 9401, 9202, f, uw, 1, 2, '2020-05-10 12:00', '2030-12-31 18:00', 0, null, null, null from k union all
select 9402, 9201, f, w, 0, 0, null, null, 0, null, null, null from k union all
select 9402, 9203, f, w, 1, 1, null, null, 0, null, null, 1 from k union all
select 9403, 9210, m, uw, 1, 1, null, null, 1, 9121, 100, null from k union all
select 9403, 9301, gm, w, 1, 1, null, null, 0, null, null, null from k union all
select 9404, 9203, f, w, 1, 1, null, null, 0, null, null, null from k union all
select 9405, 9201, f, w, 1, 1, null, null, 0, null, null, null from k;
insert into M_SLOWNIK_RGR (kod, kodN, krst, wartosc, opis, sort) values
  (9500, null, 'R', null, 'UŻYTKI ROLNE', 1), (9501, 9500, 'R', 2.5, 'GRUNTY ORNE', 2),
  (9502, null, 'B', 10, 'TERENY MIESZKANIOWE', 3);
insert into M_DZ_RGR (kd, krgr, pow) values
  (9401, 9501, 0.6), (9401, 9502, 0.4), (9402, 9501, 0.5), (9403, 9502, 0.2), (9404, 9501, 0.3);
)SQL";

} // namespace przeglad_osob
