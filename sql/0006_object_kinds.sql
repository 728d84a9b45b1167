-- The kinds of object a row belongs to (obiekt_rodzaj, rodzaj_obiekt; a
-- remark's rodzaj), each declared here once by name (the program's side:
-- platform/db/ObjectKinds.h; tests/sql/test_object_kinds.cpp holds the two
-- together). The numbers are those the rows, the land register's files and
-- the other programs keep: never changed. Each function is immutable with a
-- bound body, so that the planner folds it into a constant: a comparison by
-- name costs a list nothing.

-- Real estate (M_NIE).
create or replace function public.rodzaj_nieruchomosc() returns integer
  language sql immutable parallel safe
  return 0;

-- A parcel (M_DZIALKA).
create or replace function public.rodzaj_dzialka() returns integer
  language sql immutable parallel safe
  return 1;

-- A holder row (M_PODMIOT).
create or replace function public.rodzaj_podmiot() returns integer
  language sql immutable parallel safe
  return 4;

-- A valuation (M_WYCENA).
create or replace function public.rodzaj_wycena() returns integer
  language sql immutable parallel safe
  return 5;

-- A register change (M_ZMIANA).
create or replace function public.rodzaj_zmiana() returns integer
  language sql immutable parallel safe
  return 7;

-- The book value of a parcel (the parcel's key).
create or replace function public.rodzaj_wartosc_ksiegowa() returns integer
  language sql immutable parallel safe
  return 8;

-- A clerk's remark on a parcel (M_UWAGI.rodzaj; 0 and 1 are the land
-- register's remarks on it).
create or replace function public.rodzaj_uwaga_dzialki() returns integer
  language sql immutable parallel safe
  return 10;

-- A lease (M_DZIERZAWA).
create or replace function public.rodzaj_dzierzawa() returns integer
  language sql immutable parallel safe
  return 100;

-- A person of any kind (a remark's rodzaj).
create or replace function public.rodzaj_osoba() returns integer
  language sql immutable parallel safe
  return 236;

-- In an update run's buffers (IMP_PODMIOT): the object is the register's
-- parcel (M_DZIALKA.kod), not the land register's.
create or replace function public.rodzaj_dzialka_rejestru() returns integer
  language sql immutable parallel safe
  return -1;

-- The kinds of a parcel's remarks: the land register's (0, 1) and the clerk's.
create or replace function public.rodzaje_uwag_dzialki() returns integer[]
  language sql immutable parallel safe
  return array[0, 1, 10];
