-- The one thing the database's owner may ask of the server's administrator:
-- the login roles of this database's operators. The owner (<database>_wlasciciel)
-- may create no role, so the operator library's functions (0610_operator_roles.sql)
-- create, rename and drop logins and set their passwords through this
-- function, which the administrator who made the database owns and which
-- only that owner may run.
--
-- Applied by scripts/db-create as the administrator, after sql/*.sql has built
-- or upgraded the database, on every upgrade again: each statement is safe to
-- run twice. It runs with the administrator's rights for a caller that may
-- be a fault of the owner's code at its worst, so it trusts none of its
-- arguments, names nothing the owner could have made (only pg_catalog is
-- searched) and reaches only plain logins that belong to this database:
-- never a role with a server-wide attribute, a member of any role but this
-- database's groups, one with objects or rights of its own outside this
-- database, the owner of a database, a name that a database's group role or
-- owner role would take, or a login of anything else on the server.
create schema if not exists serwer;
revoke all on schema serwer from public;

-- The logins that belong to this database: made through it, or given to it
-- by the server's administrator (serwer.przypisz_login). Kept here, where
-- the owner role writes nothing, by the role's OID: a rename keeps it, and a
-- new login of a dropped one's name is not taken for it. A database made
-- before this list has its operators in its access role: they are its own.
do $$
begin
  if exists (select 1 from pg_catalog.pg_namespace n
              where n.nspname = 'serwer'
                and pg_catalog.pg_has_role(pg_catalog.to_regrole(pg_catalog.current_database() || '_wlasciciel'),
                                           n.nspowner, 'member')) then
    raise exception 'Schemat serwer bazy danych "%" należy do jej właściciela, nie do administratora serwera.',
      pg_catalog.current_database();
  end if;
  if pg_catalog.to_regclass('serwer.loginy') is null then
    create table serwer.loginy (rola oid primary key);
    insert into serwer.loginy (rola)
    select m.member
      from pg_catalog.pg_auth_members m
      join pg_catalog.pg_roles g on g.oid = m.roleid
      join pg_catalog.pg_roles r on r.oid = m.member
     where g.rolname = pg_catalog.current_database() || '_dostep' and r.rolcanlogin;
  end if;
end $$;
revoke all on serwer.loginy from public;

-- Whether the session is the server's administrator: a superuser, or the
-- administrator who made the database (the owner of this schema's
-- functions, current_user of the caller below). Never the owner role or an
-- operator, whose sessions hold neither.
create or replace function serwer.administrator_serwera(wlasciciel name) returns boolean
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select coalesce((select x.rolsuper from pg_catalog.pg_roles x where x.rolname = session_user), false)
      or pg_catalog.pg_has_role(session_user, wlasciciel, 'member')
$$;
revoke all on function serwer.administrator_serwera(name) from public;

-- An existing login given to this database by the server's administrator,
-- so that its administrators may make it an operator and change it.
create or replace function serwer.przypisz_login(login text) returns void
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  r oid := (select x.oid from pg_catalog.pg_roles x where x.rolname = login and x.rolcanlogin);
begin
  if not serwer.administrator_serwera(current_user) then
    raise exception 'Login bazie danych "%" przekazuje tylko administrator serwera.', pg_catalog.current_database()
      using errcode = 'insufficient_privilege';
  end if;
  if r is null then
    raise exception 'Brak loginu: "%"', login;
  end if;
  insert into serwer.loginy (rola) values (r) on conflict do nothing;
end $$;
revoke all on function serwer.przypisz_login(text) from public;

-- akcja: 'utworz' (login, dane = its SCRAM verifier), 'haslo' (the same),
-- 'nazwa' (dane = the new name), 'usun', or 'sprawdz': only whether the
-- login is this database's, before the owner gives or takes this database's
-- groups (dane = 'dostep': it is being given access; a login the server's
-- administrator gives access to becomes this database's).
create or replace function serwer.login_operatora(akcja text, login text, dane text default null)
  returns void
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  baza constant text := pg_catalog.current_database();
  grupy constant text[] := array['dostep', 'm_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana'];
  superuzytkownik constant boolean :=
    coalesce((select x.rolsuper from pg_catalog.pg_roles x where x.rolname = session_user), false);
  serwera constant boolean := serwer.administrator_serwera(current_user);
  r record;
  inna text;
  nazwa text;
  scram text[];
begin
  -- A login name: the operators' form, never one a group or an owner role takes.
  if login is null or login !~ '^[a-z_][a-z0-9_]{0,62}$' or login in ('sa', 'dbo') or login ~ '^pg_'
     or login ~ '_(dostep|m_adm|m_przeglad|m_slowniki|m_wydruk|m_zmiana|wlasciciel)$' then
    raise exception 'Niedozwolona nazwa loginu operatora: "%"', login
      using errcode = 'insufficient_privilege';
  end if;
  -- A password only as a verifier the server stores as one: a text it would
  -- take for a password in clear (and hash) never reaches the statement.
  -- SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>, the salt in
  -- base64, both keys base64 of the 32 bytes of SHA-256. The server hashes
  -- an empty password with the verifier's iterations to refuse it, so
  -- their number is kept to what a login takes a moment to check; the salt
  -- (16 bytes as the library and the server make it) to 66 bytes at most,
  -- as a login with a salt of a few thousand could never connect.
  if akcja in ('utworz', 'haslo') then
    scram := pg_catalog.regexp_match(dane, '^SCRAM-SHA-256\$([1-9][0-9]{0,5}):((?:[A-Za-z0-9+/]{4})*'
                                           '(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?)\$'
                                           '([A-Za-z0-9+/]{43}=):([A-Za-z0-9+/]{43}=)$');
    if scram is null or scram[1]::integer > 100000 or scram[2] = '' or pg_catalog.length(scram[2]) > 88 then
      raise exception 'Hasło może być przekazane wyłącznie jako weryfikator SCRAM-SHA-256.';
    end if;
  end if;
  if akcja = 'utworz' then
    if exists (select 1 from pg_catalog.pg_roles x where x.rolname = login) then
      raise exception 'Login "%" już istnieje.', login;
    end if;
    execute pg_catalog.format('create role %I login password %L', login, dane);
    -- Logins dropped elsewhere leave nothing behind to match a new one.
    delete from serwer.loginy b where not exists (select 1 from pg_catalog.pg_roles x where x.oid = b.rola);
    insert into serwer.loginy (rola) select x.oid from pg_catalog.pg_roles x where x.rolname = login;
    return;
  end if;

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
  -- A login may always set its own password.
  if akcja = 'haslo' and login = session_user then
    execute pg_catalog.format('alter role %I password %L', login, dane);
    return;
  end if;
  -- Only a login of this database; the server's administrator gives others.
  if not exists (select 1 from serwer.loginy b where b.rola = r.oid) then
    if not serwera then
      raise exception 'Login "%" nie należy do bazy danych "%": jej administrator zmienia tylko loginy w niej '
                      'utworzone lub przekazane jej przez administratora serwera.', login, baza
        using errcode = 'insufficient_privilege';
    end if;
    if akcja = 'sprawdz' and dane = 'dostep' then
      insert into serwer.loginy (rola) values (r.oid);
    end if;
  end if;
  if akcja = 'sprawdz' then
    return;
  end if;
  -- A password, a name or the login itself reach every database of the
  -- server. Its groups: this database's only (another database's too for a
  -- superuser's session: the server's administrator may change any operator).
  select g.rolname into inna
    from pg_catalog.pg_auth_members m
    join pg_catalog.pg_roles g on g.oid = m.roleid
   where m.member = r.oid
     and not (g.rolname = any (select baza || '_' || s from pg_catalog.unnest(grupy) s))
     and not (g.rolname ~ ('_(' || pg_catalog.array_to_string(grupy, '|') || ')$')
              and not g.rolcanlogin and superuzytkownik)
   limit 1;
  if found then
    raise exception 'Login "%" należy do roli "%": administrator bazy danych "%" nie może go zmienić.',
      login, inna, baza
      using errcode = 'insufficient_privilege';
  end if;
  -- Nor a login of anything else on the server: one that holds rights
  -- (CONNECT on a database included) outside this database other than
  -- through the groups above. What the operator made himself elsewhere (a
  -- large object in the database postgres, say) keeps nobody from managing
  -- him: it only stands in the way of his removal, named below.
  if not superuzytkownik
     and exists (select 1 from pg_catalog.pg_shdepend d
                  where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                    and d.deptype <> 'o'
                    and d.dbid is distinct from (select o.oid from pg_catalog.pg_database o where o.datname = baza)) then
    raise exception 'Login "%" ma uprawnienia poza bazą danych "%": administrator tej bazy nie może go zmienić.',
      login, baza
      using errcode = 'insufficient_privilege';
  end if;
  case akcja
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
      -- What he owns in another database stays there until removed there.
      select pg_catalog.string_agg(pg_catalog.format('%s (%s)', x.baza, x.ile), ', ' order by x.baza) into inna
        from (select coalesce(o.datname::text, '?') as baza, count(*) as ile
                from pg_catalog.pg_shdepend d left join pg_catalog.pg_database o on o.oid = d.dbid
               where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                 and d.deptype = 'o' and d.dbid <> 0 and o.datname is distinct from baza
               group by 1) x;
      if inna is not null then
        raise exception 'Login "%" ma własne obiekty w innych bazach danych serwera: % (bazy danych i liczby obiektów). '
                        'Usuń je tam (albo poproś o to administratora serwera), a potem usuń login.', login, inna;
      end if;
      -- His own objects and rights in this database go with him.
      if exists (select 1 from pg_catalog.pg_shdepend d
                  where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                    and d.dbid = (select o.oid from pg_catalog.pg_database o where o.datname = baza)) then
        -- (DROP OWNED asks its runner to hold the role.)
        if not (select x.rolsuper from pg_catalog.pg_roles x where x.rolname = current_user) then
          execute pg_catalog.format('grant %I to %I', login, current_user);
        end if;
        execute pg_catalog.format('drop owned by %I', login);
      end if;
      execute pg_catalog.format('drop role %I', login);
      delete from serwer.loginy b where b.rola = r.oid;
    else
      raise exception 'Nieznana czynność na loginie: "%"', akcja;
  end case;
end $$;
revoke all on function serwer.login_operatora(text, text, text) from public;
