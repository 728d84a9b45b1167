-- Fees after share changes of an update run: the annual fee rule of the
-- holder list on the server, and the recomputation of stored fees and
-- instalments of the run's holders whose shares change.

-- a / b rounded to the given decimals, half away from zero, exactly (numeric
-- division alone rounds its quotient before round() sees it).
create or replace function kwota_podzielona(a numeric, b numeric, miejsca integer) returns numeric
  language sql immutable as $$
    select round(sign(a) * sign(b)
                 * div(abs(a) * power(10::numeric, miejsca) * 2 + abs(b), 2 * abs(b))
                 / power(10::numeric, miejsca), miejsca)
$$;

-- The basis of every holder row's annual fee, as the holder list takes it:
-- the rate and the VAT in per cent (a text that is no number counts as 0),
-- the value (the row's own when it is 0.004 or more, else the value of the
-- parcel's real estate, else the parcel's) and the discount (the parcel's
-- general discount when it is above 0 and the parcel is in no real estate,
-- else the row's own). Lists join it; nothing here runs per row. It also
-- carries the holder row's columns the fee rule takes and its parcel's (kd
-- and after), so that a list over many rows reads M_PODMIOT and M_DZIALKA
-- once, not once more to join them back.
create or replace view V_PODSTAWA_OPLATY as
select p.kod,
       procent_liczba(st.procent) as stawka_procent,
       procent_liczba(v.procent) as vat_procent,
       case when coalesce(p.wartosc, 0) >= 0.004 then p.wartosc
            when n.kod is not null then coalesce(n.wartosc, 0)
            else coalesce(d.wartosc, 0) end as wartosc,
       case when n.kod is null and coalesce(d.znizka_generalna, 0) > 0 then d.znizka_generalna
            else coalesce(p.znizka, 0) end as znizka,
       p.osoba, p.kch, p.rodzaj_obiekt, p.obiekt, p.kz, p.oplaty, p.wyliczana, p.ul, p.um, p.oplata,
       d.kod as kd, d.ko, d.numer, d.n1, d.n2, d.pow
  from M_PODMIOT p
  left join M_DZIALKA d on p.rodzaj_obiekt = public.rodzaj_dzialka() and d.kod = p.obiekt
  left join M_NIE n on d.kn > 0 and n.kod = d.kn
  left join M_SLOWNIK st on st.kod = p.stawka and p.stawka > 0
  left join M_SLOWNIK v on v.kod = p.vat and p.vat > 0;

-- oplata_netto(...) -> the annual net fee as fees::OplataRoczna computes it:
-- 0 when the row pays no fees; computed rows pay rate % x share x value,
-- typed rows their stored fee; less the discount when it is above 0.004;
-- rounded once, half away from zero, to four decimals. A share part 0 or
-- null counts as 1. Plain arithmetic, so that lists call it on each row
-- without a statement.
create or replace function oplata_netto(oplaty integer, wyliczana integer, stawka_procent numeric,
                                        ul integer, um integer, wartosc numeric, oplata numeric,
                                        znizka numeric) returns numeric
  language plpgsql immutable as $$
declare
  licznik numeric;
  mianownik numeric;
begin
  if oplaty is distinct from 1 then
    return 0.0000;
  end if;
  if wyliczana = 1 then
    licznik := coalesce(stawka_procent, 0) * coalesce(nullif(ul, 0), 1) * coalesce(wartosc, 0);
    mianownik := 100 * coalesce(nullif(um, 0), 1)::numeric;
  else
    licznik := coalesce(oplata, 0);
    mianownik := 1;
  end if;
  if znizka > 0.004 then
    return public.kwota_podzielona(licznik * (100 - znizka), mianownik * 100, 4);
  end if;
  return public.kwota_podzielona(licznik, mianownik, 4);
end $$;

-- The annual fee of every holder row by the register's rule, as every output
-- prints and adds it: the basis (V_PODSTAWA_OPLATY), the net fee to four
-- places as it is stored (kwota, oplata_netto) and its amounts in grosze
-- (kwoty_oplaty). The letters, the statements and the workbook read their
-- figures here, never computing a fee of their own.
create or replace view V_OPLATA_ROCZNA as
select b.*, f.kwota, k.netto, k.kwota_vat, k.brutto
  from V_PODSTAWA_OPLATY b
  cross join lateral (
    select oplata_netto(b.oplaty, b.wyliczana, b.stawka_procent, b.ul, b.um, b.wartosc, b.oplata,
                        b.znizka) as kwota
  ) f
  cross join lateral kwoty_oplaty(f.kwota, b.vat_procent) k;

-- M_wylicz_oplate(kodp, ul, um, wartosc default null) -> the annual net fee
-- of holder row kodp with the share ul/um (oplata_netto over
-- V_PODSTAWA_OPLATY); wartosc above 0 overrides the value. Null for an
-- unknown row.
create or replace function M_wylicz_oplate(kodp integer, ul integer, um integer,
                                           wartosc numeric default null) returns numeric
  language sql stable as $$
    select public.oplata_netto(p.oplaty, p.wyliczana, b.stawka_procent, $2, $3,
                        case when coalesce($4, 0) > 0 then $4 else b.wartosc end, p.oplata, b.znizka)
      from public.M_PODMIOT p
      join public.V_PODSTAWA_OPLATY b on b.kod = p.kod
     where p.kod = $1
$$;

-- The run's holders whose fee follows a share change: marked share changes
-- (zUdzial, zapisac) of perpetual usufruct ("wieczyst" in the kind of
-- holding) whose current register row pays fees, with the old and the new
-- fee.
create or replace function imp_zmiany_oplat(kop integer)
  returns table (kodp integer, raty smallint, vat integer, stara numeric, nowa numeric)
  language sql stable as $$
    select p.kod, p.raty, p.vat, coalesce(p.oplata, 0), public.M_wylicz_oplate(p.kod, i.ul, i.um)
      from public.IMP_PODMIOT i
      join public.M_PODMIOT p on p.kodSIT = i.kodSIT and p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka()
     where i.kop = $1 and i.zUdzial = 1 and i.zapisac = 1 and p.oplaty = 1
       and public.charindex('wieczyst', i.kch_opis) > 0
$$;

-- The run's step for the fee update: krok 2 (persons applied, parcels not
-- yet) or krok 4, the run ended by its parcel step, while no later run was
-- opened (the buffers still tell the register's shares). Others as imp_krok.
create or replace function imp_krok_oplat(kop integer, kroki integer[]) returns integer
  language plpgsql as $$
declare
  v_krok integer := public.imp_krok(kop, kroki);
begin
  if v_krok = 4 and exists (select 1 from public.IMPORT i where i.kod > kop) then
    raise exception 'Aktualizacja nr % nie czeka na ten krok.', kop;
  end if;
  return v_krok;
end $$;

-- M_aktualizuj_oplaty(kop, raty) -> number of holder rows changed. Run at
-- krok 2 or 4 (imp_krok_oplat). Stores the fee of the new share
-- (M_wylicz_oplate) in the current register rows of the run's marked share
-- changes of fee-paying perpetual usufruct whose instalment flag equals raty,
-- stamped with the run's change.
create or replace function M_aktualizuj_oplaty(kop integer, raty boolean) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_raty constant integer := case when raty then 1 else 0 end;
  v_ile integer;
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok_oplat(v_kop, array[2, 4]);
  -- The rows first, then the fees from them as another clerk left them: an
  -- update waiting for that clerk's save would put back a fee computed from
  -- the rate or value it saw before. Refused first, holding nothing, when an
  -- open change has one.
  select array_agg('m_podmiot'::text), array_agg(z.kodp) into v_tabele, v_kody
     from public.imp_zmiany_oplat(v_kop) z where z.raty = v_raty;
  perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);
  perform public.imp_zablokuj_wiersze(v_tabele, v_kody);
  update public.M_PODMIOT p set oplata = z.nowa, kz2 = v_kop
    from public.imp_zmiany_oplat(v_kop) z
   where p.kod = z.kodp and z.raty = v_raty and p.oplata is distinct from z.nowa;
  get diagnostics v_ile = row_count;
  perform public.imp_zapisano(v_kop);
  return v_ile;
