-- Instalments of raised annual fees (M_RATY): one row per instalment; a set
-- is (kod_osoba, kodd, kodp, rok_oplaty) and normally holds three yearly rows.

-- Saves of the instalments of holder row kodp wait for each other on its
-- row of zapis_blokada. Run by the owner's code alone (raty_znajdz): nobody
-- takes the lock on its own, outside a save.
create or replace function public.raty_zablokuj(kodp integer) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.sesja_w_limicie();
  perform public.zapis_zablokuj('M_RATY', kodp::text);
end $$;
select public.db_function_right('raty_zablokuj', 'brak');

-- The instalment save's own part (M_InsertOrUpdateRaty), with the owner's
-- rights for the lock of holder row kodp's sets: the key of the set's
-- instalment for year rata_za_rok, or null when it has none yet (the save
-- then adds it while the lock is held).
create or replace function public.raty_znajdz(kod_osoba integer, kodd integer, kodp integer,
                                              rok_oplaty integer, rata_za_rok integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.raty_zablokuj(kodp);
  return (select min(r.kod) from public.M_RATY r
           where r.kod_osoba = raty_znajdz.kod_osoba and r.kodd = raty_znajdz.kodd and r.kodp = raty_znajdz.kodp
             and r.rok_oplaty = raty_znajdz.rok_oplaty and r.rata_za_rok = raty_znajdz.rata_za_rok);
end $$;
select public.db_function_right('raty_znajdz', 'm_zmiana');

-- Stores one instalment: the row of the set for the year rata_za_rok is
-- updated, or added when the set has none for that year.
create or replace function M_InsertOrUpdateRaty(kod_osoba integer, kodd integer, cykl integer,
                                                wyliczana integer, kwota_brutto numeric,
                                                rata_za_rok integer, rok_oplaty integer,
                                                kodp integer, out return_value integer)
  language plpgsql as $$
#variable_conflict use_variable
begin
  if kod_osoba is null or kodd is null or kodp is null then
    raise exception 'Nie podano osoby, działki lub podmiotu raty.';
  end if;
  if rata_za_rok is null or rok_oplaty is null then
    raise exception 'Nie podano roku raty.';
  end if;
  if kwota_brutto is null or kwota_brutto < 0 then
    raise exception 'Niepoprawna kwota raty: %.', coalesce(kwota_brutto::text, 'NULL');
  end if;
  -- Two workstations storing the same set at once must not double a year.
  perform public.raty_znajdz(kod_osoba, kodd, kodp, rok_oplaty, rata_za_rok);
  update M_RATY r
     set cykl = coalesce(cykl, 1), wyliczana = coalesce(wyliczana, 0),
         kwota_brutto = round(kwota_brutto, 4)
   where r.kod_osoba = kod_osoba and r.kodd = kodd and r.kodp = kodp
     and r.rok_oplaty = rok_oplaty and r.rata_za_rok = rata_za_rok
  returning r.kod into return_value;
  if return_value is null then
    insert into M_RATY (kod_osoba, kodd, kodp, cykl, wyliczana, kwota_brutto, rata_za_rok, rok_oplaty)
    values (kod_osoba, kodd, kodp, coalesce(cykl, 1), coalesce(wyliczana, 0), round(kwota_brutto, 4),
            rata_za_rok, rok_oplaty)
    returning M_RATY.kod into return_value;
  end if;
end $$;

-- Deletes the instalments of a holder row from the fee year rok_oplaty on:
-- the set of that year and the sets of the later years, as the clerk is told
-- ("wszystkie raty na przyszłe lata"). The year comes as text. Returns the
-- number of rows deleted.
create or replace function M_DeleteRaty(kod_osoba integer, kodd integer, rok_oplaty varchar,
                                        kodp integer, out return_value integer)
  language plpgsql as $$
#variable_conflict use_variable
declare v_rok integer;
begin
  if btrim(coalesce(rok_oplaty, '')) !~ '^[0-9]{1,4}$' then
    raise exception 'Niepoprawny rok opłaty: %.', coalesce(rok_oplaty, 'NULL');
  end if;
  v_rok := btrim(rok_oplaty)::integer;
  delete from M_RATY r
   where r.kod_osoba = kod_osoba and r.kodd = kodd and r.kodp = kodp and r.rok_oplaty >= v_rok;
  get diagnostics return_value = row_count;
end $$;
