-- The server's administrator makes an operator of this database (the
-- README's procedure, scripts/db-create --demo, the tests). Applied as
-- 0610_operator_logins.sql is, by the administrator, safe to run twice.
--
-- It runs in the administrator's session with his rights (not security
-- definer): it is his own code, in his schema, and calls nothing of the
-- schemas the owner role writes in (public): code there is the owner's,
-- which may have been replaced, and run with the administrator's rights it
-- would be his. So only pg_catalog is searched, every name is qualified,
-- and what the database's rights helpers compute is computed here again.
-- Run as the owner role (or by anyone without CREATEROLE) it is refused:
-- it would make or change no role anyway.

-- A login role with the given rights (m_adm, m_przeglad, m_slowniki,
-- m_wydruk, m_zmiana), given to this database (serwer.przypisz_login) so
-- that its administrators may change it; run again, a new password and the
-- rights named added. Never touches a superuser, an owner or a group role.
create or replace function serwer.db_create_operator(login text, password text, rights text[])
  returns void language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  baza constant text := pg_catalog.current_database();
  prawa constant text[] := array['m_adm', 'm_przeglad', 'm_slowniki', 'm_wydruk', 'm_zmiana'];
  r text;
begin
  if not exists (select 1 from pg_catalog.pg_roles x
                  where x.rolname = current_user and (x.rolsuper or x.rolcreaterole)) then
    raise exception 'Operatora bazy danych "%" tworzy tylko administrator serwera (superużytkownik albo login z CREATEROLE).',
      baza using errcode = 'insufficient_privilege';
  end if;
  -- Names the program's older versions gave every right are no operator's.
  if login is null or login !~ '^[a-z_][a-z0-9_]*$'
     or pg_catalog.lower(pg_catalog.btrim(login)) in ('sa', 'dbo') then
    raise exception 'Niedozwolona nazwa operatora: %', login;
  end if;
  -- The server stores a password shaped as a verifier as that verifier:
  -- the login would open with the secret behind it, not with this text.
  if password is null or password ~* '^(SCRAM-SHA-256\$|md5[0-9a-f]{32}$)' then
    raise exception 'Hasło operatora "%" ma postać weryfikatora (SCRAM-SHA-256$... lub md5...): takiego hasła jawnego '
                    'serwer nie zapisałby jako hasła. Wybierz inne.', login;
  end if;
  foreach r in array coalesce(rights, '{}') loop
    if r is null or pg_catalog.lower(r) <> all (prawa) then
      raise exception 'Nieznane prawo: %', r;
    end if;
  end loop;
  if exists (select 1 from pg_catalog.pg_roles x where x.rolname = login) then
    -- Not a login, a superuser, or (a member of) the database's owner.
    if exists (select 1 from pg_catalog.pg_roles x
                where x.rolname = login
                  and (not x.rolcanlogin or x.rolsuper
                       or pg_catalog.pg_has_role(x.oid, 'pg_database_owner', 'usage'))) then
      raise exception 'Rola "%" nie jest operatorem i nie zostanie zmieniona.', login;
    end if;
    execute pg_catalog.format('alter role %I login password %L', login, password);
  else
    execute pg_catalog.format('create role %I login password %L', login, password);
  end if;
  execute pg_catalog.format('grant %I to %I', baza || '_dostep', login);
  perform serwer.przypisz_login(login);
  foreach r in array coalesce(rights, '{}') loop
    execute pg_catalog.format('grant %I to %I', baza || '_' || pg_catalog.lower(r), login);
  end loop;
end $$;
revoke all on function serwer.db_create_operator(text, text, text[]) from public;
