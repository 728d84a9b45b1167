-- Every reference the register keeps, in one place (odwolania): a column of
-- one table holding the key of a row of another. Those with a foreign key
-- come from the catalogue; those a foreign key cannot hold (a person of any
-- kind, whose keys share one sequence; an object whose table its kind
-- column says) are declared here, with the kind column and the kinds for
-- which the column refers to the table named. Abandoning a change reads
-- them all alike (zmiana_tabele_przelicz): a row it made that a row staying
-- still refers to is kept or the abandonment refused, never left dangling.

-- A pair's lock goes with its persons.
do $$
begin
  if not exists (select 1 from pg_catalog.pg_constraint c
                  where c.conrelid = 'public.malzenstwo_blokada'::regclass and c.conname = 'malzenstwo_blokada_osoba1_fkey') then
    alter table malzenstwo_blokada add constraint malzenstwo_blokada_osoba1_fkey
      foreign key (osoba1) references M_OSF on delete cascade;
  end if;
  if not exists (select 1 from pg_catalog.pg_constraint c
                  where c.conrelid = 'public.malzenstwo_blokada'::regclass and c.conname = 'malzenstwo_blokada_osoba2_fkey') then
    alter table malzenstwo_blokada add constraint malzenstwo_blokada_osoba2_fkey
      foreign key (osoba2) references M_OSF on delete cascade;
  end if;
end $$;
create index if not exists malzenstwo_blokada_osoba2 on malzenstwo_blokada (osoba2);

create table if not exists odwolania_bez_klucza (
  tabela         text not null,
  kolumna        text not null,
  cel            text not null,
  cel_kolumna    text not null default 'kod',
  rodzaj_kolumna text,
  rodzaje        integer[],
  primary key (tabela, kolumna, cel)
);
select db_table_right('odwolania_bez_klucza', 'brak');

