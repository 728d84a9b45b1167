-- The administrator's own part of a register database, in his session
-- there: his schema serwer and its objects, on pg_catalog's types.

-- @settings
set search_path = pg_catalog, pg_temp;
set idle_in_transaction_session_timeout = 0;
set lock_timeout = '10s';
set client_min_messages = warning;

-- @drop_gone
-- His functions that this version's template no longer has
-- (rolvana.zostaja: those it has, as regprocedure).
do $$
declare f record;
begin
  for f in select p.oid::pg_catalog.regprocedure as nazwa,
                  case p.prokind when 'p' then 'procedure' when 'a' then 'aggregate' else 'function' end as rodzaj
             from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
            where n.nspname = 'serwer'
              and not (p.oid::pg_catalog.regprocedure::text
                       = any (pg_catalog.current_setting('rolvana.zostaja')::text[])) loop
    execute pg_catalog.format('drop %s %s', f.rodzaj, f.nazwa);
  end loop;
end $$;

-- @owner_rights
-- The owner role's rights on the schema serwer: its functions, but
-- serwer.db_create_operator; the schema's tables nobody else's.
do $$
declare w constant text := pg_catalog.current_setting('rolvana.wlasciciel');
begin
  execute pg_catalog.format('grant usage on schema serwer to %I', w);
  execute pg_catalog.format('grant execute on all functions in schema serwer to %I', w);
  execute pg_catalog.format('revoke all on function serwer.db_create_operator(text, text, text[]) from %I', w);
end $$;
revoke all on all tables in schema serwer from public;
-- The owner role logs in for the run alone: never one of the database's logins.
delete from serwer.loginy l
 where l.rola = pg_catalog.to_regrole(pg_catalog.current_setting('rolvana.wlasciciel'));
