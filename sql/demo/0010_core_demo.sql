-- Demo options and dictionary entries.
insert into M_PARAMETRY (nazwa, wartosc) values
  ('EDYCJA_DANYCH_Z_EGB', '0'),
  ('NAZWY_WLASNE', '1');

insert into M_SLOWNIK (typ, opis, kodSIT) values
  (1, 'KUPNO', null),
  (1, 'DAROWIZNA', null),
  (1, 'KOMUNALIZACJA', null);

insert into M_miasto (teryt, nazwa) values
  ('0986283', 'Zielonka Dolna'),
  ('0986290', 'Borowice');