end $$;

-- rata_po_zmianie(rok, kwota, stara, nowa) -> the instalment of the year rok
-- (0, 1 or 2 of its set), now kwota, after the gross fee went from stara to
-- nowa. A fee more than twice the old one is spread as the instalment dialog
-- proposes it: twice the old fee, half-way, the new fee. Otherwise nothing
-- is spread: no year pays more than the new fee, the last year pays the new
-- fee when it grew, and a smaller fee never raises a year.
create or replace function rata_po_zmianie(rok integer, kwota numeric, stara numeric, nowa numeric)
  returns numeric
  language sql immutable as $$
    select case when nowa > 2 * stara then
                  case rok when 0 then 2 * stara
                           when 1 then round(2 * stara + (nowa - 2 * stara) / 2, 2)
                           else nowa end
                when rok = 2 and nowa > stara then nowa
                else least(kwota, nowa) end
$$;

-- M_aktualizuj_oplaty_ratalne(kop, rok_oplaty, zmien_raty) -> number of
-- instalments recomputed. The run's T_RATY rows are deleted, then filled for
-- the computed instalments (wyliczana 1) of the fee year rok_oplaty of the
-- run's marked share changes of fee-paying perpetual usufruct with
-- instalments, by rata_po_zmianie from the old (stored) and the new gross
-- fee (gross = the fee rounded to cents + its VAT rounded to cents). With zmien_raty the
-- amounts go into M_RATY and the rows' fees are stored (the rows kept before
-- for IMP_PORZUC), which needs krok 2 or 4; without, only T_RATY is filled, in
-- any open run.
create or replace function M_aktualizuj_oplaty_ratalne(kop integer, rok_oplaty integer,
                                                       zmien_raty boolean) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_rok constant integer := rok_oplaty;
  v_ile integer;
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok_oplat(v_kop, case when zmien_raty then array[2, 4] else array[0, 1, 2, 3, 4] end);
  if zmien_raty then
    -- As in M_aktualizuj_oplaty: the fees from the rows as locked, the
    -- holders and their instalments taken together as every step takes them,
    -- after the look for rows of open changes.
    select array_agg(x.tabela order by x.n, x.kod), array_agg(x.kod order by x.n, x.kod) into v_tabele, v_kody
      from (select 'm_podmiot'::text as tabela, z.kodp as kod, 1 as n
              from public.imp_zmiany_oplat(v_kop) z where z.raty = 1
            union all
            select 'm_raty', r.kod, 2
              from public.imp_zmiany_oplat(v_kop) z
              join public.M_RATY r on r.kodp = z.kodp and r.rok_oplaty = v_rok and r.wyliczana = 1
             where z.raty = 1) x;
    perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);
    perform public.imp_zablokuj_wiersze(v_tabele, v_kody);
  end if;
  -- Filled here and read back below: nobody writes the table in between
  -- (and row security shows only the caller's rows).
  lock table public.T_RATY in exclusive mode;
  delete from public.T_RATY t where t.kop = v_kop;
  insert into public.T_RATY (kop, kod, kwota_brutto, rata_za_rok, rok_oplaty)
  select v_kop, r.kod, public.rata_po_zmianie(r.rata_za_rok - r.rok_oplaty, r.kwota_brutto, b.stara, b.nowa),
         r.rata_za_rok, r.rok_oplaty
    from public.imp_zmiany_oplat(v_kop) z
    left join public.M_SLOWNIK v on v.kod = z.vat and z.vat > 0
    cross join lateral (
      select s.brutto as stara, n.brutto as nowa
        from public.kwoty_oplaty(z.stara, public.procent_liczba(v.procent)) s, public.kwoty_oplaty(z.nowa, public.procent_liczba(v.procent)) n
    ) b
    join public.M_RATY r on r.kodp = z.kodp and r.rok_oplaty = v_rok and r.wyliczana = 1
                 and r.rata_za_rok - r.rok_oplaty between 0 and 2
   where z.raty = 1;
  get diagnostics v_ile = row_count;

  if zmien_raty then
    insert into public.IMP_WERSJA (kop, tabela, kod, wiersz)
    select v_kop, 'm_raty', r.kod, to_jsonb(r)
      from public.T_RATY t join public.M_RATY r on r.kod = t.kod
     where t.kop = v_kop
    on conflict on constraint imp_wersja_pkey do update set wiersz = excluded.wiersz
      where not (IMP_WERSJA.xmin = any (public.imp_zapisy(v_kop)));
    update public.M_RATY r set kwota_brutto = t.kwota_brutto
      from public.T_RATY t where t.kop = v_kop and r.kod = t.kod;
    update public.M_PODMIOT p set oplata = z.nowa, kz2 = v_kop
      from public.imp_zmiany_oplat(v_kop) z
     where p.kod = z.kodp and z.raty = 1 and p.oplata is distinct from z.nowa;
    perform public.imp_zapisano(v_kop);
  end if;
  return v_ile;
end $$;

-- Large statements each: compiling them just in time costs more than it saves.
alter function M_aktualizuj_oplaty(integer, boolean) set jit = off;
alter function M_aktualizuj_oplaty_ratalne(integer, integer, boolean) set jit = off;

-- An update run writes the register for the land register, so the steps
-- run with the owner's rights; each checks that the caller is one of this
-- database's administrators and refuses anyone else in Polish.
select db_function_right('m_aktualizuj_oplaty', 'dostep');
select db_function_right('m_aktualizuj_oplaty_ratalne', 'dostep');
