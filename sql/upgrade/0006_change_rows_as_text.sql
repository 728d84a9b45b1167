-- 114e008 -> this version.
-- The rows an open change keeps for its abandonment (zmiana_stemple.wiersz)
-- are kept as their table's row in text, no longer in jsonb: each kept row
-- is read into its table's row by name, as the version before read it, and
-- written out so. Times in ISO, as the change's trigger writes them.
-- A database whose rows are text already (set back to an earlier version
-- by hand) keeps them.
set local datestyle = 'ISO, YMD';
do $$
declare
  t text;
begin
  if (select a.atttypid from pg_catalog.pg_attribute a
       where a.attrelid = 'public.zmiana_stemple'::pg_catalog.regclass and a.attname = 'wiersz') <> 'pg_catalog.jsonb'::pg_catalog.regtype then
    return;
  end if;
  alter table public.zmiana_stemple alter column wiersz type text using wiersz::text;
  for t in select distinct s.tabela from public.zmiana_stemple s where s.wiersz is not null order by 1 loop
    execute pg_catalog.format(
      'update public.zmiana_stemple s set wiersz = (pg_catalog.jsonb_populate_record(null::public.%I, s.wiersz::jsonb))::text '
      'where s.tabela = %L and s.wiersz is not null', t, t);
  end loop;
end $$;
