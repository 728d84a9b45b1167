-- Nobody locks another operator's change row. A save shares its change's
-- row until it commits, ending a change updates the row and abandoning it
-- locks the row first: an operator who held another's row (select ... for
-- update, for no key update, for share, for key share) in an open transaction
-- would stall every save, the end and the abandonment of that change.
--
-- Row-level security on M_ZMIANA: every operator reads every change, but a
-- row is updated, deleted or locked only by its opener, and a change of an
-- update run by none (its steps run with the owner's rights, which the
-- policies leave alone). A row another operator reaches so is refused with
-- the reason in Polish, before it is locked: the refusal a write in that
-- change gets from inside a trigger (rejestr_stemple's shared lock), the
-- refusal of the change itself otherwise (change_writer's), so that the
-- clerk reads the same reason as before. Inserting stays with change_key.

create or replace function zmiana_wiersz_blokuje(kod integer, kto text, kto_oid oid) returns boolean
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  zapis constant boolean := pg_catalog.pg_trigger_depth() > 0;
begin
  if pg_catalog.pg_has_role('pg_database_owner', 'usage') then
    return true;
  end if;
  if exists (select 1 from public.IMPORT i where i.kod = zmiana_wiersz_blokuje.kod) then
    if zapis then
      raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: oznaczają nią wiersze tylko '
                      'kroki tej aktualizacji.', kod
        using errcode = 'insufficient_privilege';
    end if;
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: zakończyć lub porzucić ją '
                    'można tylko przez kroki tej aktualizacji.', kod
      using errcode = 'insufficient_privilege';
  end if;
  if public.zmiana_operatora(kto_oid) then
    return true;
  end if;
  -- (A database whose logins are another server's says so first.)
  perform public.login_bazy(session_user);
  if zapis then
    raise exception '%', public.opis_cudzej_zmiany(kod, kto, 'zapisywać w niej może tylko on')
      using errcode = 'insufficient_privilege';
  end if;
  raise exception '%', public.opis_cudzej_zmiany(kod, kto, 'zmienić, zakończyć, porzucić lub usunąć ją może tylko on')
    using errcode = 'insufficient_privilege';
end $$;
select db_function_right('zmiana_wiersz_blokuje', 'dostep');

alter table M_ZMIANA enable row level security;
drop policy if exists m_zmiana_czyta on M_ZMIANA;
create policy m_zmiana_czyta on M_ZMIANA for select using (true);
drop policy if exists m_zmiana_otwiera on M_ZMIANA;
create policy m_zmiana_otwiera on M_ZMIANA for insert with check (true);
-- Also the policy of select ... for update / share.
drop policy if exists m_zmiana_zmienia on M_ZMIANA;
create policy m_zmiana_zmienia on M_ZMIANA for update
  using (public.zmiana_wiersz_blokuje(kod, kto, kto_oid)) with check (true);
drop policy if exists m_zmiana_usuwa on M_ZMIANA;
create policy m_zmiana_usuwa on M_ZMIANA for delete
  using (public.zmiana_wiersz_blokuje(kod, kto, kto_oid));

-- Nor does anybody lock the rows of another's open change. An operator who
-- held such a row (select ... for update, for no key update, for share, for
-- key share) in an open transaction would stall the opener's saves, and his
-- abandonment, with no word. The server applies a table's update policy to
-- every such lock, so each register table that keeps its changes' rows
-- apart (kz, kz1, kz2; zmiana_wlasnosc) gets one: a row of an open change is
-- locked, and updated, only by the change's opener (the owner of the
-- database, and an update run's steps with his rights, pass by the
-- policies). Another's is refused, before it is locked, as his write of it
-- is refused (zmiana_odmowa). Read, insert and delete stay with the rules of
-- 0992_open_change_rows.sql and 0995_change_stamps.sql.
-- Whether the session's operator may lock a row stamped kz, kz1, kz2: it
-- is of no open change, or of his own one (not an update run's).
create or replace function zmiana_wiersz_swoj(kz integer, kz1 integer, kz2 integer) returns boolean
  language sql stable set search_path = public, pg_temp as $$
  select not exists (select 1 from public.M_ZMIANA m
                      where m.kod in (kz, kz1, kz2) and m.stan in (0, 1)
                        and (not public.zmiana_operatora(m.kto_oid)
                             or exists (select 1 from public.IMPORT i where i.kod = m.kod)))
$$;

create or replace function zmiana_wiersz_wolny(tabela text, kz integer, kz1 integer, kz2 integer,
                                               wiersz anyelement) returns boolean
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  z record;
begin
  if pg_catalog.pg_has_role('pg_database_owner', 'usage') then
    return true;
  end if;
  select m.kod, m.kto into z
    from public.M_ZMIANA m
   where m.kod in (kz, kz1, kz2) and m.stan in (0, 1)
     and (not public.zmiana_operatora(m.kto_oid)
          or exists (select 1 from public.IMPORT i where i.kod = m.kod))
   order by m.kod
   limit 1;
  if z.kod is null then
    return true;
  end if;
  perform public.zmiana_odmowa(tabela, pg_catalog.jsonb_build_array(pg_catalog.jsonb_build_object(
            'zmiana', z.kod, 'kto', z.kto, 'wiersz', pg_catalog.to_jsonb(wiersz))));
  return false;
end $$;
select db_function_right('zmiana_wiersz_wolny', 'dostep');

-- The member rows of marriage or group kgr, locked until the end of the
-- transaction: a marriage's save waits for another save of it still in
-- progress, also when a member row is another's open change's (which it
-- then leaves alone, the rules refusing any write of it). Such a row is
-- only waited for, holding nothing, and not kept: its opener's saves never
-- wait for the caller. With the owner's rights, as the policy above would
-- refuse such a row.
create or replace function grupa_zablokuj(kgr integer) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kgr constant integer := kgr;
begin
  begin
    perform 1 from public.M_GRUPA g
     where g.kgr = v_kgr and not public.zmiana_wiersz_swoj(g.kz, g.kz1, g.kz2)
     order by g.kod for share of g;
    raise exception using errcode = public.block_undone_state();
  exception when sqlstate 'RZ100' then
    null;
  end;
  perform 1 from public.M_GRUPA g
   where g.kgr = v_kgr and public.zmiana_wiersz_swoj(g.kz, g.kz1, g.kz2)
   order by g.kod for update of g;
end $$;
select db_function_right('grupa_zablokuj', 'm_zmiana');

-- On every such table, by the catalogue: run again by the last file of
-- every load and upgrade, so that a table added later gets them. A row of no
-- open change passes on the inline test, without a call: its stamps against
-- the open changes, read once a statement (an uncorrelated sub-select), not
-- a read of M_ZMIANA for every row a statement writes or locks.
create or replace function zmiana_wiersze_polityki() returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  t record;
begin
  for t in select s.tabela::regclass as tabela, s.nazwa from public.zmiana_tabele_stemplowane() s
            where s.kz and s.kz1 and s.kz2 and s.nazwa like 'm\_%' and s.klucz = 'kod' order by s.nazwa loop
    execute format('alter table %s enable row level security', t.tabela);
    execute format('drop policy if exists zmiana_czyta on %s', t.tabela);
    execute format('create policy zmiana_czyta on %s for select using (true)', t.tabela);
    execute format('drop policy if exists zmiana_dodaje on %s', t.tabela);
    execute format('create policy zmiana_dodaje on %s for insert with check (true)', t.tabela);
    execute format('drop policy if exists zmiana_usuwa on %s', t.tabela);
    execute format('create policy zmiana_usuwa on %s for delete using (true)', t.tabela);
    -- Also the policy of select ... for update / share.
    execute format('drop policy if exists zmiana_blokuje on %s', t.tabela);
    execute format('create policy zmiana_blokuje on %1$s for update using ('
                   'not (array[kz, kz1, kz2] && (select coalesce(pg_catalog.array_agg(z.kod), ''{}'') '
                   'from public.M_ZMIANA z where z.stan in (0, 1))) '
                   'or public.zmiana_wiersz_wolny(%2$L, kz, kz1, kz2, %1$s)) with check (true)', t.tabela, t.nazwa);
  end loop;
end $$;
select db_function_right('zmiana_wiersze_polityki', 'brak');
select zmiana_wiersze_polityki();
