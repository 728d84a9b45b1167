-- Demo details of the demo register: documents of parcels, holders,
-- valuations and register changes (one with a stored file), usage groups with
-- their history, utilities, limited rights, remarks, addresses, land uses,
-- plan entries and the use plan, valuations and book values, a real estate of
-- two parcels, claims, proceedings and contracts, lease rents with their
-- rates and history, and instalments of raised fees.

create function pg_temp.los(i integer, salt integer, n integer) returns integer
  language sql immutable as $$ select abs(hashint8(i::bigint * 7919 + salt * 104729)) % n $$;

create function pg_temp.slownik(t integer, o text) returns integer
  language sql stable as $$ select kod from M_SLOWNIK where typ = t and opis = o $$;

-- Dictionary entries these details use.
insert into M_SLOWNIK (typ, opis) values
  (15, 'OPERAT SZACUNKOWY'),
  (15, 'UMOWA DZIERŻAWY'),
  (27, 'CELE ROLNICZE'),
  (27, 'DZIAŁALNOŚĆ HANDLOWA'),
  (28, 'ROLNICZE'),
  (28, 'ZABUDOWA MIESZKANIOWA'),
  (28, 'USŁUGI');

-- The office keeps the municipal stock and the State Treasury's.
insert into M_ZASOB (rodzajSIT) values (4), (3);

insert into M_OBREBY_MIASTO (ko, km)
select o.kod, m.kod
  from M_OBREBY o join M_JE je on je.kod = o.kje
  join M_miasto m on m.nazwa = case when je.teryt = '0986294' then 'Borowice'
                                    when o.nazwa = 'Łęgi' then 'Łęgi' else 'Zielonka Dolna' end;

-- Current parcels of the demo register, g as in the register demo.
create temp table dz as
select d.kod, d.kodSIT - 100000 as g, d.kodSIT, d.ko, d.pow, d.wartosc, d.wartosc_rodzaj,
       d.data_wyceny, je.teryt, je.kod as kje
  from M_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje
 where d.kz is null and d.kodSIT between 100001 and 100294;

create temp table zmiana as
select kod, case when opis like 'Podział%' then 'podzial'
                 when opis like 'Sprzedaż%' then 'sprzedaz'
                 when opis like 'Aktualizacja%' then 'wartosc'
                 when opis like 'Zasiedzenie%' then 'otwarta' else 'porzucona' end as co
  from M_ZMIANA;

-- Documents. Deeds on which parcels came into the stock, the documents of
-- the ended register changes, valuation reports and a lease contract.
insert into M_DOKUMENT (kodSIT, rodzaj, zrodlo, sygnatura, data_dok, data_upraw, data_wplywu, opis,
                        data, kto1, data1)
select case when x.n % 3 = 0 then 900000 + x.n end,
       pg_temp.slownik(15, x.rodzaj), pg_temp.slownik(11, x.zrodlo), x.sygnatura,
       x.data_dok::timestamp, x.data_dok::timestamp + interval '14 days',
       x.data_dok::timestamp + interval '3 days', x.opis,
       x.data_dok::timestamp + interval '5 days', 'anowicka', x.data_dok::timestamp + interval '5 days'
  from (values
    (1, 'AKT NOTARIALNY', 'SĄD REJONOWY', 'Rep. A 1204/1994', '1994-05-12', 'Nabycie działek od Skarbu Państwa'),
    (2, 'DECYZJA ADMINISTRACYJNA', 'STAROSTWO POWIATOWE', 'GN.7723.14.1991', '1991-09-30', 'Komunalizacja mienia'),
    (3, 'AKT NOTARIALNY', 'SĄD REJONOWY', 'Rep. A 877/2001', '2001-03-02', 'Darowizna na rzecz gminy'),
    (4, 'DECYZJA ADMINISTRACYJNA', 'STAROSTWO POWIATOWE', 'GN.6831.2.2023', '2023-02-20', 'Zatwierdzenie podziału działki'),
    (5, 'AKT NOTARIALNY', 'SĄD REJONOWY', 'Rep. A 3310/2023', '2023-05-30', 'Sprzedaż prawa użytkowania wieczystego'),
    (6, 'OPERAT SZACUNKOWY', 'STAROSTWO POWIATOWE', 'OS/112/2023', '2023-12-18', 'Wycena działek w Śródmieściu'),
    (7, 'POSTANOWIENIE SĄDU', 'SĄD REJONOWY', 'I Ns 245/23', '2024-02-27', 'Stwierdzenie zasiedzenia - wniosek'),
    (8, 'UMOWA DZIERŻAWY', 'STAROSTWO POWIATOWE', 'GN.6845.3.2024', '2024-01-02', 'Umowa dzierżawy gruntu pod handel'),
    (9, 'OPERAT SZACUNKOWY', 'STAROSTWO POWIATOWE', 'OS/031/2022', '2022-04-11', 'Wartość nieruchomości gruntowej')
  ) as x(n, rodzaj, zrodlo, sygnatura, data_dok, opis);

