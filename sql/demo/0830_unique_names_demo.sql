-- One unique name for two natural persons of the commonest surname among
-- the current holders; the others of that surname are left for the clerk to
-- add through "Nadawanie nazw unikalnych".
create temp table demo_unik as
select p.osoba, p.rodzaj_osoby, k.opis as status, M_generuj_opis_osoba(p.osoba) as nazwa, s.opis as nazwisko
  from (select distinct osoba, rodzaj_osoby from M_PODMIOT where kz is null) p
  join M_SLOWNIK k on k.kod = p.rodzaj_osoby and k.typ = 12 and k.kodSIT = 0
  join M_OSF f on f.kod = p.osoba
  join M_SLOWNIK s on s.kod = f.kn
 where s.opis = (select s2.opis from M_PODMIOT p2 join M_OSF f2 on f2.kod = p2.osoba
                   join M_SLOWNIK s2 on s2.kod = f2.kn
                  where p2.kz is null group by s2.opis
                  order by count(distinct f2.kod) desc, s2.opis limit 1);

insert into M_SLOWNIK_UNIK (opis_unikalny, kto1, data1)
select distinct 'Rodzina ' || nazwisko, 'anowicka', timestamp '2023-03-01 10:00' from demo_unik;

insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, nazwa, rodzaj_osoba, osoba, status_opis)
select u.kod, d.nazwa, d.rodzaj_osoby, d.osoba, d.status
  from (select * from demo_unik order by osoba limit 2) d
  join M_SLOWNIK_UNIK u on u.opis_unikalny = 'Rodzina ' || d.nazwisko;

drop table demo_unik;