delete from odwolania_bez_klucza;
insert into odwolania_bez_klucza (tabela, kolumna, cel, cel_kolumna, rodzaj_kolumna, rodzaje) values
  -- A person: natural, legal or a group entity, or a marriage (its members'
  -- kgr). A member's kgr is a group entity's key or a marriage's own, which
  -- refers to nothing: no reference.
  ('m_podmiot', 'osoba', 'm_osf', 'kod', null, null),
  ('m_podmiot', 'osoba', 'm_osp', 'kod', null, null),
  ('m_podmiot', 'osoba', 'm_grupa', 'kgr', null, null),
  ('m_grupa', 'osoba', 'm_osf', 'kod', null, null),
  ('m_grupa', 'osoba', 'm_osp', 'kod', null, null),
  ('m_grupa', 'osoba', 'm_grupa', 'kgr', null, null),
  ('m_raty', 'kod_osoba', 'm_osf', 'kod', null, null),
  ('m_raty', 'kod_osoba', 'm_osp', 'kod', null, null),
  ('m_raty', 'kod_osoba', 'm_grupa', 'kgr', null, null),
  ('m_dzierzawa', 'kod_osoba', 'm_osf', 'kod', null, null),
  ('m_dzierzawa', 'kod_osoba', 'm_osp', 'kod', null, null),
  ('m_dzierzawa', 'kod_osoba', 'm_grupa', 'kgr', null, null),
  ('m_slownik_unik_elem', 'osoba', 'm_osf', 'kod', null, null),
  ('m_slownik_unik_elem', 'osoba', 'm_osp', 'kod', null, null),
  ('m_slownik_unik_elem', 'osoba', 'm_grupa', 'kgr', null, null),
  -- The holder's object, which instalments and leases repeat.
  ('m_raty', 'kodd', 'm_dzialka', 'kod', null, null),
  ('m_dzierzawa', 'kod_dzialka', 'm_dzialka', 'kod', null, null),
  ('m_podmiot', 'oplata_dzierzawna', 'm_dzierzawa', 'kod', null, null),
  -- An object by its kind: 1 a parcel, 0 real estate.
  ('m_podmiot', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', '{1}'),
  ('m_podmiot', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', '{0}'),
  ('m_wycena', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', '{1}'),
  ('m_wycena', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', '{0}'),
  ('m_opr', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', '{1}'),
  ('m_opr', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', '{0}'),
  ('m_uwagi', 'obiekt', 'm_dzialka', 'kod', 'rodzaj', '{0,1,10}'),
  ('m_uwagi', 'obiekt', 'm_osf', 'kod', 'rodzaj', '{236}'),
  ('m_uwagi', 'obiekt', 'm_osp', 'kod', 'rodzaj', '{236}'),
  ('m_adres_koresp', 'obiekt', 'm_osf', 'kod', 'rodzaj_obiekt', '{1}'),
  ('m_dokument_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj', '{1,8}'),
  ('m_dokument_obiekt', 'obiekt', 'm_dzierzawa', 'kod', 'obiekt_rodzaj', '{100}'),
  ('m_sprawa_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj', '{1}'),
  ('m_umowa_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj', '{1}'),
  ('m_ar_str', 'obiekt', 'm_dzialka', 'kod', null, null);

-- The description read by everything that follows references: foreign keys
-- of the schema (kaskada: the referring rows go with the row), the columns
-- declared above, and a column ka without a foreign key, an address.
create or replace view odwolania as
  select r.relname::text as tabela, a.attname::text as kolumna, p.relname::text as cel,
         b.attname::text as cel_kolumna, null::text as rodzaj_kolumna, null::integer[] as rodzaje,
         true as klucz_obcy, c.confdeltype = 'c' as kaskada
    from pg_catalog.pg_constraint c
    join pg_catalog.pg_class r on r.oid = c.conrelid
    join pg_catalog.pg_class p on p.oid = c.confrelid
    join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
    join pg_catalog.pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
   where c.contype = 'f' and cardinality(c.conkey) = 1
     and r.relnamespace = 'public'::regnamespace and p.relnamespace = 'public'::regnamespace
  union all
  select d.tabela, d.kolumna, d.cel, d.cel_kolumna, d.rodzaj_kolumna, d.rodzaje, false, false
    from public.odwolania_bez_klucza d
   where to_regclass('public.' || d.tabela) is not null and to_regclass('public.' || d.cel) is not null
  union all
  select r.relname::text, 'ka', 'm_adres', 'kod', null, null, false, false
    from pg_catalog.pg_attribute a
    join pg_catalog.pg_class r on r.oid = a.attrelid
   where a.attname = 'ka' and a.atttypid = 'pg_catalog.int4'::pg_catalog.regtype and not a.attisdropped
     and r.relnamespace = 'public'::regnamespace and r.relkind in ('r', 'p') and r.relname like 'm\_%'
     and r.relname <> 'm_adres'
     and not exists (select 1 from pg_catalog.pg_constraint f
                      where f.contype = 'f' and f.conrelid = a.attrelid and f.conkey = array[a.attnum]);
select db_table_right('odwolania', 'brak');
-- The referring columns, searched by the abandonment for the rows it made.
create index if not exists m_raty_kodd on M_RATY (kodd);
create index if not exists m_dzierzawa_osoba on M_DZIERZAWA (kod_osoba);
create index if not exists m_podmiot_oplata_dzierzawna on M_PODMIOT (oplata_dzierzawna) where oplata_dzierzawna is not null;
create index if not exists m_ar_str_obiekt on M_AR_STR (obiekt);

-- Tables without change stamps that a change's saves write as the change's
-- work (a clerk's instalments and leases of a holder): what a session holding
-- a change (zmiana_sesji) writes in them goes back with that change.
create or replace function zmiana_tabele_sesji() returns table (tabela oid, nazwa text)
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select c.oid, c.relname::text
    from pg_catalog.pg_class c
   where c.relnamespace = 'public'::regnamespace and c.relname in ('m_raty', 'm_dzierzawa')
$$;
select db_function_right('zmiana_tabele_sesji', 'brak');
