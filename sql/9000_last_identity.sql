-- The key of the last row this session inserted (OstatniIdentyfikator), kept
-- in a session setting by an insert trigger on every table with an identity
-- key. lastval() would not do: it also returns numbers drawn by M_nowy_kod
-- and by any other sequence. Only rows inserted by a statement of the session
-- (or by a function it called) count, not rows that other triggers write as a
-- side effect. This file runs last, so that it covers every table before it.

create or replace function ostatni_identyfikator() returns integer
  language sql stable as $$
  select coalesce(nullif(current_setting('rolvana.ostatni_identyfikator', true), ''), '0')::integer
$$;

-- Once per statement over the statement's new rows, so that a bulk import
-- pays once; identities grow, so the greatest key is the newest row's.
create or replace function zapamietaj_identyfikator() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  klucz text;
begin
  if pg_trigger_depth() = 1 then
    execute format('select max(%I)::text from nowe_wiersze', tg_argv[0]) into klucz;
    if klucz is not null then
      perform set_config('rolvana.ostatni_identyfikator', klucz, false);
    end if;
  end if;
  return null;
end $$;

do $$
declare
  c record;
begin
  for c in
    select t.relname as tabela, a.attname as kolumna
      from pg_class t
      join pg_attribute a on a.attrelid = t.oid and a.attidentity <> '' and not a.attisdropped
     where t.relnamespace = 'public'::regnamespace and t.relkind = 'r'
  loop
    execute format('create trigger %I after insert on %I referencing new table as nowe_wiersze '
                   'for each statement execute function zapamietaj_identyfikator(%L)',
                   left(c.tabela, 40) || '_ostatni_identyfikator', c.tabela, c.kolumna);
  end loop;
end $$;
