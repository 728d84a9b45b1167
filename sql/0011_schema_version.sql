-- The version of the schema a database holds: the number of the last step
-- of sql/upgrade/ it has been through. scripts/db-create writes it into the
-- template (the highest step there), so that a fresh database holds the
-- current one, and sets it after an upgrade (scripts/db-create NAME
-- --upgrade), which runs the steps after it. Beside it, the checksum of the
-- files of sql/ its code was made from (pliki): a database of the current
-- version made from other files has its code made again. One row; nobody but
-- the administrator's scripts writes it. (The database's comment is the
-- office's own.)
create table if not exists public.wersja_schematu (
  jeden  boolean primary key default true check (jeden),
  wersja integer not null check (wersja >= 0),
  pliki  text
);
select public.db_table_right('wersja_schematu', 'brak');

-- The steps of sql/upgrade/ this database went through in place (an upgrade,
-- scripts/db-create NAME --upgrade): each once, with the checksum of its
-- files, when and by whom; a step changed after it ran here is refused. A
-- database made from sql/ went through none: it was made as they leave it.
create table if not exists public.historia_aktualizacji (
  krok  integer primary key check (krok > 0),
  plik  text not null,
  suma  text not null,
  kiedy timestamptz not null default pg_catalog.now(),
  kto   text not null default session_user
);
select public.db_table_right('historia_aktualizacji', 'brak');

-- When the upgrade holding the database (session pid, which holds the
-- version's table as only the owner and the administrator may) began: a
-- clerk's program names it. The owner's rights read the owner's own session.
create or replace function public.m_aktualizacja_od(pid integer) returns text
  language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select pg_catalog.to_char(a.xact_start, 'HH24:MI:SS')
    from pg_catalog.pg_stat_activity a join pg_catalog.pg_locks l on l.pid = a.pid
   where a.pid = m_aktualizacja_od.pid and a.datname = pg_catalog.current_database()
     and a.usesysid = (select d.datdba from pg_catalog.pg_database d where d.datname = pg_catalog.current_database())
     and l.locktype = 'relation' and l.granted and l.relation = 'public.wersja_schematu'::pg_catalog.regclass
     and l.mode in ('ExclusiveLock', 'AccessExclusiveLock')
   limit 1
$$;
select public.db_function_right('m_aktualizacja_od', 'dostep');
