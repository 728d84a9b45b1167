-- The version of the schema a database holds: the number of the last step
-- of sql/upgrade/ it has been through. scripts/db-create writes it into the
-- template (the highest step there), so that a fresh database holds the
-- current one, and sets it after an upgrade (scripts/db-create NAME
-- --upgrade), which runs the steps after it. One row; nobody but the
-- administrator's scripts writes it.
create table if not exists public.wersja_schematu (
  jeden  boolean primary key default true check (jeden),
  wersja integer not null check (wersja >= 0)
);
select public.db_table_right('wersja_schematu', 'brak');
