-- The changes a session holds for its program (M_trzymaj_zmiane,
-- 0310_open_changes.sql): what the session writes is written in them, and a
-- write into one that is no longer open is refused.
--
-- A write refused because its change is no longer open (ended or abandoned)
-- carries change_not_open_state(), whichever rule refuses it: the program that still
-- shows the change learns from it that the change is gone.

-- Refuses a write into change kz, which is ended (2) or abandoned (11). A
-- session still holding it for a program lets go of it (the lock goes with
-- no regard to the transaction the refusal rolls back): once told, the
-- program saves outside the change.
create or replace function zmiana_nie_otwarta(kz integer, stan smallint) returns void
  language plpgsql set search_path = public, pg_temp as $$
begin
  if public.zmiana_trzymajacy(kz) = pg_catalog.pg_backend_pid() then
    perform public.M_trzymaj_zmiane(kz, false);
  end if;
  raise exception 'Zmiana % jest już %: nie można w niej zapisywać.',
    kz, case stan when 2 then 'zakończona' else 'porzucona' end
    using errcode = public.change_not_open_state();
end $$;
select db_function_right('zmiana_nie_otwarta', 'dostep');

-- The changes this session holds for a program (M_trzymaj_zmiane), open or
-- not any more: what such a session writes is written in them. Null for a
-- session that holds none (psql, as a rule). Found once a transaction (the
-- trigger of every row written asks): kept in a transaction-local setting,
-- which M_trzymaj_zmiane clears when the session takes or lets go of a
-- change. A value set by hand is no hold: the changes it names are the
-- session's own, recorded for this process, or the whole answer is sought
-- again.
create or replace function zmiany_sesji() returns integer[]
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  v_zapisane constant text := pg_catalog.current_setting('rolvana.zmiany_sesji', true);
  v_zmiany integer[];
begin
  if v_zapisane = '-' then
    if not exists (select 1 from public.zmiana_trzymana t where t.pid = pg_catalog.pg_backend_pid()) then
      return null;
    end if;
  elsif coalesce(v_zapisane, '') <> '' then
    begin
      v_zmiany := v_zapisane::integer[];
    exception when invalid_text_representation or numeric_value_out_of_range then
      v_zmiany := null;
    end;
    if v_zmiany is not null and pg_catalog.cardinality(v_zmiany) > 0
       and (select pg_catalog.count(*) from public.zmiana_trzymana t join public.M_ZMIANA z on z.kod = t.zmiana
             where t.zmiana = any (v_zmiany) and t.pid = pg_catalog.pg_backend_pid()
               and (public.zmiana_operatora(z.kto_oid)
                    or pg_catalog.pg_has_role(session_user, 'pg_database_owner', 'usage')))
           = pg_catalog.cardinality(v_zmiany) then
      return v_zmiany;
    end if;
  end if;
  select pg_catalog.array_agg(t.zmiana order by t.zmiana) into v_zmiany
    from public.zmiana_trzymana t
   where t.pid = pg_catalog.pg_backend_pid()
     and public.zmiana_trzymajacy(t.zmiana) = pg_catalog.pg_backend_pid();
  perform pg_catalog.set_config('rolvana.zmiany_sesji', coalesce(v_zmiany::text, '-'), true);
  return v_zmiany;
end $$;

-- The open change this session holds for its program (M_trzymaj_zmiane), or
-- null; null as well in an update run's step, which writes for its run.
-- Asked by the triggers of every statement written: PL/pgSQL keeps its plan,
-- and a session holding none (psql, the update run) is answered at once.
create or replace function zmiana_sesji() returns integer
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  v_zmiany constant integer[] := public.zmiany_sesji();
begin
  if v_zmiany is null then
    return null;
  end if;
  return (select min(z.kod)
            from public.M_ZMIANA z
           where z.kod = any (v_zmiany) and z.stan in (0, 1)
             and not exists (select 1 from public.zmiana_pisze p where p.xid = pg_catalog.pg_current_xact_id()));
end $$;
