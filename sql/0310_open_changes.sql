-- The life of a register change, and the changes a program left open.
--
-- A change is new (0) or started (1) while open, then ended (2) or
-- abandoned (11), for good. It is ended by its opener (or the owner of the
-- database); it is abandoned only by zmiana_porzuc, which undoes what it
-- wrote and runs with the owner's rights: a change marked abandoned by hand
-- would keep its rows as if it had been ended. No other move.
create or replace function change_state() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if tg_op = 'INSERT' then
    if new.stan not in (0, 1) and not public.db_jest_wlascicielem(current_user) then
      raise exception 'Nowa zmiana musi być otwarta (stan 0 lub 1), nie %.', new.stan
        using errcode = 'insufficient_privilege';
    end if;
    return new;
  end if;
  if new.stan is not distinct from old.stan then
    return new;
  end if;
  if old.stan in (2, 11) then
    raise exception 'Zmiana % jest już %: jej stanu nie można zmienić.',
      old.kod, case old.stan when 2 then 'zakończona' else 'porzucona' end
      using errcode = 'insufficient_privilege';
  end if;
  if new.stan = 11 and not public.db_jest_wlascicielem(current_user) then
    raise exception 'Zmianę % porzuca się tylko przez jej porzucenie (M_porzuc_zmiane), które cofa to, '
                    'co w niej zapisano.', old.kod
      using errcode = 'insufficient_privilege';
  end if;
  if new.stan not in (1, 2, 11) then
    raise exception 'Zmiana % nie może przejść do stanu %.', old.kod, new.stan
      using errcode = 'insufficient_privilege';
  end if;
  return new;
end $$;
-- After the opener's check (m_zmiana_pisze): another's change is refused as such.
create or replace trigger m_zmiana_stan before insert or update of stan on M_ZMIANA
  for each row execute function change_state();

-- A change's key is the server's: an operator takes the next key of the
-- sequence and supplies none of his own (keys taken ahead would fail other
-- clerks' "Start"), a key never changes (a renumbered change would leave
-- its rows behind), and a change once started, or one that has written
-- anything, is never deleted (a new one under its key would be abandoned
-- with its work, and its stamps would name no change). The owner's loaders
-- give keys of their own.
create or replace function zmiana_klucz_serwera(kod integer) returns boolean
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  return kod = pg_catalog.currval(pg_catalog.pg_get_serial_sequence('public.m_zmiana', 'kod'))
         and not exists (select 1 from public.M_ZMIANA z where z.kod = zmiana_klucz_serwera.kod);
exception when object_not_in_prerequisite_state then
  return false;
end $$;
select db_function_right('zmiana_klucz_serwera', 'dostep');

-- Whether change kz has written anything: a row or a history version
-- stamped with it, or what it kept of the rows it took. By the catalogue,
-- every table with a change's stamps; read only when a change is deleted.
create or replace function zmiana_pisala(kz integer) returns boolean
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  t record;
  jest boolean;
begin
  for t in
    select c.relname::text as nazwa, pg_catalog.array_agg(a.attname::text) as kolumny
      from pg_catalog.pg_class c
      join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
     where c.relnamespace = 'public'::pg_catalog.regnamespace and c.relkind in ('r', 'p')
       and a.atttypid = 'pg_catalog.int4'::pg_catalog.regtype
       and ((a.attname in ('kz', 'kz1', 'kz2') and c.relname not like 'zmiana\_%')
            or (a.attname = 'zmiana' and c.relname in ('zmiana_stemple', 'zmiana_tabele')))
     group by c.relname
  loop
    execute pg_catalog.format('select exists (select 1 from public.%I where %s)', t.nazwa,
                              (select pg_catalog.string_agg(pg_catalog.format('%I = $1', k), ' or ')
                                 from pg_catalog.unnest(t.kolumny) k))
      into jest using kz;
    if jest then
      return true;
    end if;
  end loop;
  return false;
end $$;

-- Refuses deleting change kz while documents are linked to it, naming them.
create or replace function zmiana_dokumenty_odmowa(kz integer) returns void
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  v_kz constant integer := kz;
  v_dokumenty text;
