-- Demo dictionaries: the common vocabularies, two cadastral units with their
-- precincts, streets of the demo places, land uses and usage groups.

insert into M_SLOWNIK (typ, opis, kodSIT) values
  (2, 'WYCENA RZECZOZNAWCY', null),
  (2, 'NEGOCJACJE', null),
  (3, 'Anna Nowicka', null),
  (3, 'Jerzy Malinowski', null),
  (5, 'SŁUŻEBNOŚĆ GRUNTOWA', null),
  (5, 'HIPOTEKA', null),
  (11, 'STAROSTWO POWIATOWE', null),
  (11, 'SĄD REJONOWY', null),
  (13, 'SPRZEDAŻ', null),
  (13, 'ZAMIANA', null),
  (15, 'AKT NOTARIALNY', null),
  (15, 'DECYZJA ADMINISTRACYJNA', null),
  (15, 'POSTANOWIENIE SĄDU', null),
  (20, 'PODZIAŁ DZIAŁKI', null),
  (20, 'ZMIANA WŁAŚCICIELA', null),
  (23, 'WODOCIĄG', null),
  (23, 'KANALIZACJA', null),
  (23, 'ENERGIA ELEKTRYCZNA', null),
  (24, 'ROSZCZENIE O ZWROT', null),
  (25, 'WYWŁASZCZENIE', null),
  (26, 'DZIERŻAWA', null),
  (26, 'NAJEM', null),
  (29, 'STREFA I - CENTRUM', null),
  (29, 'STREFA II', null),
  (30, 'HANDEL', null),
  (30, 'USŁUGI', null);

insert into M_SLOWNIK (typ, opis, procent) values
  (21, 'STAWKA 1%', '1'),
  (21, 'STAWKA 3%', '3');

insert into M_SLOWNIK (typ, opis, kodSIT, odliczac, skrot) values
  (6, 'DZIERŻAWA', 0, 0, 'DZ');

insert into M_JE (teryt, nazwa) values
  ('0986282', 'Zielonka - gmina'),
  ('0986294', 'Borowice - miasto');

insert into M_OBREBY (kje, wyr, numer, nazwa, nd_ark)
select je.kod, o.wyr, o.numer, o.nazwa, o.nd_ark
  from (values
    ('0986282', 'N', '0001', 'Zielonka Dolna', 0),
    ('0986282', 'N', '0002', 'Zielonka Górna', 0),
    ('0986282', 'N', '0003', 'Łęgi', 1),
    ('0986294', 'M', '0001', 'Śródmieście', 1),
    ('0986294', 'M', '0002', 'Osiedle Leśne', 0)
  ) as o(teryt, wyr, numer, nazwa, nd_ark)
  join M_JE je on je.teryt = o.teryt;

insert into M_miasto (teryt, nazwa, kraj, poczta) values
  ('0986277', 'Łęgi', 'Polska', 'Zielonka Dolna');
update M_miasto set kraj = 'Polska', poczta = nazwa where kraj is null;

insert into M_ULICA (km, nazwa, przed)
select m.kod, u.nazwa, u.przed
  from (values
    ('Zielonka Dolna', null, null),
    ('Zielonka Dolna', 'Polna', 'ul.'),
    ('Zielonka Dolna', 'Szkolna', 'ul.'),
    ('Borowice', null, null),
    ('Borowice', 'Rynek', 'pl.'),
    ('Borowice', 'Mickiewicza', 'ul.'),
    ('Borowice', 'Leśna', 'ul.'),
    ('Łęgi', null, null)
  ) as u(miasto, nazwa, przed)
  join M_miasto m on m.nazwa = u.miasto;

insert into M_ADRES (ku, nrd, kod_p)
select u.kod, a.nrd, a.kod_p
  from (values
    ('Rynek', '1', '05-120'),
    ('Mickiewicza', '12A', '05-120'),
    ('Polna', '3', '05-121')
  ) as a(ulica, nrd, kod_p)
  join M_ULICA u on u.nazwa = a.ulica;

insert into M_UZYTKI (kuf, uzytek, klasouzytek) values
  (1, 'R', 'RIIIa'),
  (2, 'R', 'RIVb'),
  (3, 'Ł', 'ŁIV'),
  (4, 'Ps', 'PsV'),
  (5, 'B', 'B'),
  (6, 'dr', 'dr');

insert into M_SLOWNIK_RGR (kodN, krst, wartosc, opis, sort) values
  (null, '1', null, 'GRUNTY ROLNE', 1),
  (null, '2', null, 'GRUNTY ZABUDOWANE', 2);
insert into M_SLOWNIK_RGR (kodN, krst, wartosc, opis, sort)
select g.kod, r.krst, r.wartosc, r.opis, r.sort
  from (values
    ('GRUNTY ROLNE', '1.1', 4.50, 'Grunty orne', 11),
    ('GRUNTY ROLNE', '1.2', 2.80, 'Łąki i pastwiska', 12),
    ('GRUNTY ZABUDOWANE', '2.1', 120.00, 'Tereny mieszkaniowe', 21),
    ('GRUNTY ZABUDOWANE', '2.2', 95.00, 'Tereny przemysłowe', 22)
  ) as r(grupa, krst, wartosc, opis, sort)
  join M_SLOWNIK_RGR g on g.opis = r.grupa and g.kodN is null;

insert into M_SLOWNIK_UNIK (opis_unikalny) values
  ('Spółdzielnia Mieszkaniowa "Przyszłość"'),
  ('Wspólnota Rynek 1');

-- Person kinds of the SWDE sample (outside/swde) that the base dictionary
-- lacks, so that loading it stores every person with its kind: a municipal
-- institution and a land community (a group entity).
insert into M_SLOWNIK (typ, opis, kodSIT) values
  (12, 'JEDNOSTKA ORGANIZACYJNA GMINY', 11),
  (12, 'WSPÓLNOTA GRUNTOWA', 34);
