-- Demo options and dictionary entries.
insert into M_PARAMETRY (nazwa, wartosc) values
  ('EDYCJA_DANYCH_Z_EGB', '0'),
  ('NAZWY_WLASNE', '1');

insert into M_SLOWNIK (typ, opis, kodSIT) values
  (1, 'KUPNO', null),
  (1, 'DAROWIZNA', null),
  (1, 'KOMUNALIZACJA', null),
  (6, 'WŁASNOŚĆ', 1),
  (6, 'UŻYTKOWANIE WIECZYSTE', 2),
  (6, 'TRWAŁY ZARZĄD', 3),
  (12, 'OSOBA FIZYCZNA', 1),
  (12, 'MAŁŻEŃSTWO', 2),
  (12, 'OSOBA PRAWNA', null);

insert into M_miasto (teryt, nazwa) values
  ('0986283', 'Zielonka Dolna'),
  ('0986290', 'Borowice');
