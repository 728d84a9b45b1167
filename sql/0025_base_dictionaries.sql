-- Dictionary entries the program's rules rely on, present in every database
-- (with or without demo data): without them no person or holder could be
-- entered. The program recognises them by code, not by text:
--   kinds of holding (typ 6): odliczac 2 = ownership, the kind from whose
--     share the others are subtracted; 1 = perpetual usufruct, the kind whose
--     share is subtracted; 0 = the others;
--   person kinds (typ 12) by their land-register code: 0 natural person,
--     1 marriage, 3 State Treasury, 4 municipality, 36 district, 37 province,
--     32 to 35 group entities, 40 and above other legal persons;
--   VAT rates (typ 22) by their percentage, "zw" for exempt;
--   units of lease rates (typ 31): the first three are square metres,
--     hectares and ares, in this order.
-- A municipality may rename an entry; its code keeps its meaning.

insert into M_SLOWNIK (typ, opis, kodSIT, odliczac, skrot) values
  (6, 'WŁASNOŚĆ', 1, 2, 'W'),
  (6, 'UŻYTKOWANIE WIECZYSTE', 2, 1, 'UW'),
  (6, 'TRWAŁY ZARZĄD', 3, 0, 'TZ');

insert into M_SLOWNIK (typ, opis, kodSIT) values
  (12, 'OSOBA FIZYCZNA', 0),
  (12, 'MAŁŻEŃSTWO', 1),
  (12, 'OSOBA PRAWNA', 40),
  (12, 'SKARB PAŃSTWA', 3),
  (12, 'GMINA', 4),
  (12, 'POWIAT', 36),
  (12, 'WOJEWÓDZTWO', 37),
  (12, 'WSPÓLNOTA MIESZKANIOWA', 32),
  (12, 'SPÓŁKA CYWILNA', 33);

insert into M_SLOWNIK (typ, opis, procent) values
  (22, 'VAT 23%', '23'),
  (22, 'VAT 8%', '8'),
  (22, 'ZWOLNIONE', 'zw');

insert into M_SLOWNIK (typ, opis, skrot) values
  (31, 'metr kwadratowy', 'm2'),
  (31, 'hektar', 'ha'),
  (31, 'ar', 'ar');
