-- The registration sub-groups of the holders' codes, so that the
-- configurator lists the volume register's sub-groups.
--
-- Run by scripts/db-create NAME --volume N after 0200_register_volume.sql.
insert into gmina.sl_grupa (kod, symbol, opis)
select distinct h.grupa, (h.grupa / 10)::text || '.' || (h.grupa % 10)::text, 'Podgrupa rejestrowa ' || h.grupa
  from M_PODMIOT h
 where h.grupa is not null and h.grupa between 0 and 153
   and not exists (select 1 from gmina.sl_grupa g where g.kod = h.grupa);
analyze gmina.sl_grupa;
