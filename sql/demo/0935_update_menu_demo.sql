-- A second share change the update run's fee dialog offers: a fee-paying
-- perpetual usufruct holder without instalments holds a smaller share in the
-- land register, so that both of its reports have a holder to show.
update gmina.udzial u
   set ul = coalesce(nullif(u.ul, 0), 1), um = coalesce(nullif(u.um, 0), 1) * 2
 where u.kod = (select min(p.kodSIT) from M_PODMIOT p
                 join M_SLOWNIK s on s.kod = p.kch and s.opis ilike '%wieczyst%'
                where p.kz is null and p.oplaty = 1 and p.raty = 0 and p.rodzaj_obiekt = public.rodzaj_dzialka()
                  and p.kodSIT is not null);

-- The holder with instalments pays them in the program's default fee year
-- too (the year after this one), so that the instalment report shows them.
insert into M_RATY (kod_osoba, kodd, kodp, cykl, wyliczana, kwota_brutto, rata_za_rok, rok_oplaty)
select r.kod_osoba, r.kodd, r.kodp, r.cykl, r.wyliczana, r.kwota_brutto,
       r.rata_za_rok - r.rok_oplaty + y.rok, y.rok
  from M_RATY r
 cross join (select extract(year from localtimestamp)::integer + 1 as rok) y
 where r.kodp = (select min(p.kod) from M_PODMIOT p join gmina.udzial u on u.kod = p.kodSIT
                  where p.kz is null and p.oplaty = 1 and p.raty = 1 and (p.ul, p.um) is distinct from (u.ul, u.um))
   and r.rok_oplaty = (select max(x.rok_oplaty) from M_RATY x where x.kodp = r.kodp)
   and not exists (select 1 from M_RATY x where x.kodp = r.kodp and x.rok_oplaty = y.rok);
