-- What the fee-document generator reads beyond the holder list: the postal
-- lines of an address.

-- The address as a letter carries it: the street line ("ul. Polna 3"; a
-- place without streets gives the place and the number), the post-office line
-- ("05-121 Zielonka Dolna", the post office's name when the place has one)
-- and the whole address on one line. druk is kept for the callers' sake; the
-- lines are the same for screen and print. An unknown address gives three
-- nulls.
create or replace function GetAdres(ka integer, druk boolean default false,
                                    out ulica varchar(150), out poczta varchar(150),
                                    out adres varchar(150), out return_value integer)
  language sql stable as $$
    select left(nullif(concat_ws(' ',
                  case when nullif(trim(u.nazwa), '') is null then m.nazwa
                       else concat_ws(' ', nullif(trim(u.przed), ''), trim(u.nazwa)) end,
                  nullif(trim(a.nrd), '')), ''), 150)::varchar(150),
           left(nullif(concat_ws(' ', nullif(trim(a.kod_p), ''),
                                 coalesce(nullif(trim(m.poczta), ''), m.nazwa)), ''), 150)::varchar(150),
           left(M_opis_adresu(a.kod), 150)::varchar(150),
           0
      from (select $1 as kod) k
      left join M_ADRES a on a.kod = k.kod
      left join M_ULICA u on u.kod = a.ku
      left join M_miasto m on m.kod = u.km
$$;

-- A generator window holds its selection key while it is open, and a run
-- while it runs, so that what a window or a run that died left behind (its
-- selection rows, its hidden documents in the target directory) is told
-- from what a live one works on. A taking is a row here naming the session
-- (its process) and a session advisory lock of that session whose key was
-- drawn at random when it took the selection key: the key is held while
-- that process holds that lock, and goes with the session, whatever ends
-- it. No lock another session could take makes a key look held, and no
-- taking waits for another session.
create table if not exists public.generator_klucz (
  klucz1 integer not null,
  klucz2 integer not null,
  kop    integer not null,
  pid    integer not null,
  primary key (klucz1, klucz2)
);
create index if not exists generator_klucz_kop on public.generator_klucz (kop);
-- Written only by generator_klucz_wez and generator_klucz_oddaj.
select public.db_table_right('generator_klucz', 'brak');
drop function if exists public.generator_blokada();

-- generator_czynne() -> the keys that live windows and runs hold, in every
-- session of the database.
create or replace function generator_czynne() returns setof integer
  language sql stable set search_path = public, pg_temp as $$
    select distinct g.kop
      from public.generator_klucz g
     where public.blokada_sesji_trzymana(g.pid, g.klucz1, g.klucz2)
$$;

-- One taking of key kop for this session, under a lock key nobody could
-- take before; the takings of sessions that let go of theirs are removed.
create or replace function public.generator_klucz_wez(kop integer) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  k1 integer;
  k2 integer;
begin
  delete from public.generator_klucz g
   where not public.blokada_sesji_trzymana(g.pid, g.klucz1, g.klucz2);
  select b.klucz1, b.klucz2 into k1, k2 from public.blokada_sesji_wez() b;
  insert into public.generator_klucz (klucz1, klucz2, kop, pid)
  values (k1, k2, v_kop, pg_catalog.pg_backend_pid())
  on conflict (klucz1, klucz2) do update set kop = excluded.kop, pid = excluded.pid;
end $$;
select public.db_function_right('generator_klucz_wez', 'dostep');

-- Gives back one taking of key kop by this session.
create or replace function public.generator_klucz_oddaj(kop integer) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  k1 integer;
  k2 integer;
begin
  delete from public.generator_klucz g
   where (g.klucz1, g.klucz2) in (select x.klucz1, x.klucz2 from public.generator_klucz x
                                   where x.kop = v_kop and x.pid = pg_catalog.pg_backend_pid()
                                   limit 1)
  returning g.klucz1, g.klucz2 into k1, k2;
  if found then
    perform pg_catalog.pg_advisory_unlock(k1, k2);
  end if;
end $$;
select public.db_function_right('generator_klucz_oddaj', 'dostep');

-- generator_zajmij(kop): takes the key for this session (each taking is
-- given back by one generator_zwolnij) and removes the selection rows
-- (T_WYBOR co 83 to 88) of the keys that nobody holds any more.
create or replace function generator_zajmij(kop integer) returns void
  language plpgsql as $$
begin
  perform public.generator_klucz_wez(kop);
  delete from public.T_WYBOR w
   where w.co between 83 and 88
     and w.kop not in (select public.generator_czynne());
end $$;
select db_function_right('generator_zajmij', 'dostep');

-- generator_zwolnij(kop): gives one taking of the key back.
create or replace function generator_zwolnij(kop integer) returns void
  language plpgsql as $$
begin
  perform public.generator_klucz_oddaj(kop);
end $$;
select db_function_right('generator_zwolnij', 'dostep');
