-- Superseded versions written once per statement instead of once per row.
--
-- The row trigger keep_version (0480_estates_history.sql) ran a dynamic
-- insert, planned anew, for every row: an update run's statement over 120 000
-- parcels spent most of its 20 s there. The statement triggers below write
-- the same history rows, under the same rules, with one insert over the
-- statement's old and new rows (transition tables). A table needs two of
-- them, for updates and for deletes, since a trigger with transition tables
-- serves one event.

-- Not compiled just in time: the transition tables have no statistics, the
-- estimate is always large, and compiling cost ten times the insert.
create or replace function keep_versions() returns trigger
  language plpgsql security definer set search_path = public, pg_temp set jit = off as $$
declare
  historia constant text := 's_' || substr(tg_table_name, 3);
  kolumny text;   -- the history's columns the table has, but those set here
  wybor text;     -- the same, of the old rows
  stare_k text;   -- the contents compared: all columns but the stamps
  nowe_k text;
  otwarte integer[];
begin
  -- Rows put back as they were write no versions.
  if db_przenoszenie_trwa() then
    return null;
  end if;
  select array_agg(z.kod) into otwarte from M_ZMIANA z where z.stan in (0, 1);
  select string_agg(format('%I', h.attname), ', ' order by h.attnum),
         string_agg(format('o.%I', h.attname), ', ' order by h.attnum)
    into kolumny, wybor
    from pg_attribute h
    join pg_attribute a on a.attrelid = tg_relid and a.attname = h.attname and a.attnum > 0
                       and not a.attisdropped
   where h.attrelid = historia::regclass and h.attnum > 0 and not h.attisdropped
     and h.attname not in ('datax', 'ktox', 'kz', 'usun');
  if tg_op = 'UPDATE' then
    -- Rows whose contents changed (the stamps alone are no new version); the
    -- change that superseded each is chosen as keep_version chooses it, and
    -- an open change that closes the row, or reopens it, supersedes it too.
    select string_agg(format('o.%I', a.attname), ', ' order by a.attnum),
           string_agg(format('n.%I', a.attname), ', ' order by a.attnum)
      into stare_k, nowe_k
      from pg_attribute a
     where a.attrelid = tg_relid and a.attnum > 0 and not a.attisdropped
       and a.attname not in ('kz', 'kz2', 'datax', 'ktox', 'data1', 'kto1');
    execute format(
      'insert into %1$I (%2$s, datax, ktox, kz, usun) '
      'select %3$s, localtimestamp(3), session_user, '
      'case when n.kz2 > 1 and (n.kz2 is distinct from o.kz2 or n.kz2 = any ($1)) then n.kz2 '
      'when n.kz = any ($1) then n.kz when o.kz = any ($1) and n.kz is null then o.kz else 1 end, 0 '
      'from stare o join nowe n on n.kod = o.kod where row(%4$s) is distinct from row(%5$s)',
      historia, kolumny, wybor, stare_k, nowe_k)
      using otwarte;
  else
    -- A row deleted by a program holding an open change is that change's
    -- (zmiana_obrazy keeps it, to put it back if the change is abandoned).
    execute format(
      'insert into %1$I (%2$s, datax, ktox, kz, usun) '
      'select %3$s, localtimestamp(3), session_user, '
      'case when o.kz1 = any ($1) then o.kz1 else coalesce($2, 1) end, 1 from stare o',
      historia, kolumny, wybor)
      using otwarte, case when otwarte is not null then public.zmiana_sesji() end;
  end if;
  return null;
end $$;
select db_function_right('keep_versions', 'brak');

-- The version triggers of table t: statement triggers in place of the row
-- trigger <t>_version (register_table makes them so for tables made later).
create or replace function history_triggers(t regclass) returns void
  language plpgsql as $$
declare
  n text := (select relname from pg_class where oid = t);
begin
  execute format('drop trigger if exists %I on %s', n || '_version', t);
  execute format('create trigger %I after update on %s referencing old table as stare new table as nowe '
                 'for each statement execute function keep_versions()', n || '_version_upd', t);
  execute format('create trigger %I after delete on %s referencing old table as stare '
                 'for each statement execute function keep_versions()', n || '_version_del', t);
end $$;

select history_triggers(t.tgrelid::regclass)
  from pg_trigger t
 where t.tgfoid = 'keep_version'::regproc and not t.tgisinternal;
