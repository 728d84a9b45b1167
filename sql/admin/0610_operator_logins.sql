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
-- Each login's name beside it, as the server last showed it: a database
-- restored on another server finds its logins by these names there.
alter table serwer.loginy add column if not exists nazwa name;

-- The server whose logins the OIDs of this database are (its system
-- identifier, which initdb gives and nobody else writes): the one it was made
-- on, or the one serwer.przenies_loginy bound it to. A database restored
-- on another server keeps the old one's until its administrator binds it:
-- until then no OID of it is taken for a login of this server.
create table if not exists serwer.serwer (
  jeden         boolean primary key default true check (jeden),
  identyfikator numeric(20) not null
);
revoke all on serwer.serwer from public;
insert into serwer.serwer (identyfikator)
select s.system_identifier from pg_catalog.pg_control_system() s
 where not exists (select 1 from serwer.serwer);

-- Whether the database's logins are this server's.
create or replace function serwer.ten_serwer() returns boolean
  language sql stable security definer set search_path = pg_catalog, pg_temp as $$
  select coalesce((select b.identyfikator = s.system_identifier
                     from serwer.serwer b, pg_catalog.pg_control_system() s), false)
$$;
revoke all on function serwer.ten_serwer() from public;

-- Raises when the database's logins are another server's (restored here and
-- not yet bound).
create or replace function serwer.wymagaj_tego_serwera() returns void
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
begin
  if not serwer.ten_serwer() then
    raise exception 'Baza danych "%" została odtworzona z kopii innego serwera, a jej loginów nie przypisano jeszcze '
                    'loginom tego serwera: administrator musi najpierw wykonać scripts/db-create % --restored.',
      pg_catalog.current_database(), pg_catalog.current_database()
      using errcode = 'object_not_in_prerequisite_state';
  end if;
end $$;
revoke all on function serwer.wymagaj_tego_serwera() from public;

