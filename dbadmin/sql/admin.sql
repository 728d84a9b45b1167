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

-- @missing_roles
select pg_catalog.string_agg(n, ', ')
  from pg_catalog.unnest(array[$2::text, $1 || '_dostep', $1 || '_m_adm', $1 || '_m_przeglad', $1 || '_m_slowniki',
                               $1 || '_m_wydruk', $1 || '_m_zmiana']) n
 where not exists (select 1 from pg_catalog.pg_roles r where r.rolname = n)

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

-- @roles
-- The owner role and the database's groups (made when missing: a database
-- of a version before them), each group held by the owner role with the
-- admin option, the owner role by an administrator who is no superuser.
-- (rolvana.baza, rolvana.wlasciciel set before.)
do $$
declare
  baza constant text := pg_catalog.current_setting('rolvana.baza');
  wl constant text := pg_catalog.current_setting('rolvana.wlasciciel');
  grupy constant text[] := array(select baza || '_' || g
                                   from pg_catalog.unnest(array['dostep', 'm_adm', 'm_przeglad', 'm_slowniki',
                                                                'm_wydruk', 'm_zmiana']) g);
  zla text;
  n text;
begin
  for n in select x from pg_catalog.unnest(wl || grupy) x
            where not exists (select 1 from pg_catalog.pg_roles r where r.rolname = x) loop
    execute pg_catalog.format('create role %I nologin', n);
  end loop;
  select pg_catalog.string_agg(r.rolname::text, ', ') into zla from pg_catalog.pg_roles r
   where r.rolname = any (wl || grupy)
     -- (the owner role's login of a run, another's or a killed one's, is
     -- taken away by this run before and after it)
     and ((r.rolcanlogin and r.rolname <> wl) or r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls);
  if zla is not null then
    raise exception 'Role % istnieją, lecz mają login lub uprawnienia serwera: nie mogą być rolami bazy danych.', zla;
  end if;
  for n in select g from pg_catalog.unnest(grupy) g
            where not exists (select 1 from pg_catalog.pg_auth_members m
                               where m.roleid = pg_catalog.to_regrole(g) and m.member = pg_catalog.to_regrole(wl)
                                 and m.admin_option) loop
    execute pg_catalog.format('grant %I to %I with admin option', n, wl);
  end loop;
  if not (select r.rolsuper from pg_catalog.pg_roles r where r.rolname = current_user)
     and not pg_catalog.pg_has_role(current_user, wl, 'MEMBER') then
    execute pg_catalog.format('grant %I to %I', wl, current_user);
  end if;
end $$;
