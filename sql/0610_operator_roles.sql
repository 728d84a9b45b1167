-- Operators as PostgreSQL roles, for the operator library: a server login is
-- a role with LOGIN, its database user in this database is the same role
-- made a member of the database's access group, and its database roles are
-- this database's group roles (m_adm is <database>_m_adm, ...). The library
-- changes them only through these functions, so that every name and password
-- reaches the server as a parameter and is quoted here by format().
--
-- Passwords are never sent: the library computes the SCRAM verifier on its
-- side and the server stores that. A text that is no verifier is refused, so
-- a password cannot end up in a statement, a log or a trace by mistake.
--
-- The changes run with the rights of the database's owner, for the members
-- of this database's m_adm group only, and never touch a superuser, the
-- owner of a database or a login of another database's operators: an
-- administrator of one database holds no power over the server or over
-- another database. The owner grants this database's groups (it holds them
-- with the admin option) and may create no role: logins are made, renamed,
-- dropped and given passwords through serwer.login_operatora, the
-- administrator's function that reaches this database's operators only
-- (sql/admin/).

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
  if public.db_login_zastrzezony(login) then
    raise exception 'Login "%" jest zastrzeżony i nie może być operatorem.', btrim(login);
  end if;
  return lower(btrim(login));
end $$;

-- The group roles of the program's rights, by their usual names.
create or replace function kxu_rola_prawa(rola text) returns text
  language plpgsql stable as $$
begin
  if lower(rola) in ('m_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana') then
    return public.db_role(rola);
  elsif rola = public.db_access_role() or lower(rola) = 'dostep' then
    return public.db_access_role();
  end if;
  raise exception 'Rola "%" nie jest rolą operatorów tej bazy danych.', rola;
end $$;

-- Whether a login (a role name) holds this database's administrator right:
-- the "sysadmin" of the operator library.
create or replace function kxu_administrator(login text) returns boolean
  language sql stable as $$
    select public.db_jest_wlascicielem(lower(login))
        or exists (select 1 from pg_catalog.pg_roles r, pg_catalog.pg_roles g
                   where r.rolname = lower(login) and g.rolname = public.db_role('m_adm')
                     and pg_catalog.pg_has_role(r.oid, g.oid, 'member'))
$$;

-- Every operation below: only an administrator of this database.
create or replace function kxu_wymagaj_administratora() returns void
  language plpgsql stable as $$
begin
  if not public.db_ma_prawo('m_adm') then
    raise exception 'Operator "%" nie ma uprawnień administratora (m_adm) w bazie danych "%".',
      session_user, current_database();
  end if;
end $$;

-- A login the administrator of this database may change: a login role that
-- is no superuser, owns no database, holds no server-wide attribute, and is
-- an operator of this database (or, with wolny, of no database at all)
-- and of no other database. The server's administrator (a superuser) may
-- change any such login.
create or replace function kxu_login_operatora(login text, wolny boolean default false) returns text
  language plpgsql stable as $$
declare
  l text := public.kxu_login(login);
  r pg_catalog.pg_roles;
  tutaj boolean;
begin
  select * into r from pg_catalog.pg_roles where rolname = l;
  if not found or not r.rolcanlogin then
    raise exception 'Brak loginu: "%"', l;
  end if;
  if r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls
     or exists (select 1 from pg_catalog.pg_database d where d.datdba = r.oid) then
    raise exception 'Login "%" nie jest operatorem: administrator bazy danych nie może go zmienić.', l;
  end if;
  tutaj := pg_catalog.pg_has_role(r.oid, (select oid from pg_catalog.pg_roles where rolname = public.db_access_role()), 'member');
  if (select rolsuper from pg_catalog.pg_roles where rolname = session_user) then
    return l;
  end if;
  if exists (select 1 from pg_catalog.pg_roles g
             where g.rolname like '%\_dostep' and g.rolname <> public.db_access_role()
               and pg_catalog.pg_has_role(r.oid, g.oid, 'member')) then
    raise exception 'Login "%" jest operatorem innej bazy danych: zmienić go może tylko administrator serwera.', l;
  end if;
  if not tutaj and not wolny then
    raise exception 'Login "%" nie jest operatorem bazy danych "%".', l, current_database();
  end if;
  return l;
end $$;