-- The names of the listed logins as the server shows them now, and the list
-- without logins dropped meanwhile (only where its OIDs are this server's).
create or replace function serwer.odswiez_loginy() returns void
  language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if serwer.ten_serwer() then
    delete from serwer.loginy b where not exists (select 1 from pg_catalog.pg_roles x where x.oid = b.rola);
    update serwer.loginy b set nazwa = x.rolname
      from pg_catalog.pg_roles x where x.oid = b.rola and b.nazwa is distinct from x.rolname;
  end if;
end $$;
revoke all on function serwer.odswiez_loginy() from public;
select serwer.odswiez_loginy();

-- Whether the role running is the server's administrator: a superuser, or
-- the administrator who made the database (the owner of this schema), by
-- its attributes and memberships. Never the owner role or an operator, nor
-- code running with the owner's rights in his session: what the session
-- logged in as decides nothing.
drop function if exists serwer.administrator_serwera(name);
create or replace function serwer.administrator_serwera() returns boolean
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select coalesce((select x.rolsuper from pg_catalog.pg_roles x where x.rolname = current_user), false)
      or pg_catalog.pg_has_role(current_user,
                                (select n.nspowner from pg_catalog.pg_namespace n where n.nspname = 'serwer'), 'member')
$$;
revoke all on function serwer.administrator_serwera() from public;

-- An existing login given to this database by the server's administrator,
-- so that its administrators may make it an operator and change it.
-- With the caller's rights: the administrator's own.
create or replace function serwer.przypisz_login(login text) returns void
  language plpgsql security invoker set search_path = pg_catalog, pg_temp as $$
declare
  r oid := (select x.oid from pg_catalog.pg_roles x where x.rolname = login and x.rolcanlogin);
begin
  if not serwer.administrator_serwera() then
    raise exception 'Login bazie danych "%" przekazuje tylko administrator serwera.', pg_catalog.current_database()
      using errcode = 'insufficient_privilege';
  end if;
  if r is null then
    raise exception 'Brak loginu: "%"', login;
  end if;
  perform serwer.wymagaj_tego_serwera();
  insert into serwer.loginy (rola, nazwa) values (r, login) on conflict (rola) do update set nazwa = excluded.nazwa;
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
  -- Its caller is the owner's code (the operator library) at best: never
  -- taken for the server's administrator, whoever's session it runs in.
  -- He gives logins with serwer.przypisz_login.
  superuzytkownik constant boolean := false;
  serwera constant boolean := false;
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
  perform serwer.wymagaj_tego_serwera();
  perform serwer.odswiez_loginy();
  if akcja = 'utworz' then
    if exists (select 1 from pg_catalog.pg_roles x where x.rolname = login) then
      raise exception 'Login "%" już istnieje.', login;
    end if;
    execute pg_catalog.format('create role %I login password %L', login, dane);
    insert into serwer.loginy (rola, nazwa) select x.oid, x.rolname from pg_catalog.pg_roles x where x.rolname = login;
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
      insert into serwer.loginy (rola, nazwa) values (r.oid, r.rolname);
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
  -- Nor a login of anything else on the server: one given rights on the
  -- server's own objects (CONNECT on a database, a tablespace) other than
  -- through the groups above. What is inside another database keeps nobody
  -- from managing him: what he made there himself, and what any login there
  -- granted him (a large object, a temporary table of another's session:
  -- anyone may make them) only stand in the way of his removal, named below.
  if not superuzytkownik
     and exists (select 1 from pg_catalog.pg_shdepend d
                  where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                    and d.deptype <> 'o' and d.dbid = 0) then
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
      update serwer.loginy b set nazwa = dane where b.rola = r.oid;
    when 'usun' then
      -- What he owns in another database, or was granted there, stays
      -- there until removed there: named, database and object.
      select pg_catalog.string_agg(x.opis, '; ' order by x.opis) into inna
        from (select pg_catalog.format('baza danych "%s": %s %s (%s)', coalesce(o.datname::text, '?'),
                                       case d.classid
                                         when 'pg_catalog.pg_largeobject'::pg_catalog.regclass then 'duży obiekt'
                                         when 'pg_catalog.pg_class'::pg_catalog.regclass then 'tabela lub widok o OID'
                                         when 'pg_catalog.pg_proc'::pg_catalog.regclass then 'funkcja o OID'
                                         when 'pg_catalog.pg_namespace'::pg_catalog.regclass then 'schemat o OID'
                                         when 'pg_catalog.pg_type'::pg_catalog.regclass then 'typ o OID'
                                         else d.classid::pg_catalog.regclass::text || ' o OID' end,
                                       d.objid,
                                       case d.deptype when 'o' then 'jego własny' when 'a' then 'uprawnienia do niego'
                                                      else 'zależy od niego' end) as opis
                from pg_catalog.pg_shdepend d left join pg_catalog.pg_database o on o.oid = d.dbid
               where d.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass and d.refobjid = r.oid
                 and d.deptype in ('o', 'a', 'r') and d.dbid <> 0 and o.datname is distinct from baza
               limit 20) x;
      if inna is not null then
        raise exception 'Login "%" ma obiekty lub uprawnienia w innych bazach danych serwera: %. '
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

-- A database restored on another server (its roles made again there with
-- pg_dumpall --roles-only, under other OIDs) bound to that server's logins,
-- once, by the names the list kept: each login of the list becomes the
-- login of its name here; one whose name is not here, or that two logins of
-- the list shared, is no longer this database's. Returns the old OIDs and
-- the new (null: none) for the owner's part (public.db_przenies_loginy).
-- On the server the database's logins are from nothing changes and nothing
-- is returned: a later login of a dropped one's name is another login, there
-- as ever. Only the server's administrator.
create or replace function serwer.przenies_loginy(out stare oid[], out nowe oid[])
  language plpgsql security invoker set search_path = pg_catalog, pg_temp as $$
begin
  if not serwer.administrator_serwera() then
    raise exception 'Loginy bazy danych "%" przypisuje loginom serwera tylko administrator serwera.',
      pg_catalog.current_database()
      using errcode = 'insufficient_privilege';
  end if;
  lock table serwer.serwer, serwer.loginy in exclusive mode;
  if serwer.ten_serwer() then
    return;
  end if;
  select coalesce(pg_catalog.array_agg(b.rola order by b.rola), '{}'),
         coalesce(pg_catalog.array_agg(x.oid order by b.rola), '{}')
    into stare, nowe
    from serwer.loginy b
    left join pg_catalog.pg_roles x
      on x.rolname = b.nazwa and x.rolcanlogin
     and (select count(*) from serwer.loginy d where d.nazwa = b.nazwa) = 1;
  delete from serwer.loginy;
  insert into serwer.loginy (rola, nazwa)
  select x.oid, x.rolname from pg_catalog.unnest(nowe) n join pg_catalog.pg_roles x on x.oid = n;
  update serwer.serwer set identyfikator = (select s.system_identifier from pg_catalog.pg_control_system() s);
end $$;
revoke all on function serwer.przenies_loginy() from public;
