-- Properties of the database, and the running number of fee documents with
-- the year of the last document.

create table DBOPropertiesTbl (
  c_name  varchar(50) not null primary key,
  c_value varchar(255)
);

-- Current_Doc_No is the number the next document receives; Last_Doc_Year is
-- a four-digit year.
insert into DBOPropertiesTbl (c_name, c_value) values
  ('Current_Doc_No', '1'),
  ('Last_Doc_Year', to_char(getdate(), 'YYYY')),
  -- the version of the database's schema, shown in the about box
  ('DBS_V_Database', '13.4.2');

-- A stored document year in four digits: formulas with a two-digit year
-- token used to store two digits, read as 2000 + yy. Empty counts as none.
create or replace function dbo_rok_dok(rok text) returns integer
  language sql immutable as $$
    select case when y < 100 then 2000 + y else y end
    from (select nullif(trim(rok), '')::integer as y) v
$$;

-- The next document number. All counter changes take the lock of the
-- Current_Doc_No row first, so that two workstations never receive the same
-- number, and only one of those drawing the first number of a new year (rok,
-- four digits; the server's year when not given) restarts the counter at 1.
create or replace function M_nowy_numer_dok(rok integer default null)
  returns varchar(6)
  language plpgsql as $$
declare
  biezacy_rok integer := dbo_rok_dok(coalesce(rok, extract(year from getdate())::integer)::text);
  numer integer;
  ostatni_rok integer;
begin
  insert into DBOPropertiesTbl (c_name, c_value) values ('Current_Doc_No', '1')
    on conflict (c_name) do nothing;
  select coalesce(nullif(trim(c_value), '')::integer, 1) into numer
    from DBOPropertiesTbl where c_name = 'Current_Doc_No' for update;
  -- Read after the lock, so it sees the year another workstation just stored.
  select dbo_rok_dok(c_value) into ostatni_rok
    from DBOPropertiesTbl where c_name = 'Last_Doc_Year';
  if ostatni_rok is null or ostatni_rok < biezacy_rok then
    numer := 1;
    insert into DBOPropertiesTbl (c_name, c_value) values ('Last_Doc_Year', biezacy_rok::text)
      on conflict (c_name) do update set c_value = excluded.c_value;
  end if;
  update DBOPropertiesTbl set c_value = (numer + 1)::text where c_name = 'Current_Doc_No';
  return numer::text;
end $$;

-- Sets the number the next document receives.
create or replace function M_ustaw_numer_dok(numer varchar(6)) returns integer
  language plpgsql as $$
begin
  insert into DBOPropertiesTbl (c_name, c_value) values ('Current_Doc_No', trim(numer))
    on conflict (c_name) do update set c_value = excluded.c_value;
  return 0;
end $$;

-- Sets the year of the last document, stored in four digits.
create or replace function M_ustaw_ostatni_rok_dok(rok varchar(4)) returns integer
  language plpgsql as $$
begin
  -- The counter's lock first, in the same order as M_nowy_numer_dok.
  perform 1 from DBOPropertiesTbl where c_name = 'Current_Doc_No' for update;
  insert into DBOPropertiesTbl (c_name, c_value) values ('Last_Doc_Year', dbo_rok_dok(rok)::text)
    on conflict (c_name) do update set c_value = excluded.c_value;
  return 0;
end $$;

-- Document numbers are drawn and set by printing fee documents.
select db_table_right('dbopropertiestbl', 'm_wydruk');
select db_function_right('m_nowy_numer_dok', 'm_wydruk');
select db_function_right('m_ustaw_numer_dok', 'm_wydruk');
select db_function_right('m_ustaw_ostatni_rok_dok', 'm_wydruk');
