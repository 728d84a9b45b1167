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
  if zapis then
    raise exception 'Zmiana % należy do operatora %: zapisywać w niej może tylko on.',
      kod, coalesce(kto, '(nieznany)')
      using errcode = 'insufficient_privilege';
  end if;
  raise exception 'Zmiana % należy do operatora %: zmienić, zakończyć, porzucić lub usunąć ją może tylko on.',
    kod, coalesce(kto, '(nieznany)')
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