create temp table dok as
select kod, case sygnatura when 'Rep. A 1204/1994' then 'nabycie'
                           when 'GN.7723.14.1991' then 'komunalizacja'
                           when 'Rep. A 877/2001' then 'darowizna'
                           when 'GN.6831.2.2023' then 'podzial'
                           when 'Rep. A 3310/2023' then 'sprzedaz'
                           when 'OS/112/2023' then 'wartosc'
                           when 'I Ns 245/23' then 'otwarta'
                           when 'GN.6845.3.2024' then 'dzierzawa'
                           else 'operat' end as co
  from M_DOKUMENT;

-- The changes rest on their documents, linked to them too.
update M_ZMIANA z set kdok = d.kod
  from zmiana s join dok d on d.co = s.co where z.kod = s.kod;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1, kto1)
select z.kdok, z.kod, 7, z.kod, 'anowicka' from M_ZMIANA z where z.kdok is not null;

-- Acquisition documents of parcels, the basis of their entry into the stock
-- for most; the land-register ones taken over as such.
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, podstawa, ewid, kto1)
select d.kod, p.kod, 1, case when pg_temp.los(p.g, 70, 4) > 0 then 1 else 0 end,
       case when m.kodSIT is not null then 1 else 0 end, 'anowicka'
  from dz p
  join dok d on d.co = case pg_temp.los(p.g, 71, 3) when 0 then 'nabycie' when 1 then 'komunalizacja'
                                                    else 'darowizna' end
  join M_DOKUMENT m on m.kod = d.kod
 where pg_temp.los(p.g, 72, 5) = 0;

-- The division's decision also belongs to the parcels made by it, the sale's
-- deed to the holder rows it created.
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1, kto1)
select d.kod, x.kod, 1, x.kz1, 'anowicka'
  from M_DZIALKA x join zmiana s on s.kod = x.kz1 and s.co = 'podzial' join dok d on d.co = 'podzial';
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1, kto1)
select d.kod, p.kod, 4, p.kz1, 'jmalinowski'
  from M_PODMIOT p join zmiana s on s.kod = p.kz1 and s.co = 'sprzedaz' join dok d on d.co = 'sprzedaz';

-- A scan of the sale deed, stored with its document.
insert into M_Files (File_Id, File_Name, File_Length, File_Content, Person, File_Upload_Date)
select d.kod, 'akt notarialny 3310-2023.txt', length(t.b), t.b, 'jmalinowski', timestamp '2023-06-02 12:25'
  from dok d,
       lateral (select convert_to('Akt notarialny Rep. A 3310/2023' || chr(10)
                                  || 'Sprzedaż prawa użytkowania wieczystego.' || chr(10), 'UTF8') as b) t
 where d.co = 'sprzedaz';
