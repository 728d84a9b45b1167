-- Register changes a program left open. While a program has a change open,
-- its session holds an advisory lock on the change's key; a started change
-- of the operator that no session holds was left by a program that ended
-- (or lost its connection) without ending or abandoning it.

-- Holds (trzymaj) or lets go the session's lock on change kz.
create or replace function M_trzymaj_zmiane(kz integer, trzymaj boolean default true) returns void
  language plpgsql as $$
begin
  if trzymaj then
    perform pg_advisory_lock(hashtext('M_ZMIANA'), kz);
  else
    perform pg_advisory_unlock(hashtext('M_ZMIANA'), kz);
  end if;
end $$;
select db_function_right('m_trzymaj_zmiane', 'dostep');

-- The connected operator's started changes that no program holds, oldest
-- first; an update run's change is the run's, never listed here.
create or replace function M_zmiany_pozostawione()
  returns table (kod integer, opis varchar, data_start timestamp)
  language plpgsql as $$
#variable_conflict use_column
declare
  r record;
begin
  for r in
    select z.kod, z.opis, z.data_start
      from M_ZMIANA z
     where z.stan = 1 and lower(coalesce(z.kto, '')) = lower(session_user)
       and not exists (select 1 from IMPORT i where i.kod = z.kod)
     order by z.kod
  loop
    -- Free now: no program has it open. Taken only to look, let go at once.
    if pg_try_advisory_lock(hashtext('M_ZMIANA'), r.kod) then
      perform pg_advisory_unlock(hashtext('M_ZMIANA'), r.kod);
      kod := r.kod;
      opis := r.opis;
      data_start := r.data_start;
      return next;
    end if;
  end loop;
end $$;
select db_function_right('m_zmiany_pozostawione', 'dostep');
