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

-- A generator window holds a session lock on its selection key while it is
-- open, and a run while it runs, so that what a window or a run that died
-- left behind (its selection rows, its hidden documents in the target
-- directory) is told from what a live one works on. The lock goes with the
-- session, whatever ends it.
create or replace function generator_blokada() returns integer
  language sql immutable as $$ select hashtext('generator dokumentów') $$;

-- generator_czynne() -> the keys that live windows and runs hold, in every
-- session of the database.
create or replace function generator_czynne() returns setof integer
  language sql stable as $$
    select l.objid::text::bigint::integer
      from pg_locks l
     where l.locktype = 'advisory' and l.granted and l.objsubid = 2
       and l.database = (select d.oid from pg_database d where d.datname = current_database())
       and l.classid::text::bigint = generator_blokada()::bigint & 4294967295
$$;

-- generator_zajmij(kop): takes the key for this session (each taking is
-- given back by one generator_zwolnij) and removes the selection rows
-- (T_WYBOR co 83 to 88) of the keys that nobody holds any more.
create or replace function generator_zajmij(kop integer) returns void
  language plpgsql as $$
begin
  perform pg_advisory_lock(generator_blokada(), kop);
  delete from T_WYBOR w
   where w.co between 83 and 88
     and w.kop not in (select generator_czynne());
end $$;
select db_function_right('generator_zajmij', 'dostep');

-- generator_zwolnij(kop): gives one taking of the key back.
create or replace function generator_zwolnij(kop integer) returns void
  language plpgsql as $$
begin
  perform pg_advisory_unlock(generator_blokada(), kop);
end $$;
select db_function_right('generator_zwolnij', 'dostep');
