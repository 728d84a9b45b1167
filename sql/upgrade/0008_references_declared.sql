-- A change's reach declared whole. In place on the old database: the new
-- column and table of the declaration (their rows come from
-- sql/0993_references.sql, which the load runs again).
-- A reference that may hold a key of no row (a marriage's members' kgr).
alter table public.odwolania_bez_klucza add column if not exists bez_celu boolean not null default false;
-- Columns of a key's shape that hold no reference, with the reason.
create table if not exists public.odwolania_pominiete (
  tabela  text not null,
  kolumna text not null,
  powod   text not null,
  primary key (tabela, kolumna)
);
