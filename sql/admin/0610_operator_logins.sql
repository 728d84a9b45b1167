-- The one thing the database's owner may ask of the server's administrator:
-- the login roles of this database's operators. The owner (<database>_wlasciciel)
-- may create no role, so the operator library's functions (0610_operator_roles.sql)
-- create, rename and drop logins and set their passwords through this
-- function, which the administrator who made the database owns and which
-- only that owner may run.
--
-- Applied by scripts/db-create as the administrator, after sql/*.sql has built
-- or upgraded the database. It runs with the administrator's rights for a
-- caller that may be a fault of the owner's code at its worst, so it trusts
-- none of its arguments, names nothing the owner could have made (only
-- pg_catalog is searched) and reaches only plain logins that belong to this
-- database's operators: never a role with a server-wide attribute, a member
-- of any role but this database's groups, one with objects or rights of its
-- own outside this database, the owner of a database, or a name that a
-- database's group role or owner role would take.
create schema if not exists serwer;
revoke all on schema serwer from public;

create or replace function serwer.login_operatora(akcja text, login text, dane text default null)
  returns void
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  baza constant text := pg_catalog.current_database();
  grupy constant text[] := array['dostep', 'm_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana'];
  r record;
  inna text;
  nazwa text;
begin
  -- A login name: the operators' form, never one a group or an owner role takes.
  if login is null or login !~ '^[a-z_][a-z0-9_]{0,62}$' or login in ('sa', 'dbo') or login ~ '^pg_'
     or login ~ '_(dostep|m_adm|m_przeglad|m_slowniki|m_wydruk|m_zmiana|wlasciciel)$' then
    raise exception 'Niedozwolona nazwa loginu operatora: "%"', login
      using errcode = 'insufficient_privilege';
  end if;
  if akcja in ('utworz', 'haslo')
     and (dane is null
          or dane !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$') then
    raise exception 'Hasło może być przekazane wyłącznie jako weryfikator SCRAM.';
  end if;
  if akcja = 'utworz' then
    if exists (select 1 from pg_catalog.pg_roles x where x.rolname = login) then
      raise exception 'Login "%" już istnieje.', login;
    end if;
  else
    select x.oid, x.rolname, x.rolcanlogin, x.rolsuper or x.rolcreaterole or x.rolcreatedb
                  or x.rolreplication or x.rolbypassrls as atrybuty
      into r from pg_catalog.pg_roles x where x.rolname = login;
    if not found then
      raise exception 'Brak loginu: "%"', login;
    end if;
    if not r.rolcanlogin or r.atrybuty
       or exists (select 1 from pg_catalog.pg_database d where d.datdba = r.oid) then
      raise exception 'Login "%" nie jest operatorem: administrator bazy danych nie może go zmienić.', login
        using errcode = 'insufficient_privilege';
    end if;
    -- A login may always set its own password; any other change reaches only
    -- this database's operators.
    if akcja = 'haslo' and login = session_user then
      execute pg_catalog.format('alter role %I password %L', login, dane);
      return;
    end if;
    -- Its groups: this database's only (another database's too for a
    -- superuser's session: the server's administrator may change any operator).
    select g.rolname into inna
      from pg_catalog.pg_auth_members m
      join pg_catalog.pg_roles g on g.oid = m.roleid
     where m.member = r.oid
       and not (g.rolname = any (select baza || '_' || s from pg_catalog.unnest(grupy) s))
       and not (g.rolname ~ ('_(' || pg_catalog.array_to_string(grupy, '|') || ')$')
                and not g.rolcanlogin
                and (select x.rolsuper from pg_catalog.pg_roles x where x.rolname = session_user))
     limit 1;
    if found then
      raise exception 'Login "%" należy do roli "%": administrator bazy danych "%" nie może go zmienić.',
        login, inna, baza
        using errcode = 'insufficient_privilege';
    end if;
    -- Nor a login of anything else on the server: one that owns objects or
    -- holds rights (CONNECT on a database included) outside this database
    -- other than through the groups above.
    if not coalesce((select x.rolsuper from pg_catalog.pg_roles x where x.rolname = session_user), false)
       and exists (select 1 from pg_catalog.pg_shdepend d
                    where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                      and d.dbid is distinct from (select o.oid from pg_catalog.pg_database o where o.datname = baza)) then
      raise exception 'Login "%" ma obiekty lub uprawnienia poza bazą danych "%": administrator tej bazy nie może go zmienić.',
        login, baza
        using errcode = 'insufficient_privilege';
    end if;
    -- A password or a name only of an operator of this database; a login of
    -- no database may still be dropped.
    if akcja in ('haslo', 'nazwa')
       and not exists (select 1 from pg_catalog.pg_auth_members m
                         join pg_catalog.pg_roles g on g.oid = m.roleid
                        where m.member = r.oid and g.rolname = baza || '_dostep')
       and not (select x.rolsuper from pg_catalog.pg_roles x where x.rolname = session_user) then
      raise exception 'Login "%" nie jest operatorem bazy danych "%".', login, baza
        using errcode = 'insufficient_privilege';
    end if;
  end if;
  case akcja
    when 'utworz' then
      execute pg_catalog.format('create role %I login password %L', login, dane);
    when 'haslo' then
      execute pg_catalog.format('alter role %I password %L', login, dane);
    when 'nazwa' then
      nazwa := dane;
      if nazwa is null or nazwa !~ '^[a-z_][a-z0-9_]{0,62}$' or nazwa in ('sa', 'dbo') or nazwa ~ '^pg_'
         or nazwa ~ '_(dostep|m_adm|m_przeglad|m_slowniki|m_wydruk|m_zmiana|wlasciciel)$' then
        raise exception 'Niedozwolona nazwa loginu operatora: "%"', nazwa
          using errcode = 'insufficient_privilege';
      end if;
      if exists (select 1 from pg_catalog.pg_roles x where x.rolname = nazwa) then
        raise exception 'Login "%" już istnieje.', nazwa;
      end if;
      execute pg_catalog.format('alter role %I rename to %I', login, nazwa);
    when 'usun' then
      execute pg_catalog.format('drop role %I', login);
    else
      raise exception 'Nieznana czynność na loginie: "%"', akcja;
  end case;
end $$;
revoke all on function serwer.login_operatora(text, text, text) from public;
