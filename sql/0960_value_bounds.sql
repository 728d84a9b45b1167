-- Bounds of every number and date a clerk writes, whoever writes it: within
-- what every reader of the register computes with, and far from what an
-- office meets. platform/db/ValueBounds.cpp names the same bounds for the
-- editors and for the clerk's message (the constraint's name tells the
-- field); a test compares the two.
--
-- Dates 1800-01-01 to 2200-12-31: the oldest land-register entries are of
-- the 19th century, and the fee years and printouts count years with
-- integers and timestamps, which hold these with room to spare.
-- Amounts (values, fees, rents, rates) up to 99 999 999 999,99 zł: below
-- what numeric(14,2) holds, so that the check, which names the field, meets
-- a too large amount before the column's type does.
-- A holder's annual fee, kept with four decimals, up to 9 999 999 999,99 zł.
-- Areas up to 1 000 000 ha (a municipality is tens of thousands), a leased
-- area up to 1 000 000 000 in the rate's unit (100 000 ha in square metres).
-- A lease runs at most 99 years, the longest term the register's rights
-- have (perpetual usufruct): 36 159 days at most in any kind of period; in
-- its own kind below (m_dzierzawa_okres_dlugosc).

alter table M_DZIERZAWA
  add constraint m_dzierzawa_okres_dzierzawy_zakres check (okres_dzierzawy between 1 and 36159),
  add constraint m_dzierzawa_oplata_zakres check (oplata between 0 and 99999999999.99),
  add constraint m_dzierzawa_powierzchnia_zakres check (powierzchnia between 0 and 1000000000),
  add constraint m_dzierzawa_oplata_od_zakres
    check (oplata_od between '1800-01-01' and '2200-12-31 23:59:59.999');
