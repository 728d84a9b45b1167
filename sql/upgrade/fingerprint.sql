-- The version of a database made before public.wersja_schematu was: the
-- catalog facts that tell the versions apart (one row: the version, or
-- null when the database matches none of them). A database of version 0 is
-- one made by 16254b3 (no save locks, no new-row marks of changes, no
-- register of stamped tables); 1 by 5b4c12e (all of those, no list of the
-- database's logins in the administrator's schema serwer); 2 by 3f9666f.
with f as (
  select pg_catalog.to_regclass('public.m_zmiana') is not null
         and pg_catalog.to_regclass('public.zmiana_stemple') is not null
         and pg_catalog.to_regclass('public.zmiana_tabele') is not null
         and pg_catalog.to_regclass('public.m_dzialka') is not null as rejestr,
         pg_catalog.to_regclass('public.zapis_blokada') is not null as blokady,
         pg_catalog.to_regclass('public.zmiana_tabele_rejestru') is not null as tabele_rejestru,
         exists (select 1 from pg_catalog.pg_attribute a
                  where a.attrelid = pg_catalog.to_regclass('public.zmiana_stemple')
                    and a.attname = 'nowy' and not a.attisdropped) as nowe_wiersze,
         pg_catalog.to_regclass('serwer.loginy') is not null as loginy
)
select case
         when not rejestr then null
         when not blokady and not tabele_rejestru and not nowe_wiersze and not loginy then 0
         when blokady and tabele_rejestru and nowe_wiersze and not loginy then 1
         when blokady and tabele_rejestru and nowe_wiersze and loginy then 2
       end
  from f;
