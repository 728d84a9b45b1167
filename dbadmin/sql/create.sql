-- Making a register database and the administrator's template, in the
-- administrator's own sessions: on the database postgres (roles, databases),
-- in the template he builds (nobody else has reached it) and in a new
-- database before anyone else connects (pg_catalog and his schema serwer
-- only). Values come bound; names are quoted here by format('%I').

-- @template_name
-- The administrator's template. A clone's objects belong to the template's
-- owner role until they are handed to the clone's own, which needs the
-- rights of both roles: superusers share one template, any other
-- administrator gets one of his own, under a name short enough for the
-- owner role's suffix.
select case when r.rolsuper then 'rolvana_template'
            when r.rolname ~ '^[a-z_][a-z0-9_]{0,34}$' then 'rolvana_template_' || r.rolname
            else 'rolvana_template_' || pg_catalog."left"(pg_catalog.md5(r.rolname::text), 16) end
  from pg_catalog.pg_roles r where r.rolname = current_user

-- @owned
-- A database of the administrator's own ($1): no row when there is none,
-- 'ok' when it is his (a superuser's: any superuser's), otherwise the role
-- owning it, which nothing here touches.
select case when o.oid = (select x.oid from pg_catalog.pg_roles x where x.rolname = current_user)
              or (o.rolsuper and (select x.rolsuper from pg_catalog.pg_roles x where x.rolname = current_user))
            then 'ok' else o.rolname::text end
  from pg_catalog.pg_database d join pg_catalog.pg_roles o on o.oid = d.datdba
 where d.datname = $1::name

-- @exists
select pg_catalog.count(*) from pg_catalog.pg_database d where d.datname = $1::name

-- @takes_connections
select d.datallowconn from pg_catalog.pg_database d where d.datname = $1::name

-- @comment
select pg_catalog.shobj_description(d.oid, 'pg_database') from pg_catalog.pg_database d
 where d.datname = $1::name

-- @foreign_objects
-- In the template: objects of a role but its owner role ($1), the
-- administrator and the bootstrap superuser.
select pg_catalog.count(*) from (
  select n.nspowner as o from pg_catalog.pg_namespace n
  union all select c.relowner from pg_catalog.pg_class c
  union all select p.proowner from pg_catalog.pg_proc p
  union all select t.typowner from pg_catalog.pg_type t
  union all select l.lomowner from pg_catalog.pg_largeobject_metadata l) x
 where x.o not in (10, 'pg_database_owner'::pg_catalog.regrole,
                   (select r.oid from pg_catalog.pg_roles r where r.rolname = current_user),
                   (select r.oid from pg_catalog.pg_roles r where r.rolname = $1::name))

-- @create_database
-- ($1 the database, $2 its template, $3 its owner; null: the administrator)
-- Nobody connects before it is closed (close_database, open_database).
select pg_catalog.format('create database %I template %I allow_connections false', $1::text, $2::text)
       || case when $3::text is null then '' else pg_catalog.format(' owner %I', $3::text) end

-- @drop_database
select pg_catalog.format('drop database if exists %I with (force)', $1::text)

-- @rename_database
select pg_catalog.format('alter database %I rename to %I', $1::text, $2::text)

-- @no_template
select pg_catalog.format('alter database %I is_template false', $1::text)

-- @comment_database
select pg_catalog.format('comment on database %I is %L', $1::text, $2::text)

-- @close_database
-- A template, the database a template is built in and a new database are
-- the administrator's alone until he gives rights: no operator connects or
-- makes temporary objects there (what they wrote would reach every
-- database made from it, while a session left connected would stop the
-- next one being made).
select pg_catalog.format('revoke connect, temporary on database %I from public', $1::text)

-- @open_database
select pg_catalog.format('alter database %I allow_connections true', $1::text)

-- @grant_create_database
-- ($1 the database, $2 the role, $3 grant or revoke)
select case when $3::boolean then pg_catalog.format('grant create on database %I to %I', $1::text, $2::text)
            else pg_catalog.format('revoke create on database %I from %I', $1::text, $2::text) end

-- @grant_create_public
select case when $2::boolean then pg_catalog.format('grant create on schema public to %I', $1::text)
            else pg_catalog.format('revoke create on schema public from %I', $1::text) end

-- @version_row
insert into public.wersja_schematu (wersja, pliki) values ($1::integer, $2)

-- @lock_open
-- The lock's database ($1) takes connections, of none but its owner (and
-- superusers).
select d.datallowconn and not pg_catalog.has_database_privilege('public', d.oid, 'connect')
       and not pg_catalog.has_database_privilege('public', d.oid, 'temporary')
  from pg_catalog.pg_database d where d.datname = $1::name

-- @lock
-- The template's lock: one session at a time builds or clones it.
select pg_catalog.pg_advisory_lock(7349202)

