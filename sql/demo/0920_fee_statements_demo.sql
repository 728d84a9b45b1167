-- Fee statements to try at once ("Wydruki" > "Opłaty"): usufruct fees with
-- VAT (23 %, some exempt), and lease holders charged through their lease
-- rents, one of them exempt from VAT, so that both fee kinds of the
-- statement print figures.
update M_PODMIOT p
   set vat = (select kod from M_SLOWNIK where typ = 22 and procent = case when p.kod % 5 = 0 then 'zw' else '23' end)
 where p.kz is null and p.oplaty = 1 and p.vat is null;
update M_PODMIOT p set oplaty = 1, wyliczana = 0, oplata = 0
 where p.kz is null and exists (select 1 from M_DZIERZAWA d where d.kodp = p.kod);
update M_DZIERZAWA set kod_stawki_vat = (select kod from M_SLOWNIK where typ = 22 and procent = 'zw')
 where kod = (select max(kod) from M_DZIERZAWA);