update M_DOKUMENT set skan = 'akt notarialny 3310-2023.txt'
 where kod = (select kod from dok where co = 'sprzedaz');

-- Valuations and negotiations from which parcels took their values, and an
-- older valuation for some of them.
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, metoda, biegly, data, wartosc, wartoscB, opis,
                      kto1, data1)
select 1, p.kod, case p.wartosc_rodzaj when 1 then 1 else 0 end,
       case p.wartosc_rodzaj when 1 then pg_temp.slownik(2, 'WYCENA RZECZOZNAWCY')
                             else pg_temp.slownik(2, 'NEGOCJACJE') end,
       case when p.wartosc_rodzaj = 1
            then pg_temp.slownik(3, case when p.g % 2 = 0 then 'Anna Nowicka' else 'Jerzy Malinowski' end) end,
       p.data_wyceny, p.wartosc,
       case when p.teryt = '0986294' and p.g % 4 = 0 then round(p.wartosc * 0.4, 2) end,
       case p.wartosc_rodzaj when 1 then 'Operat szacunkowy - podejście porównawcze'
                             else 'Cena uzgodniona w rokowaniach' end,
       'anowicka', p.data_wyceny + interval '2 days'
  from dz p
 where p.wartosc_rodzaj in (1, 2) and p.data_wyceny is not null;
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, metoda, biegly, data, wartosc, opis, kto1, data1)
select 1, p.kod, 1, pg_temp.slownik(2, 'WYCENA RZECZOZNAWCY'), pg_temp.slownik(3, 'Jerzy Malinowski'),
       p.data_wyceny - interval '6 years', round(p.wartosc * 0.72, 2), 'Wycena poprzednia',
       'jmalinowski', p.data_wyceny - interval '6 years'
  from dz p
 where p.wartosc_rodzaj = 1 and p.data_wyceny is not null and p.g % 5 = 0;

-- Valuations made in the value update rest on its report.
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kto1)
select d.kod, w.kod, 5, 'anowicka'
  from M_WYCENA w join M_DZIALKA p on p.kod = w.obiekt join dok d on d.co = 'wartosc'
 where w.wycena = 1 and w.data = date '2024-01-15'
   and p.kz2 = (select kod from zmiana where co = 'wartosc');
update M_WYCENA w set kdok = l.kdok from M_DOKUMENT_OBIEKT l where l.obiekt_rodzaj = public.rodzaj_wycena() and l.obiekt = w.kod;

-- Book values of some parcels in Śródmieście, one with its document.
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc, opis, kto1, data1)
select 1, p.kod, 3, timestamp '2023-12-31', round(coalesce(p.wartosc, p.pow * 10000 * 80) * 0.9, 2),
       'Wartość ewidencyjna na koniec roku', 'anowicka', timestamp '2024-01-10'
  from dz p join M_OBREBY o on o.kod = p.ko
 where o.nazwa = 'Śródmieście' and pg_temp.los(p.g, 81, 3) = 0;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kto1)
select (select kod from dok where co = 'operat'), w.obiekt, 8, 'anowicka'
  from M_WYCENA w where w.wycena = 3 order by w.obiekt limit 1;

-- Usage groups: farmland in Zielonka, building land in Borowice, split in
-- two where the parcel is large; the first group takes the larger part.
create temp table grupa as
select r.kod, r.opis from M_SLOWNIK_RGR r where r.kodN is not null;

insert into M_DZ_RGR (kd, krgr, pow, kto1, data1)
select p.kod, (select kod from grupa where opis = x.opis), x.pow, 'anowicka', timestamp '2022-11-09 09:00'
  from dz p
  cross join lateral (
    select case when p.teryt = '0986282' then 'Grunty orne' else 'Tereny mieszkaniowe' end as opis,
           case when p.pow > 0.8 then round(p.pow * 0.7, 4) else p.pow end as pow
    union all
    select case when p.teryt = '0986282' then 'Łąki i pastwiska' else 'Tereny przemysłowe' end,
           p.pow - round(p.pow * 0.7, 4)
     where p.pow > 0.8
  ) x
 where pg_temp.los(p.g, 73, 3) = 0;