begin
  select pg_catalog.string_agg(public.opis_dokumentu(d.kod), ', ' order by d.kod)
    into v_dokumenty
    from public.M_DOKUMENT d
   where d.kod in (select o.kdok from public.M_DOKUMENT_OBIEKT o where o.kzmiana = v_kz);
  if v_dokumenty is not null then
    raise exception 'Do zmiany % dołączono dokumenty (%): nie można jej usunąć. Najpierw odłącz je od zmiany '
                    'albo zmianę rozpocznij i zakończ.', v_kz, v_dokumenty
      using errcode = 'foreign_key_violation';
  end if;
end $$;

create or replace function change_key() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if tg_op = 'INSERT' then
    if not public.db_jest_wlascicielem(current_user) and not public.zmiana_klucz_serwera(new.kod) then
      raise exception 'Numer zmiany nadaje serwer: nowej zmiany nie zapisuje się z własnym numerem (%).', new.kod
        using errcode = 'insufficient_privilege';
    end if;
    return new;
  elsif tg_op = 'UPDATE' then
    if new.kod is distinct from old.kod then
      raise exception 'Numer zmiany % nie może się zmienić.', old.kod
        using errcode = 'insufficient_privilege';
    end if;
    return new;
  end if;
  if old.stan >= 1 then
    raise exception 'Zmiana % została rozpoczęta: nie można jej usunąć. Otwartą można zakończyć albo porzucić.',
      old.kod
      using errcode = 'insufficient_privilege';
  end if;
  if public.zmiana_pisala(old.kod) then
    raise exception 'W zmianie % zapisano już wiersze rejestru: nie można jej usunąć. Można ją zakończyć albo '
                    'porzucić (porzucenie cofa to, co w niej zapisano).', old.kod
      using errcode = 'insufficient_privilege';
  end if;
  -- A document linked to the change (by anyone) stays linked: the clerk is
  -- told which, rather than the server's words about its foreign key.
  perform public.zmiana_dokumenty_odmowa(old.kod);
  return old;
end $$;
-- After the opener's check (m_zmiana_pisze): another's change is refused as such.
create or replace trigger m_zmiana_trwala before insert or update or delete on M_ZMIANA
  for each row execute function change_key();

-- Which program holds a change. While a program has a change open, its
-- session holds it: a row here names the session (its process) and an
-- advisory lock of that session whose key was drawn at random when it took
-- the change. A session holds the change while that process still holds
-- that lock; a session that ended, or lost its connection, lets go of it
-- with no word. Another operator can neither take a change here nor, by
-- taking locks of his own, make one look held or keep a clerk waiting.
create table if not exists zmiana_trzymana (
  zmiana integer primary key references M_ZMIANA on delete cascade,
  pid    integer not null,
  klucz1 integer not null,
  klucz2 integer not null
);
-- Written only by M_trzymaj_zmiane.
select db_table_right('zmiana_trzymana', 'brak');

-- Whether a live program (a session of the change's opener, the login
-- itself, or of the owner of the database) holds change kz; and which
-- process.
create or replace function zmiana_trzymajacy(kz integer) returns integer
  language sql stable set search_path = public, pg_temp as $$
  select t.pid
    from public.zmiana_trzymana t
    join public.M_ZMIANA z on z.kod = t.zmiana
   where t.zmiana = kz
     and public.blokada_sesji_trzymana(t.pid, t.klucz1, t.klucz2)
     and exists (select 1 from pg_catalog.pg_stat_activity a
                  join pg_catalog.pg_roles r on r.oid = a.usesysid
                 where a.pid = t.pid
                   and (public.jest_loginu(z.kto_oid, r.rolname)
                        or pg_catalog.pg_has_role(r.oid, 'pg_database_owner', 'usage')))
$$;

-- Holds (trzymaj) or lets go this session's hold on change kz: only the
-- connected operator's own open change (the owner of the database any).
-- Never waits: a change another program holds is refused.
create or replace function M_trzymaj_zmiane(kz integer, trzymaj boolean default true) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_zmiana constant integer := kz;
  v_kto text;
  v_kto_oid oid;
  v_stan smallint;
  v_pid integer;
  v_inne text;
  k1 integer;
  k2 integer;
