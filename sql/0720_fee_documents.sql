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