-- The value update corrected the groups of two parcels: one area changed,
-- one group dropped; the superseded rows are kept as their history.
update M_DZ_RGR set pow = round(pow * 0.95, 4), kz2 = (select kod from zmiana where co = 'wartosc')
 where kod = (select min(kod) from M_DZ_RGR where pow > 0.5);
update M_DZ_RGR set kz = (select kod from zmiana where co = 'wartosc')
 where kod = (select max(kod) from M_DZ_RGR where pow < 0.5);

-- Utilities of parcels in the towns.
insert into M_DZ_UZB (kd, kuz, opis, kto1, data1)
select p.kod, pg_temp.slownik(23, x.rodzaj), x.opis, 'jmalinowski', timestamp '2023-01-20 11:00'
  from dz p
  cross join lateral (values
    ('WODOCIĄG', 'Przyłącze wodociągowe od ulicy'),
    ('KANALIZACJA', 'Kanalizacja sanitarna w pasie drogi'),
    ('ENERGIA ELEKTRYCZNA', 'Linia kablowa nN')
  ) x(rodzaj, opis)
 where p.teryt = '0986294' and pg_temp.los(p.g, 74, 4) = 0
   and (x.rodzaj <> 'KANALIZACJA' or p.g % 2 = 0);
update M_DZ_UZB set opis = 'Kanalizacja sanitarna - przyłącze wykonane 2023'
 where kod = (select min(kod) from M_DZ_UZB where opis like 'Kanalizacja%');

-- Limited property rights.
insert into M_OPR (kpr, rodzaj_obiekt, obiekt, opis, kto1, data1)
select pg_temp.slownik(5, case when p.g % 2 = 0 then 'SŁUŻEBNOŚĆ GRUNTOWA' else 'HIPOTEKA' end), 1, p.kod,
       case when p.g % 2 = 0 then 'Służebność przejazdu i przechodu na rzecz działki sąsiedniej'
            else 'Hipoteka umowna do kwoty 250 000 zł na rzecz Banku Spółdzielczego w Borowicach' end,
       'anowicka', timestamp '2023-02-01 10:00'
  from dz p
 where pg_temp.los(p.g, 75, 12) = 0;

-- Remarks: the land register's and the clerks' own.
insert into M_UWAGI (rodzaj, obiekt, tresc, kto1, data1)
select x.rodzaj, p.kod, x.tresc, 'anowicka', timestamp '2023-04-04 13:00'
  from dz p
  cross join lateral (values
    (0, 'Działka objęta postępowaniem regulacyjnym (wpis z EGiB).'),
    (10, 'Teren zalewowy - przed zbyciem uzgodnić z gospodarką wodną.')
  ) x(rodzaj, tresc)
 where pg_temp.los(p.g, 76, 15) = 0;
insert into M_UWAGI (rodzaj, obiekt, tresc, kto1, data1)
select 236, kod, 'Korespondencję kierować na adres pełnomocnika.', 'anowicka', timestamp '2023-04-05 09:00'
  from M_OSF where kodSIT = 500003;

-- Addresses of built-up parcels in Borowice.
create temp table adres as
select row_number() over (order by a.kod) as j, a.kod
  from M_ADRES a join M_ULICA u on u.kod = a.ku join M_miasto m on m.kod = u.km
 where m.nazwa = 'Borowice' and a.kz is null;
insert into M_DZ_ADR (kd, ka, kto1, data1)
select p.kod, a.kod, 'anowicka', timestamp '2022-11-10 10:00'
  from dz p join adres a on a.j = 1 + p.g % (select count(*) from adres)
 where p.teryt = '0986294' and pg_temp.los(p.g, 77, 3) = 0;

