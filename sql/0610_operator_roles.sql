-- Operators as PostgreSQL roles, for the operator library: a server login is
-- a role with LOGIN, its database user in this database is the same role
-- made a member of the database's access group, and its database roles are
-- the program's group roles (m_adm, ...). The library changes them only
-- through these functions, so that every name and password reaches the server
-- as a parameter and is quoted here by format().
--
-- Passwords are never sent: the library computes the SCRAM verifier on its
-- side and the server stores that. A text that is no verifier is refused, so
-- a password cannot end up in a statement, a log or a trace by mistake.
--
-- The functions run with the caller's rights: only a server administrator
-- (CREATEROLE or superuser) may change other roles.

create or replace function kxu_weryfikator(weryfikator text) returns text
  language plpgsql immutable as $$
begin
  if weryfikator is null or weryfikator !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
    raise exception 'Hasło może być przekazane wyłącznie jako weryfikator SCRAM.';
  end if;
  return weryfikator;
end $$;

create or replace function kxu_login(login text) returns text
  language plpgsql immutable as $$
begin
  if login is null or btrim(login) = '' or length(btrim(login)) > 63 then
    raise exception 'Niedozwolona nazwa loginu: "%"', login;
  end if;
  return lower(btrim(login));
end $$;

-- An existing login (a role with LOGIN): group roles are never changed as
-- logins, nor dropped.
create or replace function kxu_istniejacy_login(login text) returns text
  language plpgsql stable as $$
declare l text := kxu_login(login);
begin
  if not exists (select 1 from pg_roles where rolname = l and rolcanlogin) then
    raise exception 'Brak loginu: "%"', l;
  end if;
  return l;
end $$;

create or replace function kxu_utworz_login(login text, weryfikator text) returns void
  language plpgsql as $$
begin
  execute format('create role %I login password %L', kxu_login(login), kxu_weryfikator(weryfikator));
end $$;

create or replace function kxu_zmien_haslo(login text, weryfikator text) returns void
  language plpgsql as $$
begin
  execute format('alter role %I password %L', kxu_istniejacy_login(login), kxu_weryfikator(weryfikator));
end $$;

create or replace function kxu_usun_login(login text) returns void
  language plpgsql as $$
begin
  execute format('drop role %I', kxu_istniejacy_login(login));
end $$;

-- A login renamed keeps its id, its memberships and its (SCRAM) password.
create or replace function kxu_zmien_nazwe_loginu(stary text, nowy text) returns void
  language plpgsql as $$
begin
  execute format('alter role %I rename to %I', kxu_istniejacy_login(stary), kxu_login(nowy));
end $$;

-- The server role sysadmin: CREATEROLE.
create or replace function kxu_ustaw_administratora(login text, dodaj boolean) returns void
  language plpgsql as $$
begin
  execute format('alter role %I %s', kxu_istniejacy_login(login),
                 case when dodaj then 'createrole' else 'nocreaterole' end);
end $$;

-- Membership of a login in a group role (a database role, or the access
-- group of this database).
create or replace function kxu_czlonkostwo(rola text, login text, dodaj boolean) returns void
  language plpgsql as $$
begin
  if rola is null or (rola not in ('m_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana',
                                   'pg_read_all_data', 'pg_write_all_data')
                      and rola <> db_access_role()) then
    raise exception 'Rola "%" nie jest rolą operatorów.', rola;
  end if;
  if dodaj then
    execute format('grant %I to %I', rola, kxu_istniejacy_login(login));
  else
    execute format('revoke %I from %I', rola, kxu_istniejacy_login(login));
  end if;
end $$;

-- The database users of this database: the login roles that may use it (the
-- members of its access group, its owner and the superusers). The owner and
-- the superusers appear as "dbo". uid and sid are the role's OID.
create or replace function kxu_uzytkownicy_bd()
  returns table (uid bigint, name text, sid text, login text)
  language sql stable as $$
    select r.oid::bigint,
           case when r.rolsuper or r.oid = d.datdba then 'dbo' else r.rolname::text end,
           r.oid::text, r.rolname::text
    from pg_roles r
    join pg_database d on d.datname = current_database()
    where r.rolcanlogin
      and (r.rolsuper or r.oid = d.datdba
           or exists (select 1 from pg_roles g
                      where g.rolname = db_access_role() and pg_has_role(r.oid, g.oid, 'member')))
$$;

-- Whether a login is used by any database of the server: a member of some
-- access group, or the owner of a database.
create or replace function kxu_login_uzywany(login text) returns boolean
  language sql stable as $$
    select exists (select 1 from pg_roles r, pg_roles g
                   where r.rolname = lower(login) and g.rolname like '%\_dostep'
                     and g.oid <> r.oid and pg_has_role(r.oid, g.oid, 'member'))
        or exists (select 1 from pg_database d join pg_roles r on r.oid = d.datdba
                   where r.rolname = lower(login))
$$;