create or replace function kxu_utworz_login(login text, weryfikator text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.kxu_wymagaj_administratora();
  if exists (select 1 from pg_catalog.pg_roles where rolname = public.kxu_login(login)) then
    raise exception 'Login "%" już istnieje.', public.kxu_login(login);
  end if;
  perform serwer.login_operatora('utworz', public.kxu_login(login), public.kxu_weryfikator(weryfikator));
end $$;

-- An operator's password: by the administrator, or by the operator itself.
create or replace function kxu_zmien_haslo(login text, weryfikator text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare l text := public.kxu_login(login);
begin
  if l <> session_user then
    perform public.kxu_wymagaj_administratora();
    l := public.kxu_login_operatora(l);
  end if;
  perform serwer.login_operatora('haslo', l, public.kxu_weryfikator(weryfikator));
end $$;

create or replace function kxu_usun_login(login text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.kxu_wymagaj_administratora();
  if public.kxu_login(login) = session_user then
    raise exception 'Operator nie może usunąć własnego loginu.';
  end if;
  perform serwer.login_operatora('usun', public.kxu_login_operatora(login, true));
end $$;

-- The register keeps the logins of who made and changed its rows (kto,
-- kto1, ktox): a renamed or merged operator takes them along, so that its
-- history stays its own and no later login of the old name inherits it.
create or replace function kxu_przenies_kto(stary text, nowy text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  c record;
begin
  perform public.kxu_wymagaj_administratora();
  perform public.db_przenoszenie_kto(true);
  for c in
    select t.relname::text as tabela, a.attname::text as kolumna
      from pg_catalog.pg_attribute a
      join pg_catalog.pg_class t on t.oid = a.attrelid
     where t.relnamespace = 'public'::regnamespace and t.relkind = 'r'
       and a.attname in ('kto', 'kto1', 'ktox') and a.attnum > 0 and not a.attisdropped
  loop
    execute format('update public.%I set %I = $1 where lower(%I) = $2', c.tabela, c.kolumna, c.kolumna)
      using nowy, lower(stary);
  end loop;
  perform public.db_przenoszenie_kto(false);
end $$;

-- A login renamed keeps its id, its memberships and its (SCRAM) password.
create or replace function kxu_zmien_nazwe_loginu(stary text, nowy text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  s text;
begin
  perform public.kxu_wymagaj_administratora();
  s := public.kxu_login_operatora(stary);
  if exists (select 1 from pg_catalog.pg_roles where rolname = public.kxu_login(nowy)) then
    raise exception 'Login "%" już istnieje.', public.kxu_login(nowy);
  end if;
  perform serwer.login_operatora('nazwa', s, public.kxu_login(nowy));
  perform public.kxu_przenies_kto(s, public.kxu_login(nowy));
end $$;

-- Two operators merged: the register's logins of the one that goes become
-- the staying one's (its login is dropped afterwards by the library).
create or replace function kxu_scal_loginy(usuwany bigint, pozostaje bigint) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  u text := (select rolname from pg_catalog.pg_roles where oid = usuwany);
  p text := (select rolname from pg_catalog.pg_roles where oid = pozostaje);
begin
  perform public.kxu_wymagaj_administratora();
  if u is null or p is null then
    return;
  end if;
  perform public.kxu_przenies_kto(public.kxu_login_operatora(u), public.kxu_login_operatora(p));
end $$;

-- The "sysadmin" of the library: administrator of this database's operators
-- (its m_adm group), never a server-wide attribute.
create or replace function kxu_ustaw_administratora(login text, dodaj boolean) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.kxu_czlonkostwo('m_adm', login, dodaj);
end $$;

-- Membership of a login in a group role of this database (a right, or the
-- access group). The access group taken away takes the rights along.
create or replace function kxu_czlonkostwo(rola text, login text, dodaj boolean) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  g text := public.kxu_rola_prawa(rola);
  l text;
  r text;
begin
  perform public.kxu_wymagaj_administratora();
  l := public.kxu_login_operatora(login, dodaj and g = public.db_access_role());
  if not dodaj and l = session_user and g in (public.db_access_role(), public.db_role('m_adm')) then
    raise exception 'Operator nie może odebrać sobie uprawnień administratora.';
  end if;
  if dodaj then
    execute format('grant %I to %I', g, l);
  else
    execute format('revoke %I from %I', g, l);
    if g = public.db_access_role() then
      foreach r in array array['m_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana'] loop
        execute format('revoke %I from %I', public.db_role(r), l);
      end loop;
    end if;
  end if;
end $$;

-- The program's database roles held by a user (uid = the role's OID), by
-- their usual names.
create or replace function kxu_role_bd(uzytkownik bigint)
  returns table (rola text, posiada boolean)
  language sql stable as $$
    select n, coalesce((select pg_catalog.pg_has_role(u.oid, g.oid, 'member')
                        from pg_catalog.pg_roles u, pg_catalog.pg_roles g
                        where u.oid::bigint = uzytkownik and g.rolname = public.db_role(n)), false)
    from unnest(array['m_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana']) n
$$;

-- The database users of this database: the login roles that may use it (the
-- members of its access group, the logins holding its owner role, the
-- administrator who made it, and the superusers). Those with the owner's
-- rights appear as "dbo". uid and sid are the role's OID.
create or replace function kxu_uzytkownicy_bd()
  returns table (uid bigint, name text, sid text, login text)
  language sql stable as $$
    select r.oid::bigint,
           case when public.db_jest_wlascicielem(r.rolname) then 'dbo' else r.rolname::text end,
           r.oid::text, r.rolname::text
    from pg_catalog.pg_roles r
    where r.rolcanlogin
      and (public.db_jest_wlascicielem(r.rolname)
           or exists (select 1 from pg_catalog.pg_roles g
                      where g.rolname = public.db_access_role() and pg_catalog.pg_has_role(r.oid, g.oid, 'member')))
$$;

-- Whether a login is used by any database of the server: a member of some
-- access group, or the owner of a database.
create or replace function kxu_login_uzywany(login text) returns boolean
  language sql stable as $$
    select exists (select 1 from pg_catalog.pg_roles r, pg_catalog.pg_roles g
                   where r.rolname = lower(login) and g.rolname like '%\_dostep'
                     and g.oid <> r.oid and pg_catalog.pg_has_role(r.oid, g.oid, 'member'))
        or exists (select 1 from pg_catalog.pg_database d join pg_catalog.pg_roles r on r.oid = d.datdba
                   where r.rolname = lower(login))
$$;

select db_function_right(f, 'm_adm')
  from unnest(array['kxu_utworz_login', 'kxu_usun_login', 'kxu_zmien_nazwe_loginu', 'kxu_scal_loginy',
                    'kxu_ustaw_administratora', 'kxu_czlonkostwo']) f;
select db_function_right('kxu_zmien_haslo', 'dostep');
select db_function_right('kxu_przenies_kto', 'brak');