-- Land uses from the land register.
insert into M_DZ_UZ (kd, ku, kuf, pow, kto1, data1)
select p.kod, u.kod, u.kuf, x.pow, 'anowicka', timestamp '2022-11-07 08:00'
  from dz p
  cross join lateral (
    select case when p.teryt = '0986282' then 1 + pg_temp.los(p.g, 78, 4) else 5 end as kuf1,
           case when p.teryt = '0986282' then 4 else 6 end as kuf2
  ) k
  cross join lateral (values (k.kuf1, round(p.pow * 0.8, 4)), (k.kuf2, p.pow - round(p.pow * 0.8, 4))) x(kuf, pow)
  join M_UZYTKI u on u.kuf = x.kuf
 where x.pow > 0;

-- The spatial plan of each unit and the parcels in its contours.
insert into M_PLAN (kje, symbol, ustalenia, zalecenia, kto1, data1)
select je.kod, x.symbol, x.ustalenia, x.zalecenia, 'jmalinowski', timestamp '2021-09-01 12:00'
  from M_JE je
  cross join lateral (values
    ('MN', 'Teren zabudowy mieszkaniowej jednorodzinnej; wysokość do 9 m; powierzchnia biologicznie czynna min. 40%.',
     'Dachy dwuspadowe, kolorystyka stonowana.'),
    ('U', 'Teren zabudowy usługowej; intensywność zabudowy 0,3 - 1,2.', 'Miejsca postojowe na własnej działce.'),
    ('R', 'Teren rolniczy bez prawa zabudowy.', null)
  ) x(symbol, ustalenia, zalecenia);
insert into M_DZ_PLAN (kp, kd, info_indywidualna, kto1, data1)
select pl.kod, p.kod, case when p.g % 7 = 0 then 'Część działki w pasie drogowym' end,
       'jmalinowski', timestamp '2021-09-02 09:00'
  from dz p
  join M_PLAN pl on pl.kje = p.kje
   and pl.symbol = case when p.teryt = '0986282' then 'R' when p.g % 3 = 0 then 'U' else 'MN' end
 where pg_temp.los(p.g, 79, 4) = 0;

-- Use plan by year of some parcels.
insert into M_DZ_PLAN_WYK (kdSIT, rok, rodzaj, opis, kto1, data1)
select p.kodSIT, y.rok,
       pg_temp.slownik(28, case when p.teryt = '0986282' then 'ROLNICZE'
                                when p.g % 2 = 0 then 'USŁUGI' else 'ZABUDOWA MIESZKANIOWA' end),
       'Plan wykorzystania zasobu na rok ' || y.rok, 'anowicka', make_date(y.rok - 1, 12, 1)
  from dz p cross join (values (2023), (2024)) y(rok)
 where pg_temp.los(p.g, 80, 10) = 0;

-- A real estate of two neighbouring parcels of one precinct that belong to
-- none and pay no fees, valued as a whole.
create temp table para as
select a.kod as a, b.kod as b, a.ko, a.wartosc + b.wartosc as wartosc
  from dz a join dz b on b.ko = a.ko and b.g = a.g + 6
 where a.wartosc is not null and b.wartosc is not null
   and not exists (select 1 from M_PODMIOT h where h.obiekt in (a.kod, b.kod) and h.kz is null and h.oplaty = 1)
 order by a.g limit 1;
insert into M_NIE (oznacz, ko, wartosc, wartosc_rodzaj, kto1, data1)
select 'Nieruchomość gruntowa - zespół działek przy ul. Polnej', ko, wartosc, 1, 'anowicka',
       timestamp '2023-07-11 10:00'
  from para;
