-- Instalments at volume: for one in twenty current fee-paying usufruct
-- holder rows, a set of three yearly instalments from last year (rising to
-- the gross fee), so that the fee statements join
-- instalments by holder row and year at size.
--
-- Run by scripts/db-create NAME --volume N after the register, in one
-- transaction: psql -1 -v n=N -f sql/volume/0920_fee_statements_volume.sql

insert into M_RATY (kod_osoba, kodd, kodp, cykl, wyliczana, kwota_brutto, rata_za_rok, rok_oplaty, kto1, data1)
select h.osoba, h.obiekt, h.kod, 1, 1,
       round(round(coalesce(h.oplata, 0) * 1.23, 2) * (0.6 + 0.2 * r.n), 2),
       extract(year from localtimestamp)::integer - 1 + r.n,
       extract(year from localtimestamp)::integer - 1, 'jmalinowski', localtimestamp(3)
  from M_PODMIOT h
  join M_SLOWNIK s on s.kod = h.kch and s.typ = 6 and upper(s.opis) like '%WIECZYST%'
 cross join (values (0), (1), (2)) r(n)
 where h.kz is null and h.oplaty = 1 and h.rodzaj_obiekt = public.rodzaj_dzialka() and h.kod % 20 = 0
   and not exists (select 1 from M_RATY x where x.kodp = h.kod);