begin
  -- What zmiany_sesji keeps for the transaction is sought again.
  perform pg_catalog.set_config('rolvana.zmiany_sesji', '', true);
  if not trzymaj then
    select t.klucz1, t.klucz2 into k1, k2
      from public.zmiana_trzymana t where t.zmiana = v_zmiana and t.pid = pg_catalog.pg_backend_pid();
    if found then
      delete from public.zmiana_trzymana t where t.zmiana = v_zmiana;
      perform pg_catalog.pg_advisory_unlock(k1, k2);
    end if;
    return;
  end if;
  -- Not for update: a foreign key's check of another's link to the change
  -- (for key share) must not hold the opener up.
  select z.kto, z.kto_oid, z.stan into v_kto, v_kto_oid, v_stan from public.M_ZMIANA z where z.kod = v_zmiana for no key update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', v_zmiana;
  end if;
  if not public.zmiana_operatora(v_kto_oid)
     and not pg_catalog.pg_has_role(session_user, 'pg_database_owner', 'usage') then
    raise exception '%', public.opis_cudzej_zmiany(v_zmiana, v_kto, 'otwartą w programie może ją mieć tylko on')
      using errcode = 'insufficient_privilege';
  end if;
  if v_stan not in (0, 1) then
    raise exception 'Zmiana % nie jest otwarta.', v_zmiana;
  end if;
  v_pid := public.zmiana_trzymajacy(v_zmiana);
  if v_pid = pg_catalog.pg_backend_pid() then
    return;
  elsif v_pid is not null then
    raise exception 'Zmiana % jest otwarta w innym programie operatora %.', v_zmiana, v_kto;
  end if;
  -- One open change a session: instalments and leases a program writes are
  -- filed under the change it holds, and would go with the wrong one. A
  -- change it held that is no longer open is let go of.
  select pg_catalog.string_agg(t.zmiana::text, ', ' order by t.zmiana) into v_inne
    from public.zmiana_trzymana t join public.M_ZMIANA z on z.kod = t.zmiana
   where t.pid = pg_catalog.pg_backend_pid() and t.zmiana <> v_zmiana and z.stan in (0, 1)
     and public.zmiana_trzymajacy(t.zmiana) = pg_catalog.pg_backend_pid();
  if v_inne is not null then
    raise exception 'Ten program ma już otwartą zmianę %: zakończ ją albo porzuć, zanim otworzysz zmianę %.',
      v_inne, v_zmiana
      using errcode = 'insufficient_privilege';
  end if;
  for k1, k2 in delete from public.zmiana_trzymana t
                 where t.pid = pg_catalog.pg_backend_pid() and t.zmiana <> v_zmiana
                returning t.klucz1, t.klucz2 loop
    if public.blokada_sesji_trzymana(pg_catalog.pg_backend_pid(), k1, k2) then
      perform pg_catalog.pg_advisory_unlock(k1, k2);
    end if;
  end loop;
  select b.klucz1, b.klucz2 into k1, k2 from public.blokada_sesji_wez() b;
  insert into public.zmiana_trzymana (zmiana, pid, klucz1, klucz2)
  values (v_zmiana, pg_catalog.pg_backend_pid(), k1, k2)
  on conflict on constraint zmiana_trzymana_pkey
  do update set pid = excluded.pid, klucz1 = excluded.klucz1, klucz2 = excluded.klucz2;
end $$;
select db_function_right('m_trzymaj_zmiane', 'dostep');

-- The connected operator's started changes that no program holds, oldest
-- first; an update run's change is the run's, never listed here.
create or replace function M_zmiany_pozostawione()
  returns table (kod integer, opis varchar, data_start timestamp)
  language plpgsql stable set search_path = public, pg_temp as $$
begin
  return query
  select z.kod, z.opis, z.data_start
    from public.M_ZMIANA z
   where z.stan = 1 and public.zmiana_operatora(z.kto_oid)
     and not exists (select 1 from public.IMPORT i where i.kod = z.kod)
     and public.zmiana_trzymajacy(z.kod) is null
   order by z.kod;
end $$;
select db_function_right('m_zmiany_pozostawione', 'dostep');