-- The history keeps what the lease held (rows of former versions too).
alter table A_DZIERZAWA
  add constraint a_dzierzawa_okres_dzierzawy_zakres check (okres_dzierzawy between 1 and 36159),
  add constraint a_dzierzawa_oplata_zakres check (oplata between 0 and 99999999999.99),
  add constraint a_dzierzawa_powierzchnia_zakres check (powierzchnia between 0 and 1000000000),
  add constraint a_dzierzawa_oplata_od_zakres
    check (oplata_od between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint a_dzierzawa_data_modyfikacji_zakres
    check (data_modyfikacji between '1800-01-01' and '2200-12-31 23:59:59.999');

alter table M_DZIALKA
  add constraint m_dzialka_pow_zakres check (pow between 0 and 1000000),
  add constraint m_dzialka_wartosc_zakres check (wartosc between 0 and 99999999999.99),
  add constraint m_dzialka_data_akt_oplata_zakres
    check (data_akt_oplata between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dzialka_data_in_zakres check (data_in between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dzialka_data_out_zakres check (data_out between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dzialka_data_wyceny_zakres
    check (data_wyceny between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_DZ_RGR add constraint m_dz_rgr_pow_zakres check (pow between 0 and 1000000);
alter table M_DZ_UZ add constraint m_dz_uz_pow_zakres check (pow between 0 and 1000000);
alter table M_DZ_PLAN_WYK add constraint m_dz_plan_wyk_rok_zakres check (rok between 1800 and 2200);

alter table M_PODMIOT
  add constraint m_podmiot_oplata_zakres check (oplata between 0 and 9999999999.99),
  add constraint m_podmiot_wartosc_zakres check (wartosc between 0 and 99999999999.99),
  add constraint m_podmiot_data_od_zakres check (data_od between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_podmiot_data_do_zakres check (data_do between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_podmiot_oddata_zakres check (oddata between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_RATY
  add constraint m_raty_kwota_brutto_zakres check (kwota_brutto between -99999999999.99 and 99999999999.99),
  add constraint m_raty_rata_za_rok_zakres check (rata_za_rok between 1800 and 2200),
  add constraint m_raty_rok_oplaty_zakres check (rok_oplaty between 1800 and 2200);

alter table M_NIE add constraint m_nie_wartosc_zakres check (wartosc between 0 and 99999999999.99);
alter table M_WYCENA
  add constraint m_wycena_wartosc_zakres check (wartosc between 0 and 99999999999.99),
  add constraint m_wycena_wartoscb_zakres check (wartoscb between 0 and 99999999999.99),
  add constraint m_wycena_wartoscl_zakres check (wartoscl between 0 and 99999999999.99),
  add constraint m_wycena_data_zakres check (data between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_DOKUMENT
  add constraint m_dokument_kwota_zakres check (kwota between -99999999999.99 and 99999999999.99),
  add constraint m_dokument_data_zakres check (data between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dokument_data_dok_zakres check (data_dok between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dokument_data_upraw_zakres
    check (data_upraw between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_dokument_data_wplywu_zakres
    check (data_wplywu between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_UMOWA
  add constraint m_umowa_data_zakres check (data between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_umowa_data_koniec_zakres
    check (data_koniec between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_ZMIANA
  add constraint m_zmiana_data_start_zakres check (data_start between '1800-01-01' and '2200-12-31 23:59:59.999'),
  add constraint m_zmiana_data_end_zakres check (data_end between '1800-01-01' and '2200-12-31 23:59:59.999');
alter table M_FILES
  add constraint m_files_file_upload_date_zakres
    check (file_upload_date between '1800-01-01' and '2200-12-31 23:59:59.999');

alter table M_StawkiCD add constraint m_stawkicd_wartosc_zakres check (wartosc between 0 and 99999999999.99);
alter table M_SLOWNIK_RGR add constraint m_slownik_rgr_wartosc_zakres check (wartosc between 0 and 99999999999.99);

-- The number of periods a lease of kind rodzaj (1 day, 2 month, 3 year,
-- 4 quarter) may run: 99 years.
create or replace function m_dzierzawa_najdluzszy_okres(rodzaj integer) returns integer
  language sql immutable
  return case rodzaj when 1 then 36159 when 2 then 1188 when 3 then 99 when 4 then 396 end;

-- A lease's period in its kind (the rate's, else its own) at most 99 years:
-- its end stays within the years the fee printouts list. Refused as the
-- bound of the period is, so that the clerk reads the same message.
create or replace function m_dzierzawa_okres_dlugosc() returns trigger
  language plpgsql
  set search_path = pg_catalog, pg_temp as $$
declare
  v_rodzaj integer;
begin
  if new.okres_dzierzawy is null then
    return new;
  end if;
  select s.rodzaj_okresu into v_rodzaj from public.m_stawkicd s where s.kod = new.kod_stawki;
  -- Of no kind known: the longest of any, in days.
  v_rodzaj := coalesce(v_rodzaj, new.rodzaj_okresu, 1);
  if new.okres_dzierzawy > public.m_dzierzawa_najdluzszy_okres(v_rodzaj) then
    raise exception 'Okres dzierżawy może wynosić najwyżej 99 lat (% %).',
                     public.m_dzierzawa_najdluzszy_okres(v_rodzaj),
                     case v_rodzaj when 1 then 'dni' when 2 then 'miesięcy' when 3 then 'lat' else 'kwartałów' end
      using errcode = 'check_violation', constraint = 'm_dzierzawa_okres_dzierzawy_zakres',
            table = 'm_dzierzawa', column = 'okres_dzierzawy';
  end if;
  return new;
end $$;
create trigger m_dzierzawa_okres_dlugosc before insert or update of okres_dzierzawy, rodzaj_okresu, kod_stawki
  on M_DZIERZAWA for each row execute function m_dzierzawa_okres_dlugosc();

-- A rate whose kind of period changes keeps its leases within 99 years.
create or replace function m_stawkicd_okres_dlugosc() returns trigger
  language plpgsql
  set search_path = pg_catalog, pg_temp as $$
declare
  v_kod integer;
begin
  select d.kod into v_kod from public.m_dzierzawa d
   where d.kod_stawki = new.kod
     and d.okres_dzierzawy > public.m_dzierzawa_najdluzszy_okres(new.rodzaj_okresu)
   limit 1;
  if found then
    raise exception 'Okres dzierżawy może wynosić najwyżej 99 lat (% %): dzierżawa % ze stawką % jest dłuższa.',
                     public.m_dzierzawa_najdluzszy_okres(new.rodzaj_okresu),
                     case new.rodzaj_okresu when 1 then 'dni' when 2 then 'miesięcy' when 3 then 'lat'
                       else 'kwartałów' end, v_kod, new.kod
      using errcode = 'check_violation', constraint = 'm_dzierzawa_okres_dzierzawy_zakres';
  end if;
  return new;
end $$;
create trigger m_stawkicd_okres_dlugosc after update of rodzaj_okresu on M_StawkiCD
  for each row when (new.rodzaj_okresu is distinct from old.rodzaj_okresu)
  execute function m_stawkicd_okres_dlugosc();
