-- The administrator's own session on the database postgres: the server's
-- catalogue, roles and memberships, other sessions. Nothing here reads an
-- object of a register database.

-- @me
select r.rolname::text, r.rolsuper, r.rolcreaterole from pg_catalog.pg_roles r where r.rolname = current_user

-- @database
-- ($1 the database, $2 its owner role's name)
select o.rolname::text, o.rolsuper, pg_catalog.pg_has_role(current_user, d.datdba, 'MEMBER'),
       o.rolname = $2::name, o.oid = (select x.oid from pg_catalog.pg_roles x where x.rolname = current_user)
  from pg_catalog.pg_database d join pg_catalog.pg_roles o on o.oid = d.datdba
 where d.datname = $1::name

-- @owner_role
-- A role made by an administrator of this server: no server-wide right, no
-- member but administrators (a login with CREATEDB alone makes no role).
select r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls,
       (select pg_catalog.string_agg(x.rolname::text, ', ' order by x.rolname)
          from pg_catalog.pg_auth_members m join pg_catalog.pg_roles x on x.oid = m.member
         where m.roleid = r.oid and not (x.rolsuper or x.rolcreaterole))
  from pg_catalog.pg_roles r where r.rolname = $1::name

-- @close_login
-- The owner role's login of a run, gone (also one a killed run left).
select pg_catalog.format('alter role %I nologin password null', r.rolname)
  from pg_catalog.pg_roles r where r.rolname = $1::name

-- @open_login
-- ($1 the role, $2 the SCRAM verifier of a password nobody but this run knows)
select pg_catalog.format('alter role %I login password %L valid until %L', r.rolname, $2::text,
                         (pg_catalog.now() + interval '30 minutes')::text)
  from pg_catalog.pg_roles r where r.rolname = $1::name

-- @sessions
-- Other sessions on the database ($1), but the run's ($2) and those of
-- the administrator and the owner role ($3), which no clerk opens (another
-- run's among them, which waits for this one's lock).
select pg_catalog.string_agg(pg_catalog.format('%s (od %s, sesja %s)', coalesce(a.usename::text, '?'),
                             coalesce(pg_catalog.to_char(a.backend_start, 'YYYY-MM-DD HH24:MI:SS'), '?'), a.pid),
                             ', ' order by a.backend_start, a.pid),
       pg_catalog.array_agg(a.pid)::text
  from pg_catalog.pg_stat_activity a
 where a.datname = $1::name and a.pid <> all ($2::integer[]) and a.pid <> pg_catalog.pg_backend_pid()
   and (a.backend_type = 'client backend' or (a.backend_type is null and a.usesysid is not null))
   and a.usesysid not in (select r.oid from pg_catalog.pg_roles r where r.rolname in (current_user, $3::name))

-- @session_alive
-- ($1 a session's pid, $2 its database)
select exists (select 1 from pg_catalog.pg_stat_activity a where a.pid = $1::integer and a.datname = $2::name)

-- @may_end_sessions
select r.rolsuper or pg_catalog.pg_has_role('pg_signal_backend', 'MEMBER')
  from pg_catalog.pg_roles r where r.rolname = current_user

-- @end_sessions
select pg_catalog.pg_terminate_backend(p, 10000) from pg_catalog.unnest($1::integer[]) p

-- @md5
select pg_catalog.md5($1::bytea)

-- @roles_settings
-- (rolvana.wlasciciel the owner role, rolvana.grupy its groups, rolvana.baza
-- the database, rolvana.scisle '1' when the roles must be untouched,
-- rolvana.bazy the databases where they may then hold objects)
select pg_catalog.set_config('rolvana.wlasciciel', $1, false),
       pg_catalog.set_config('rolvana.grupy', $2, false),
       pg_catalog.set_config('rolvana.baza', $3, false),
       pg_catalog.set_config('rolvana.scisle', $4, false),
       pg_catalog.set_config('rolvana.bazy', $5, false)

-- @roles
-- Every database NAME belongs, with all its objects, to the role
-- NAME_wlasciciel: no login, no superuser, no right on the server or in
-- another database. Its roles are made where missing (a database being
-- made, or of a version before them), each group held by the owner role
-- with the admin option, the owner role by an administrator who is no
-- superuser (so that he may create, hand over and drop the database).
-- Roles of these names with a login or a server-wide right are refused.
-- Strictly (a database or template being made): a role made in advance by
-- another login, with a member, a membership, a right or an object
-- somewhere, would hand the new database to someone: it is refused, named,
-- and nothing is made; a role of a database being made anew (its own
-- owner role's) is taken as it is.
do $$
declare
  baza constant text := pg_catalog.current_setting('rolvana.baza');
  wl constant text := pg_catalog.current_setting('rolvana.wlasciciel');
  grupy constant text[] := pg_catalog.string_to_array(pg_catalog.current_setting('rolvana.grupy'), ',');
  scisle constant boolean := pg_catalog.current_setting('rolvana.scisle') = '1';
  adm constant oid := (select x.oid from pg_catalog.pg_roles x where x.rolname = current_user);
  su constant boolean := (select x.rolsuper from pg_catalog.pg_roles x where x.oid = adm);
  -- The databases where the roles may hold objects: the administrator's own.
  bazy constant oid[] := array(
    select d.oid from pg_catalog.pg_database d join pg_catalog.pg_roles o on o.oid = d.datdba
     where d.datname = any (pg_catalog.string_to_array(pg_catalog.current_setting('rolvana.bazy'), ' '))
       and (o.oid = adm or (su and o.rolsuper)));
  zle text[] := '{}';
  r record;
  s text;
  n text;
begin
  -- (the owner role's login of a run on an existing database, another's or
  -- a killed one's, is taken away by this run before and after it)
  select pg_catalog.string_agg(x.rolname::text, ', ') into s from pg_catalog.pg_roles x
   where x.rolname = any (wl || grupy)
     and ((x.rolcanlogin and (scisle or x.rolname <> wl))
          or x.rolsuper or x.rolcreaterole or x.rolcreatedb or x.rolreplication or x.rolbypassrls);
  if s is not null then
    raise exception 'Role % istnieją, lecz mają login lub uprawnienia serwera: nie mogą być rolami bazy danych.', s;
  end if;
  if scisle and not exists (select 1 from pg_catalog.pg_database d
                             where d.datname = baza and d.datdba = pg_catalog.to_regrole(wl)::oid
                               and pg_catalog.current_setting('rolvana.bazy') = '') then
    for r in select x.oid, x.rolname::text as nazwa, x.rolname = wl as wlasciciel
               from pg_catalog.pg_roles x where x.rolname = any (wl || grupy)
    loop
      -- Members: of the owner role the administrator alone, of a group its owner role alone.
      select pg_catalog.string_agg(m.member::pg_catalog.regrole::text, ', ') into s
        from pg_catalog.pg_auth_members m
       where m.roleid = r.oid
         and m.member is distinct from case when r.wlasciciel then adm else pg_catalog.to_regrole(wl)::oid end;
      if s is not null then
        zle := zle || pg_catalog.format('%s (jej członkowie: %s)', r.nazwa, s);
      end if;
      -- Memberships: the owner role's in the database's groups alone.
      select pg_catalog.string_agg(m.roleid::pg_catalog.regrole::text, ', ') into s
        from pg_catalog.pg_auth_members m
       where m.member = r.oid
         and not (r.wlasciciel and m.roleid::pg_catalog.regrole::text = any (grupy));
      if s is not null then
        zle := zle || pg_catalog.format('%s (należy do ról: %s)', r.nazwa, s);
      end if;
      -- Objects and rights: only in the administrator's template databases.
      select pg_catalog.string_agg(distinct coalesce(d.datname::text, 'serwer'), ', ') into s
        from pg_catalog.pg_shdepend x
        left join pg_catalog.pg_database d on d.oid = x.dbid
       where x.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass
         and x.refobjid = r.oid
         and not (x.dbid = any (bazy))
         and not (x.dbid = 0
                  and x.classid = 'pg_catalog.pg_database'::pg_catalog.regclass
                  and x.objid = any (bazy));
      if s is not null then
        zle := zle || pg_catalog.format('%s (ma obiekty lub uprawnienia w: %s)', r.nazwa, s);
      end if;
    end loop;
    if pg_catalog.cardinality(zle) > 0 then
      raise exception 'Role nowej bazy danych istnieją już i nie zostaną przejęte: %. Usuń je lub wybierz inną nazwę bazy danych.',
        pg_catalog.array_to_string(zle, '; ');
    end if;
  end if;
  for n in select x from pg_catalog.unnest(wl || grupy) x
            where not exists (select 1 from pg_catalog.pg_roles y where y.rolname = x) loop
    execute pg_catalog.format('create role %I nologin', n);
  end loop;
  for n in select g from pg_catalog.unnest(grupy) g
            where not exists (select 1 from pg_catalog.pg_auth_members m
                               where m.roleid = pg_catalog.to_regrole(g) and m.member = pg_catalog.to_regrole(wl)
                                 and m.admin_option) loop
    execute pg_catalog.format('grant %I to %I with admin option', n, wl);
  end loop;
  if not su and not pg_catalog.pg_has_role(current_user, wl, 'MEMBER') then
    execute pg_catalog.format('grant %I to %I', wl, current_user);
  end if;
end $$;