-- @move_objects
-- In the template being built: every object (schemas, tables, views,
-- sequences, functions, types, collations; not the administrator's schema
-- serwer) handed to the template's owner role (rolvana.wlasciciel), one
-- ALTER each: REASSIGN OWNED cannot take them from the bootstrap superuser.
do $$
declare
  w constant oid := pg_catalog.current_setting('rolvana.wlasciciel')::pg_catalog.regrole::oid;
  o record;
begin
  for o in
    select n.oid::pg_catalog.regnamespace as nazwa from pg_catalog.pg_namespace n
     where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast', 'serwer')
       and n.nspname !~ '^pg_(temp|toast_temp)_' and n.nspowner <> w
       and n.nspowner <> 'pg_database_owner'::pg_catalog.regrole
  loop
    execute pg_catalog.format('alter schema %s owner to %I', o.nazwa, w::pg_catalog.regrole);
  end loop;
  for o in
    select c.oid::pg_catalog.regclass as nazwa,
           case c.relkind when 'v' then 'view' when 'm' then 'materialized view' when 'S' then 'sequence'
                          when 'f' then 'foreign table' when 'c' then 'type' else 'table' end as rodzaj
      from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
     where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast', 'serwer')
       and n.nspname !~ '^pg_(temp|toast_temp)_' and c.relowner <> w
       and c.relkind in ('r', 'p', 'v', 'm', 'S', 'f', 'c')
       -- a table's own sequences go with it
       and not exists (select 1 from pg_catalog.pg_depend d
                        where d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass and d.objid = c.oid
                          and d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
                          and d.deptype in ('a', 'i') and c.relkind = 'S')
  loop
    execute pg_catalog.format('alter %s %s owner to %I', o.rodzaj, o.nazwa, w::pg_catalog.regrole);
  end loop;
  for o in
    select p.oid::pg_catalog.regprocedure as nazwa,
           case p.prokind when 'p' then 'procedure' when 'a' then 'aggregate' else 'function' end as rodzaj
      from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
     where n.nspname not in ('pg_catalog', 'information_schema', 'serwer')
       and n.nspname !~ '^pg_(temp|toast_temp)_' and p.proowner <> w
  loop
    execute pg_catalog.format('alter %s %s owner to %I', o.rodzaj, o.nazwa, w::pg_catalog.regrole);
  end loop;
  for o in
    select t.oid::pg_catalog.regtype as nazwa, case t.typtype when 'd' then 'domain' else 'type' end as rodzaj
      from pg_catalog.pg_type t join pg_catalog.pg_namespace n on n.oid = t.typnamespace
     where n.nspname not in ('pg_catalog', 'information_schema', 'serwer')
       and n.nspname !~ '^pg_(temp|toast_temp)_' and t.typowner <> w
       and t.typtype in ('d', 'e', 'r') and t.typrelid = 0
  loop
    execute pg_catalog.format('alter %s %s owner to %I', o.rodzaj, o.nazwa, w::pg_catalog.regrole);
  end loop;
  for o in
    select pg_catalog.format('%I.%I', n.nspname, c.collname) as nazwa
      from pg_catalog.pg_collation c join pg_catalog.pg_namespace n on n.oid = c.collnamespace
     where n.nspname not in ('pg_catalog', 'information_schema', 'serwer') and c.collowner <> w
  loop
    execute pg_catalog.format('alter collation %s owner to %I', o.nazwa, w::pg_catalog.regrole);
  end loop;
end $$;

-- @hand_over
-- In a new database: its objects become its owner role's (rolvana.wlasciciel)
-- from the template's (rolvana.szablon), its schemas first, as an
-- administrator who is no superuser hands an object over only to a role
-- that may create in its schema.
do $$
declare
  t constant text := pg_catalog.current_setting('rolvana.szablon');
  r constant text := pg_catalog.current_setting('rolvana.wlasciciel');
  n record;
begin
  for n in select s.nspname from pg_catalog.pg_namespace s
            where s.nspowner = (select x.oid from pg_catalog.pg_roles x where x.rolname = t) loop
    execute pg_catalog.format('alter schema %I owner to %I', n.nspname, r);
  end loop;
  execute pg_catalog.format('reassign owned by %I to %I', t, r);
end $$;

-- @demo_operator
-- The demo operator with every right ($2), by the administrator's own
-- function (pg_catalog and serwer only).
select serwer.db_create_operator('demo', $1, $2::text[])

-- @stale_login
-- The login a run gives the owner role ($2) of database $1, left by a run
-- that was killed, goes (only the role owning that database).
select pg_catalog.format('alter role %I nologin password null', x.rolname)
  from pg_catalog.pg_database d join pg_catalog.pg_roles x on x.oid = d.datdba
 where d.datname = $1::name and x.rolname = $2::name and x.rolcanlogin