update M_DZIALKA d set kn = n.kod from para, M_NIE n where d.kod in (para.a, para.b);
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, metoda, biegly, data, wartosc, opis, kto1, data1)
select 0, n.kod, 1, pg_temp.slownik(2, 'WYCENA RZECZOZNAWCY'), pg_temp.slownik(3, 'Anna Nowicka'),
       timestamp '2022-04-11', n.wartosc, 'Wycena nieruchomości jako całości', 'anowicka',
       timestamp '2022-04-12'
  from M_NIE n;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kto1)
select (select kod from dok where co = 'operat'), w.kod, 5, 'anowicka' from M_WYCENA w where w.rodzaj_obiekt = public.rodzaj_nieruchomosc();

-- A built-up real estate of one parcel that has a general discount of its
-- own and holders paying computed fees: they pay from the real estate's
-- value and without the parcel's discount (the register's rule), their fees
-- stored as that rule computes them.
create temp table zabudowana as
select d.kod, d.ko, d.wartosc
  from M_DZIALKA d
 where d.kz is null and coalesce(d.kn, 0) = 0 and d.wartosc is not null
   and exists (select 1 from M_PODMIOT h
                where h.obiekt = d.kod and h.rodzaj_obiekt = public.rodzaj_dzialka() and h.kz is null
                  and h.oplaty = 1 and h.wyliczana = 1 and coalesce(h.wartosc, 0) < 0.004)
   and not exists (select 1 from M_RATY r where r.kodd = d.kod)
 order by d.kod desc limit 1;
insert into M_NIE (oznacz, ko, wartosc, wartosc_rodzaj, kto1, data1)
select 'Nieruchomość zabudowana - budynek usługowy z działką', ko, wartosc + 250000, 1, 'anowicka',
       timestamp '2023-09-04 12:00'
  from zabudowana;
update M_DZIALKA d set kn = n.kod, znizka_generalna = 50
  from zabudowana z, M_NIE n
 where d.kod = z.kod and n.oznacz = 'Nieruchomość zabudowana - budynek usługowy z działką';
update M_PODMIOT h set oplata = v.kwota
  from V_OPLATA_ROCZNA v, zabudowana z
 where v.kod = h.kod and h.obiekt = z.kod and h.rodzaj_obiekt = public.rodzaj_dzialka() and h.kz is null
   and h.oplaty = 1 and h.wyliczana = 1;

-- A claim for the return of two parcels and an expropriation proceeding.
insert into M_SPRAWA (typ, rodzaj, opis, kz1, kto1, data1) values
  (1, pg_temp.slownik(24, 'ROSZCZENIE O ZWROT'),
   'Wniosek spadkobierców byłego właściciela o zwrot wywłaszczonych działek', 1, 'anowicka',
   timestamp '2023-08-21 09:30'),
  (2, pg_temp.slownik(25, 'WYWŁASZCZENIE'), 'Wywłaszczenie pod poszerzenie drogi powiatowej', 1,
   'jmalinowski', timestamp '2023-10-02 14:00');
insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj, kz1, kto1, data1)
select s.kod, p.kod, 1, 1, s.kto1, s.data1
  from M_SPRAWA s
  join dz p on p.g in (case s.typ when 1 then 20 else 45 end, case s.typ when 1 then 26 else 51 end);

-- Contracts: a lease and an agricultural tenancy of parcels.
insert into M_UMOWA (rodzaj, sposob, sygnatura, data, data_koniec, opis, kto1, data1) values
  (pg_temp.slownik(26, 'DZIERŻAWA'), pg_temp.slownik(27, 'DZIAŁALNOŚĆ HANDLOWA'), 'GN.6845.3.2024',
   '2024-01-02', '2026-12-31', 'Dzierżawa gruntu pod pawilon handlowy', 'jmalinowski', '2024-01-02 12:00'),
  (pg_temp.slownik(26, 'DZIERŻAWA'), pg_temp.slownik(27, 'CELE ROLNICZE'), 'GN.6845.11.2019',
   '2019-03-01', '2029-02-28', 'Dzierżawa rolnicza', 'anowicka', '2019-03-01 10:00');
