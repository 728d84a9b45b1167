-- Two parcels excluded from the property stock singly (besides those of the
-- switched-off housing-community sub-group), one with a clerk's remark, so
-- that "Działki wyłączone z zasobu" has both kinds to show.
with wybrane as (
  select d.kod from M_DZIALKA d
   where d.kz is null and d.rio = 0
     and not exists (select 1 from M_PODMIOT p where p.obiekt = d.kod and p.grupa_wybor = 0 and p.kz is null)
   order by d.kod desc limit 2)
update M_DZIALKA set rio = 1 where kod in (select kod from wybrane);

insert into M_UWAGI (rodzaj, obiekt, tresc)
select 10, min(kod), 'Pas drogowy przekazany zarządcy drogi - poza zasobem.' from M_DZIALKA where rio = 1 and kz is null;
