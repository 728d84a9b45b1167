-- Streets named after dates (found by typing their first digits), a street
-- that nothing uses yet, and an address that two neighbouring parcels share.
insert into M_ULICA (km, nazwa, przed)
select m.kod, u.nazwa, u.przed
  from (values
    ('Borowice', '3 Maja', 'ul.'),
    ('Zielonka Dolna', '11 Listopada', 'ul.'),
    ('Łęgi', 'Nowa', 'ul.')
  ) as u(miasto, nazwa, przed)
  join M_miasto m on m.nazwa = u.miasto;

insert into M_ADRES (ku, nrd, kod_p, kto1, data1)
select u.kod, '5', '05-120', 'anowicka', timestamp '2023-02-14 11:00'
  from M_ULICA u join M_miasto m on m.kod = u.km
 where m.nazwa = 'Borowice' and u.nazwa = '3 Maja';

insert into M_DZ_ADR (kd, ka, kto1, data1)
select d.kod, a.kod, 'anowicka', timestamp '2023-02-14 11:05'
  from (select d.kod from M_DZIALKA d
          join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje
         where je.teryt = '0986294' and d.kz is null
           and not exists (select 1 from M_DZ_ADR x where x.kd = d.kod)
         order by d.kod limit 2) d
  cross join (select a.kod from M_ADRES a join M_ULICA u on u.kod = a.ku
               where u.nazwa = '3 Maja') a;
