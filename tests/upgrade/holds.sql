-- The tests' own last step (copied after the steps of sql/upgrade/ by
-- steps_with_holds in lib.sh and by the upgrade-wait suite): it holds the run
-- where a test asks it to, from the server, and nowhere else:
--   advisory lock 7310901 held by a test: the run waits here, its steps done;
--   7310902: the run waits at its COMMIT (a deferred trigger);
--   7310903: its COMMIT is refused.
-- Each runs again on a database that went through it before.
set lock_timeout = 0;
select pg_catalog.pg_advisory_xact_lock(7310901);
create or replace function public.t_test_zatwierdzenie() returns trigger
  language plpgsql set search_path = pg_catalog, pg_temp set lock_timeout = 0 as $$
begin
  perform pg_catalog.pg_advisory_xact_lock(7310902);
  if not pg_catalog.pg_try_advisory_xact_lock_shared(7310903) then
    raise exception 'Test: zatwierdzenie odrzucone.';
  end if;
  return null;
end $$;
-- A row of its own, in a table of its own (whatever the database's version
-- made), for the trigger to fire on at the COMMIT.
create table if not exists public.t_test_zatwierdzenie (kiedy timestamptz);
drop trigger if exists t_test_zatwierdzenie on public.t_test_zatwierdzenie;
create constraint trigger t_test_zatwierdzenie after insert on public.t_test_zatwierdzenie
  deferrable initially deferred for each row execute function public.t_test_zatwierdzenie();
insert into public.t_test_zatwierdzenie values (pg_catalog.now());