insert into M_UMOWA_OBIEKT (kum, obiekt, obiekt_rodzaj, kz1, kto1, data1)
select u.kod, h.obiekt, 1, 1, u.kto1, u.data1
  from M_UMOWA u
  join lateral (select h.obiekt from M_PODMIOT h join M_SLOWNIK s on s.kod = h.kch
                 where s.opis = 'DZIERŻAWA' and h.kz is null
                 order by h.kod offset case when u.sygnatura like '%2024' then 0 else 1 end limit 1) h on true;

-- Correspondence addresses of a few persons.
insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, kod_p, nrd, nrl, kto1, data1)
select f.kod, 1, u.km, u.kod, '05-120', x.nrd, x.nrl, 'anowicka', timestamp '2023-04-05 09:00'
  from (values (500003, 'Kolejowa', '7', '12'), (500010, 'Słoneczna', '21', null),
               (500021, 'Kwiatowa', '3B', '4')) x(kodsit, ulica, nrd, nrl)
  join M_OSF f on f.kodSIT = x.kodsit
  join M_ULICA u on u.nazwa = x.ulica;

-- Members of the unique names.
insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, nazwa, rodzaj_osoba, osoba, status_opis)
select u.kod, o.nazwa, o.rodzaj_osoby, o.kod, k.opis
  from M_SLOWNIK_UNIK u
  join M_OSP o on o.nazwa = case u.opis_unikalny when 'Wspólnota Rynek 1' then 'Wspólnota Mieszkaniowa Rynek 1'
                                                 else u.opis_unikalny end
  join M_SLOWNIK k on k.kod = o.rodzaj_osoby;

-- Lease-rent rates of the two zones for two years.
insert into M_StawkiCD (kod_strefy, kod_przedmiotu, rok, wartosc, rodzaj_okresu, kod_jednostki, kto1, data1)
select pg_temp.slownik(29, x.strefa), pg_temp.slownik(30, x.dzialalnosc), y.rok,
       round(x.wartosc * case y.rok when 2024 then 1.06 else 1 end, 2), x.okres,
       (select kod from M_SLOWNIK where typ = 31 and skrot = x.jednostka), 'jmalinowski',
       make_date(y.rok - 1, 12, 15)
  from (values ('STREFA I - CENTRUM', 'HANDEL', 4.50, 2, 'm2'),
               ('STREFA I - CENTRUM', 'USŁUGI', 3.20, 2, 'm2'),
               ('STREFA II', 'HANDEL', 2.10, 2, 'm2'),
               ('STREFA II', 'USŁUGI', 850.00, 3, 'ha')) x(strefa, dzialalnosc, wartosc, okres, jednostka)
  cross join (values (2023), (2024)) y(rok);

-- Lease rents of the current lease holders: computed from a rate for most,
-- one typed in; each holder row records its lease.
create temp table dzierzawa as
select row_number() over (order by h.kod) as j, h.kod as kodp, h.obiekt, h.osoba, d.pow
  from M_PODMIOT h join M_SLOWNIK s on s.kod = h.kch join M_DZIALKA d on d.kod = h.obiekt
 where s.opis = 'DZIERŻAWA' and h.kz is null;

insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat, okres_dzierzawy,
                         rodzaj_okresu, powierzchnia, kod_jednostki, oplata, oplata_od, wyliczana, status,
                         uwagi, kto1, data1)
select l.obiekt, l.osoba, l.kodp, st.kod, pg_temp.slownik(22, 'VAT 23%'), 12, null,
       least(400, round(l.pow * 10000)), null, round(12 * least(400, round(l.pow * 10000)) * st.wartosc, 4),
       timestamp '2024-01-01', 1, 0, null, 'jmalinowski', timestamp '2023-12-20 10:00'
  from dzierzawa l
  join M_StawkiCD st on st.rok = 2024 and st.rodzaj_okresu = 2
   and st.kod_strefy = pg_temp.slownik(29, case when l.j % 2 = 0 then 'STREFA I - CENTRUM' else 'STREFA II' end)
   and st.kod_przedmiotu = pg_temp.slownik(30, case when l.j % 3 = 0 then 'USŁUGI' else 'HANDEL' end)
 where l.j > 1
