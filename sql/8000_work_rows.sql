-- Work rows are the clerk's own. The work tables (T_... in public) are one
-- table per kind, shared by every workstation under keys kop. Each row
-- carries the login
-- that wrote it (kto, given by the server, whoever writes it: a function
-- with the owner's rights writes the caller's login too), and row security
-- lets a login read and write only its own rows, so another operator can
-- neither read nor change a selection while a printout or the generator
-- works on it. It binds the database's owner as well (a function with the
-- owner's rights sees only its caller's rows, whatever key it is given),
-- but while the owner's code moves rows from one login to another
-- (db_przenoszenie_kto: an operator renamed or merged); superusers alone
-- see every row.
--
-- This file runs after every file that creates such a table, so that each
-- of them gets the same treatment. (The SWDE staging tables cannot: the
-- importer fills them with COPY, which the server refuses under row
-- security; they are written by the loading administrator alone.)

create or replace function db_wiersze_wlasne(schemat text, tabela text) returns void
  language plpgsql as $$
begin
  execute format('alter table %I.%I add column if not exists kto varchar(100) not null '
                 'default session_user', schemat, tabela);
  -- The login itself beside its name: a later login of the name is another
  -- person and gets none of these rows.
  execute format('alter table %I.%I add column if not exists kto_oid oid not null '
                 'default pg_catalog.to_regrole(pg_catalog.quote_ident(session_user))::oid', schemat, tabela);
  execute format('alter table %I.%I enable row level security', schemat, tabela);
  execute format('alter table %I.%I force row level security', schemat, tabela);
  execute format('drop policy if exists wiersze_wlasne on %I.%I', schemat, tabela);
  -- Compared as text with an index-friendly constant of the statement: the
  -- key indexes (kop, ...) stay in use and the login only filters; the
  -- login itself (login_bazy, as jest_loginu asks it) once a statement.
  execute format('create policy wiersze_wlasne on %I.%I using (%3$s) with check (%3$s)', schemat, tabela,
                 'kto = (session_user)::text and kto_oid = (select public.login_bazy(session_user))');
  execute format('drop policy if exists przenoszenie_kto on %I.%I', schemat, tabela);
  -- The setting alone first, as the audit trigger asks it: the owner's
  -- common path reads nothing more of a row.
  execute format('create policy przenoszenie_kto on %I.%I to pg_database_owner using (%3$s) with check (%3$s)',
                 schemat, tabela,
                 'pg_catalog.current_setting(''rolvana.przenoszenie_kto'', true) = ''on'' '
                 'and public.db_przenoszenie_trwa()');
end $$;
select db_function_right('db_wiersze_wlasne', 'brak');

select db_wiersze_wlasne(n.nspname, c.relname)
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where c.relkind in ('r', 'p')
   and n.nspname = 'public' and c.relname like 't\_%';
