-- Operators as PostgreSQL roles, for the operator library: a server login is
-- a role with LOGIN, its database user in this database is the same role
-- made a member of the database's access group, and its database roles are
-- this database's group roles (m_adm is <database>_m_adm, ...). The library
-- changes them only through these functions, so that every name and password
-- reaches the server as a parameter and is quoted here by format().
--
-- Passwords are never sent: the library computes the SCRAM verifier on its
-- side and the server stores that. A text that is no verifier is refused
-- (by serwer.login_operatora), so a password cannot end up in a statement,
-- a log or a trace by mistake.
--
-- The changes run with the rights of the database's owner, for the members
-- of this database's m_adm group only, and reach only the logins of this
-- database: made through it, or given to it by the server's administrator,
-- never a superuser, the owner of a database, a login of another database's
-- operators or of anything else on the server. An administrator of one
-- database holds no power over the server or over another database. The
-- owner grants this database's groups (it holds them with the admin option)
-- and may create no role: logins are made, renamed, dropped and given
-- passwords through serwer.login_operatora, the administrator's function
-- that keeps the list of this database's logins and reaches only them
-- (sql/admin/).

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

-- A login of this database that its administrator may change: a plain
-- login (no superuser, no server-wide attribute, owning no database) made
-- through this database or given to it by the server's administrator. With
-- dostep it is being given access: a login the server's administrator gives
-- it becomes this database's.
create or replace function kxu_login_operatora(login text, dostep boolean default false) returns text
  language plpgsql as $$
declare
  l constant text := public.kxu_login(login);
begin
  perform serwer.login_operatora('sprawdz', l, case when dostep then 'dostep' end);
  return l;
end $$;

-- The register changes a login opened that are still open (update runs
-- included), by number: none may pass to another login, so such a login is
-- neither dropped nor merged into another while they are. The login's own
-- changes, by the login itself (renamed past these functions too), never
-- those of an earlier login of its name.
create or replace function kxu_otwarte_zmiany(login text) returns text
  language sql stable set search_path = public, pg_temp as $$
  select pg_catalog.string_agg(z.kod::text, ', ' order by z.kod)
    from public.M_ZMIANA z
   where z.stan in (0, 1)
     and public.jest_loginu(z.kto_oid, login)
$$;