union all
select l.obiekt, l.osoba, l.kodp, null, pg_temp.slownik(22, 'VAT 8%'), 3, 3, round(l.pow, 4),
       (select kod from M_SLOWNIK where typ = 31 and skrot = 'ha'), 3600, timestamp '2023-07-01', 0, 0,
       'Czynsz ustalony w przetargu', 'anowicka', timestamp '2023-06-15 09:00'
  from dzierzawa l where l.j = 1;

update M_PODMIOT h set oplata_dzierzawna = l.kod from M_DZIERZAWA l where l.kodp = h.kod;

-- A rent changed by document: the lease rent of the second lessee was
-- raised under a register change of its own, the old row kept in the
-- history, and the contract linked to the lease.
insert into M_ZMIANA (rodzaj, opis, kto, stan, data_start, data_end, kdok)
select pg_temp.slownik(20, 'ZMIANA WŁAŚCICIELA'), 'Zmiana czynszu dzierżawnego', 'jmalinowski', 2,
       timestamp '2024-01-02 12:10', timestamp '2024-01-02 12:20',
       (select kod from M_DOKUMENT where sygnatura = 'GN.6845.3.2024');
insert into A_DZIERZAWA (kod_dzierzawy, okres_dzierzawy, powierzchnia, wyliczana, oplata, uwagi, data1,
                         oplata_od, kto1, kod_dzialka, kod_osoba, kod_stawki, kodp, rodzaj_operacji, kz,
                         data_modyfikacji, modyfikowal)
select l.kod, l.okres_dzierzawy, l.powierzchnia, l.wyliczana, round(l.oplata * 0.8, 4), l.uwagi, l.data1,
       l.oplata_od, l.kto1, l.kod_dzialka, l.kod_osoba, l.kod_stawki, l.kodp, 'U',
       (select max(kod) from M_ZMIANA), timestamp '2024-01-02 12:18', 'jmalinowski'
  from M_DZIERZAWA l join dzierzawa d on d.kodp = l.kodp where d.j = 2;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1, kto1)
select (select kod from M_DOKUMENT where sygnatura = 'GN.6845.3.2024'), l.kod, 100,
       (select max(kod) from M_ZMIANA), 'jmalinowski'
  from M_DZIERZAWA l join dzierzawa d on d.kodp = l.kodp where d.j = 2;

-- Instalments: three perpetual-usufruct fees raised to two and a half times
-- the old fee are paid over three years, from twice the old fee to the new.
create temp table raty as
select h.kod, h.osoba, h.obiekt, h.oplata as nowa, round(h.oplata / 2.5, 4) as stara
  from M_PODMIOT h join M_SLOWNIK s on s.kod = h.kch
 where h.kz is null and h.oplaty = 1 and h.oplata > 0 and s.opis = 'UŻYTKOWANIE WIECZYSTE'
 order by h.kod limit 3;
update M_PODMIOT h set raty = 1 from raty r where r.kod = h.kod;
insert into M_RATY (kod_osoba, kodd, kodp, cykl, wyliczana, kwota_brutto, rata_za_rok, rok_oplaty, kto1, data1)
select r.osoba, r.obiekt, r.kod, 1, 1,
       case n when 1 then round(2 * r.stara, 2)
              when 2 then round((2 * r.stara + r.nowa) / 2, 2)
              else round(r.nowa, 2) end,
       2023 + n, 2024, 'anowicka', timestamp '2024-01-22 10:30'
  from raty r cross join generate_series(1, 3) n;
