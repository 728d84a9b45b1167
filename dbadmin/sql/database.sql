-- The administrator's own session in a register database: its catalogue
-- alone (pg_catalog), never an object another role owns there.

-- @serwer
-- The owner of the schema serwer, and its objects of another owner.
select n.nspowner::pg_catalog.regrole::text, o.rolsuper or o.rolcreaterole,
       pg_catalog.pg_has_role(current_user, n.nspowner, 'MEMBER'),
       (select pg_catalog.string_agg(c.relname::text, ', ' order by c.relname) from pg_catalog.pg_class c
         where c.relnamespace = n.oid and c.relowner <> n.nspowner)
  from pg_catalog.pg_namespace n join pg_catalog.pg_roles o on o.oid = n.nspowner
 where n.nspname = 'serwer'

-- @register
select pg_catalog.string_agg(t, ', ')
  from pg_catalog.unnest(array['public.m_zmiana', 'public.zmiana_stemple', 'public.zmiana_tabele', 'public.m_dzialka']) t
 where pg_catalog.to_regclass(t) is null

-- @others_objects
-- Objects of the database whose owner is neither the database's nor a
-- superuser (a database its administrator owns whole, of a version before
-- the owner role).
select pg_catalog.string_agg(distinct pg_catalog.pg_get_userbyid(x.o)::text, ', ')
  from (select c.relowner as o, c.relnamespace as s from pg_catalog.pg_class c
        union all select p.proowner, p.pronamespace from pg_catalog.pg_proc p
        union all select t.typowner, t.typnamespace from pg_catalog.pg_type t
        union all select o.oprowner, o.oprnamespace from pg_catalog.pg_operator o
        union all select n.nspowner, n.oid from pg_catalog.pg_namespace n) x
  join pg_catalog.pg_namespace n on n.oid = x.s
  join pg_catalog.pg_roles r on r.oid = x.o
 where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast') and n.nspname !~ '^pg_(temp|toast_temp)_'
   and x.o <> (select d.datdba from pg_catalog.pg_database d where d.datname = pg_catalog.current_database())
   and not r.rolsuper and r.rolname <> 'pg_database_owner'