create or replace function kxu_utworz_login(login text, weryfikator text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.kxu_wymagaj_administratora();
  if exists (select 1 from pg_catalog.pg_roles where rolname = public.kxu_login(login)) then
    raise exception 'Login "%" już istnieje.', public.kxu_login(login);
  end if;
  perform serwer.login_operatora('utworz', public.kxu_login(login), weryfikator);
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
  perform serwer.login_operatora('haslo', l, weryfikator);
end $$;

create or replace function kxu_usun_login(login text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  l text;
  otwarte text;
begin
  perform public.kxu_wymagaj_administratora();
  if public.kxu_login(login) = session_user then
    raise exception 'Operator nie może usunąć własnego loginu.';
  end if;
  l := public.kxu_login_operatora(login);
  -- No change is opened (nor reopened) while the login goes: one that is
  -- waits, and finds its login gone (change_owner).
  lock table public.M_ZMIANA in share mode;
  otwarte := public.kxu_otwarte_zmiany(l);
  if otwarte is not null then
    raise exception 'Login "%" ma otwarte zmiany rejestru: %. Przed usunięciem loginu operator musi je zakończyć '
                    'albo porzucić.', l, otwarte;
  end if;
  perform serwer.login_operatora('usun', l);
  perform public.kxu_przenies_kto(l, null);
end $$;

-- The rows that keep a login's name, every column the catalogue shows of
-- the register's schemas: kto, kto1, ktox and those the session's login
-- fills by default (who made, changed, opened or stored a row). A renamed or
-- merged operator takes them along, so that its history and its work rows
-- stay its own and no later login of the old name inherits them; a dropped
-- one (nowy null) leaves its history named and its work rows go. Forced row
-- security lets the owner reach another login's work rows only while
-- db_przenoszenie_kto says so (8000_work_rows.sql).
create or replace function kxu_przenies_kto(stary text, nowy text) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  c record;
  -- The login whose rows these are (renamed already: the new name's), and
  -- the one taking them.
  wlasny_oid constant oid := coalesce(public.login_bazy(stary), public.login_bazy(nowy));
  nowy_oid constant oid := public.login_bazy(nowy);
begin
  perform public.kxu_wymagaj_administratora();
  perform public.db_przenoszenie_kto(true);
  for c in
    select n.nspname, t.relname, a.attname,
           exists (select 1 from pg_catalog.pg_policy p
                    where p.polrelid = t.oid and p.polname = 'wiersze_wlasne') as robocza
      from pg_catalog.pg_attribute a
      join pg_catalog.pg_class t on t.oid = a.attrelid
      join pg_catalog.pg_namespace n on n.oid = t.relnamespace
      left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
     where n.nspname in ('public', 'gmina') and t.relkind = 'r' and a.attnum > 0 and not a.attisdropped
       and (a.attname in ('kto', 'kto1', 'ktox')
            or pg_catalog.pg_get_expr(d.adbin, d.adrelid) in ('SESSION_USER', 'CURRENT_USER'))
  loop
    if c.relname = 'm_zmiana' then
      -- A change is its login's, never an earlier login's of the name.
      if nowy is not null and c.attname = 'kto' then
        update public.M_ZMIANA z set kto = nowy where z.kto_oid = wlasny_oid;
      end if;
    elsif c.robocza then
      if nowy is not null then
        execute format('update %I.%I set %I = $1, kto_oid = $3 where lower(%I) = $2 and kto_oid = $4',
                       c.nspname, c.relname, c.attname, c.attname)
          using nowy, lower(stary), nowy_oid, wlasny_oid;
      end if;
      -- A dropped login's work rows go; so do those of an earlier login of the name.
      execute format('delete from %I.%I where lower(%I) = $1', c.nspname, c.relname, c.attname)
        using lower(stary);
    elsif nowy is not null then
      execute format('update %I.%I set %I = $1 where lower(%I) = $2', c.nspname, c.relname, c.attname, c.attname)
        using nowy, lower(stary);
    end if;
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
  otwarte text;
begin
  perform public.kxu_wymagaj_administratora();
  if u is null or p is null then
    return;
  end if;
  u := public.kxu_login_operatora(u);
  p := public.kxu_login_operatora(p);
  otwarte := public.kxu_otwarte_zmiany(u);
  if otwarte is not null then
    raise exception 'Login "%" ma otwarte zmiany rejestru: %. Przed scaleniem z loginem "%" operator musi je '
                    'zakończyć albo porzucić.', u, otwarte, p;
  end if;
  perform public.kxu_przenies_kto(u, p);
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

-- A database restored on another server, its logins bound there by name
-- (serwer.przenies_loginy gives each old OID the new one, or null): the
-- changes and work rows of each login become the same login's here. A
-- change of a login that is no longer the database's is nobody's (its
-- owner ends or abandons it); such a login's work rows go. Run by the
-- administrator with the owner's rights (scripts/db-create NAME --restored).
create or replace function db_przenies_loginy(stare oid[], nowe oid[]) returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
begin
  if stare is null then
    return;
  end if;
  perform public.db_przenoszenie_kto(true);
  update public.M_ZMIANA z
     set kto_oid = (select m.n from rows from (pg_catalog.unnest(stare), pg_catalog.unnest(nowe)) as m(s, n) where m.s = z.kto_oid)
   where z.kto_oid is not null;
  for t in
    select c.oid::pg_catalog.regclass as tabela
      from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
      join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attname = 'kto_oid' and not a.attisdropped
     where n.nspname = 'public' and c.relkind in ('r', 'p') and c.relname like 't\_%'
  loop
    execute pg_catalog.format('delete from %s w where not exists (select 1 from rows from (pg_catalog.unnest($1), pg_catalog.unnest($2)) as m(s, n) '
                              'where m.s = w.kto_oid and m.n is not null)', t.tabela)
      using stare, nowe;
    execute pg_catalog.format('update %s w set kto_oid = m.n from rows from (pg_catalog.unnest($1), pg_catalog.unnest($2)) as m(s, n) '
                              'where m.s = w.kto_oid', t.tabela)
      using stare, nowe;
  end loop;
  perform public.db_przenoszenie_kto(false);
end $$;
select db_function_right('db_przenies_loginy', 'brak');

select db_function_right(f, 'm_adm')
  from unnest(array['kxu_utworz_login', 'kxu_usun_login', 'kxu_zmien_nazwe_loginu', 'kxu_scal_loginy',
                    'kxu_ustaw_administratora', 'kxu_czlonkostwo']) f;
select db_function_right('kxu_zmien_haslo', 'dostep');
select db_function_right('kxu_przenies_kto', 'brak');
select db_function_right('kxu_login_operatora', 'brak');
