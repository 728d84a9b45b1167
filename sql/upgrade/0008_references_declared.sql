-- A change's reach declared whole: a reference may hold a key of no row
-- (bez_celu: a marriage's members' kgr), and the columns of a key's shape
-- that hold no reference are listed with the reason (odwolania_pominiete).
-- Both tables' rows are the schema's (template_tables), and the new column
-- has a default, so the template's shape brings them; the column is added
-- here only where the table is there already, for a step after this one.
do $$
begin
  if pg_catalog.to_regclass('public.odwolania_bez_klucza') is not null then
    alter table public.odwolania_bez_klucza add column if not exists bez_celu boolean not null default false;
  end if;
end $$;
