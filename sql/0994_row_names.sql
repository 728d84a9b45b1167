-- A register row as the clerk knows it (what kind of row, and what it
-- belongs to), for the texts that name a row: the row given as its table's
-- row in jsonb; the kind of row alone when no row is given.
create or replace function public.opis_wiersza(p_tabela regclass, p_wiersz jsonb) returns text
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  v_nazwa constant text := (select c.relname::text from pg_catalog.pg_class c where c.oid = p_tabela);
begin
  if p_wiersz is null then
    return public.rejestr_nazwa(v_nazwa);
  end if;
  return public.rejestr_wiersz(v_nazwa, p_wiersz);
end $$;
select public.db_function_right('opis_wiersza', 'dostep');
