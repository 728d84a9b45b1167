-- Rates kept as dictionary text (M_SLOWNIK.procent of the percentage fee
-- rates, typ 21, and of the VAT rates, typ 22) have one reading: digits with
-- an optional decimal point and digits ("23", "8.5"), "zw" (exempt) or no
-- rate at all. The dictionary editor follows the same rule
-- (app/ProcentStawki.h); the database refuses any other text, whoever writes
-- it, and nothing reads such a text as 0.
--
-- Applied to a database that holds rates from before the rule, it lists them
-- in a warning and leaves the rule unvalidated until they are mended: reading
-- them (letters, statements, lists) then fails with the same message.

create or replace function procent_poprawny(p text) returns boolean
  language sql immutable
  return p is null or p in ('', 'zw') or p ~ '^[0-9]+(\.[0-9]+)?$';

-- The message of a text that breaks the rule; it never returns.
create or replace function procent_blad(p text) returns numeric
  language plpgsql immutable set search_path = public, pg_temp as $$
begin
  raise exception 'Niepoprawna stawka "%": stawka to liczba z kropką dziesiętną (np. 23 lub 8.5) albo zw.', p;
end $$;

create or replace function procent_sprawdzony(p text) returns boolean
  language sql immutable
  return procent_poprawny(p) or procent_blad(p) is null;

-- The per cent a rate text stands for: 0 for "zw" and for no rate. Inlined
-- into the lists that call it on every row.
create or replace function procent_liczba(p text) returns numeric
  language sql immutable as $$
    select case when p is null or p in ('', 'zw') then 0
                when public.procent_poprawny(p) then p::numeric
                else public.procent_blad(p) end
$$;

do $$
declare
  bledne text;
begin
  select string_agg(format('kod %s (typ %s, %s): "%s"', kod, typ, coalesce(opis, 'bez opisu'), procent),
                    '; ' order by kod)
    into bledne
    from M_SLOWNIK where not procent_poprawny(procent);
  if not exists (select 1 from pg_constraint
                  where conrelid = 'm_slownik'::regclass and conname = 'm_slownik_procent') then
    alter table M_SLOWNIK add constraint m_slownik_procent check (procent_sprawdzony(procent)) not valid;
  end if;
  if bledne is null then
    alter table M_SLOWNIK validate constraint m_slownik_procent;
  else
    raise warning 'Stawki w słownikach niezgodne z regułą (liczba z kropką dziesiętną albo zw): %. '
                  'Popraw je w oknie "Słowniki > Stawki VAT" lub "Stawki procentowe opłat"; do tego czasu '
                  'opłaty z tymi stawkami nie są liczone.', bledne;
  end if;
end $$;
