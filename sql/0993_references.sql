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
-- True where the column may hold a key of no row at all (a marriage's
-- members' kgr is the marriage's own key): a row of the target is followed
-- when there is one, and none is no fault.
alter table odwolania_bez_klucza add column if not exists bez_celu boolean not null default false;
select db_table_right('odwolania_bez_klucza', 'brak');

delete from odwolania_bez_klucza;
insert into odwolania_bez_klucza (tabela, kolumna, cel, cel_kolumna, rodzaj_kolumna, rodzaje, bez_celu) values
  -- A person: natural, legal or a group entity, or a marriage (its members'
  -- kgr; a member's own kgr below).
  ('m_podmiot', 'osoba', 'm_osf', 'kod', null, null, false),
  ('m_podmiot', 'osoba', 'm_osp', 'kod', null, null, false),
  ('m_podmiot', 'osoba', 'm_grupa', 'kgr', null, null, false),
  ('m_grupa', 'osoba', 'm_osf', 'kod', null, null, false),
  ('m_grupa', 'osoba', 'm_osp', 'kod', null, null, false),
  ('m_grupa', 'osoba', 'm_grupa', 'kgr', null, null, false),
  ('m_raty', 'kod_osoba', 'm_osf', 'kod', null, null, false),
  ('m_raty', 'kod_osoba', 'm_osp', 'kod', null, null, false),
  ('m_raty', 'kod_osoba', 'm_grupa', 'kgr', null, null, false),
  ('m_dzierzawa', 'kod_osoba', 'm_osf', 'kod', null, null, false),
  ('m_dzierzawa', 'kod_osoba', 'm_osp', 'kod', null, null, false),
  ('m_dzierzawa', 'kod_osoba', 'm_grupa', 'kgr', null, null, false),
  ('m_slownik_unik_elem', 'osoba', 'm_osf', 'kod', null, null, false),
  ('m_slownik_unik_elem', 'osoba', 'm_osp', 'kod', null, null, false),
  ('m_slownik_unik_elem', 'osoba', 'm_grupa', 'kgr', null, null, false),
  -- The holder's object, which instalments and leases repeat.
  ('m_raty', 'kodd', 'm_dzialka', 'kod', null, null, false),
  ('m_dzierzawa', 'kod_dzialka', 'm_dzialka', 'kod', null, null, false),
  ('m_podmiot', 'oplata_dzierzawna', 'm_dzierzawa', 'kod', null, null, false),
  -- An object by its kind (0006_object_kinds.sql); a correspondence address's
  -- own numbering: 1 a natural person.
  ('m_podmiot', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', array[public.rodzaj_dzialka()], false),
  ('m_podmiot', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', array[public.rodzaj_nieruchomosc()], false),
  ('m_wycena', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', array[public.rodzaj_dzialka()], false),
  ('m_wycena', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', array[public.rodzaj_nieruchomosc()], false),
  ('m_opr', 'obiekt', 'm_dzialka', 'kod', 'rodzaj_obiekt', array[public.rodzaj_dzialka()], false),
  ('m_opr', 'obiekt', 'm_nie', 'kod', 'rodzaj_obiekt', array[public.rodzaj_nieruchomosc()], false),
  ('m_uwagi', 'obiekt', 'm_dzialka', 'kod', 'rodzaj', public.rodzaje_uwag_dzialki(), false),
  ('m_uwagi', 'obiekt', 'm_osf', 'kod', 'rodzaj', array[public.rodzaj_osoba()], false),
  ('m_uwagi', 'obiekt', 'm_osp', 'kod', 'rodzaj', array[public.rodzaj_osoba()], false),
  ('m_adres_koresp', 'obiekt', 'm_osf', 'kod', 'rodzaj_obiekt', '{1}', false),
  ('m_dokument_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj',
   array[public.rodzaj_dzialka(), public.rodzaj_wartosc_ksiegowa()], false),
  ('m_dokument_obiekt', 'obiekt', 'm_dzierzawa', 'kod', 'obiekt_rodzaj', array[public.rodzaj_dzierzawa()], false),
  ('m_sprawa_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj', array[public.rodzaj_dzialka()], false),
  ('m_umowa_obiekt', 'obiekt', 'm_dzialka', 'kod', 'obiekt_rodzaj', array[public.rodzaj_dzialka()], false),
  ('m_ar_str', 'obiekt', 'm_dzialka', 'kod', null, null, false),
  -- The real estate a parcel belongs to (0: none).
  ('m_dzialka', 'kn', 'm_nie', 'kod', null, null, false),
  -- A group entity's members refer to its M_OSP row; a marriage's members
  -- carry the marriage's own key, a row of no table.
  ('m_grupa', 'kgr', 'm_osp', 'kod', null, null, true),
  -- The superior group of a land-use group: offices keep groups whose
  -- superior was removed long ago, which a foreign key would not load.
  ('m_slownik_rgr', 'kodn', 'm_slownik_rgr', 'kod', null, null, false),
  -- The document a valuation or a change rests on (0 or none: no document).
  ('m_wycena', 'kdok', 'm_dokument', 'kod', null, null, false),
  ('m_zmiana', 'kdok', 'm_dokument', 'kod', null, null, false);

-- The description read by everything that follows references: foreign keys
-- of the schema (kaskada: the referring rows go with the row), the columns
-- declared above, and a column ka without a foreign key, an address.
create or replace view odwolania as
  select r.relname::text as tabela, a.attname::text as kolumna, p.relname::text as cel,
         b.attname::text as cel_kolumna, null::text as rodzaj_kolumna, null::integer[] as rodzaje,
         true as klucz_obcy, c.confdeltype = 'c' as kaskada, false as bez_celu
    from pg_catalog.pg_constraint c
    join pg_catalog.pg_class r on r.oid = c.conrelid
    join pg_catalog.pg_class p on p.oid = c.confrelid
    join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
    join pg_catalog.pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
   where c.contype = 'f' and cardinality(c.conkey) = 1
     and r.relnamespace = 'public'::regnamespace and p.relnamespace = 'public'::regnamespace
  union all
  select d.tabela, d.kolumna, d.cel, d.cel_kolumna, d.rodzaj_kolumna, d.rodzaje, false, false, d.bez_celu
    from public.odwolania_bez_klucza d
   where to_regclass('public.' || d.tabela) is not null and to_regclass('public.' || d.cel) is not null
  union all
  select r.relname::text, 'ka', 'm_adres', 'kod', null, null, false, false, false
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
-- work (a clerk's instalments and leases of a holder, the correspondence
-- address a person's save writes, the file stored with a document): what a
-- session holding a change (zmiana_sesji) writes in them goes back with that
-- change. Each is keyed by its kod.
create or replace function zmiana_tabele_sesji() returns table (tabela oid, nazwa text)
  language sql stable set search_path = pg_catalog, pg_temp as $$
  select c.oid, c.relname::text
    from pg_catalog.pg_class c
   where c.relnamespace = 'public'::regnamespace and c.relname in ('m_raty', 'm_dzierzawa', 'm_adres_koresp', 'm_files')
$$;
select db_function_right('zmiana_tabele_sesji', 'brak');

-- The columns of the register's tables that look like a key but hold no
-- reference a change's reach follows, each with the reason. Every column of
-- a key's shape is a foreign key, a reference above or one of these
-- (odwolania_niezadeklarowane): a column added later is declared, one way
-- or the other, before the suite passes.
create table if not exists odwolania_pominiete (
  tabela  text not null,
  kolumna text not null,
  powod   text not null,
  primary key (tabela, kolumna)
);
select db_table_right('odwolania_pominiete', 'brak');

delete from odwolania_pominiete;
insert into odwolania_pominiete (tabela, kolumna, powod)
select x.tabela, x.kolumna, x.powod
  from (values
    ('klucz obiektu w bazie ewidencji gruntów, nie wiersz rejestru',
     array['m_dokument.kodsit', 'm_dzialka.kodsit', 'm_osf.kodsit', 'm_osp.kodsit', 'm_podmiot.kodsit',
           'm_podmiot.obiektsit', 'm_slownik.kodsit', 'm_dz_plan_wyk.kdsit']),
    ('pozycja słownika (M_SLOWNIK, M_UZYTKI, stawki; także nazwisko, imię, rejestr i sąd dopisane przy zapisie '
     'osoby): słowników nie cofa porzucenie zmiany, dopisane w niej pozycje zostają',
     array['m_podmiot.kch', 'm_opr.kpr', 'm_dz_uz.kuf', 'm_dz_uzb.kuz', 'm_uzytki.kuf', 'm_dzialka.komuna',
           'm_dzierzawa.kod_jednostki', 'm_dzierzawa.kod_stawki_vat', 'm_stawkicd.kod_jednostki',
           'm_stawkicd.kod_przedmiotu', 'm_stawkicd.kod_strefy', 'm_osp.rejestr', 'm_osp.sad_rejestr',
           'm_wycena.biegly', 'm_osf.kim', 'm_osf.kio', 'm_osf.ki1', 'm_osf.ki2', 'm_osf.kn']),
    ('rodzaj osoby (słownik typ 12), nie klucz wiersza', array['m_slownik_unik_elem.rodzaj_osoba']),
    ('wpis historii dzierżawy: zachowuje klucze z chwili zapisu, także po usunięciu dzierżawy, działki czy osoby',
     array['a_dzierzawa.kod_dzierzawy', 'a_dzierzawa.kod_dzialka', 'a_dzierzawa.kod_osoba', 'a_dzierzawa.kodp',
           'a_dzierzawa.kod_stawki', 'a_dzierzawa.kod_stawki_vat', 'a_dzierzawa.kod_jednostki']),
    ('sumy wyliczane na nowo z rejestru, nie wiersz rejestru', array['m_sumy.klucz', 'm_sumy.ko'])
  ) p(powod, kolumny)
  cross join lateral unnest(p.kolumny) k(nazwa)
  cross join lateral (select split_part(k.nazwa, '.', 1) as tabela, split_part(k.nazwa, '.', 2) as kolumna,
                             p.powod) x;

-- Columns of the register's tables of a key's shape (an integer named kod_*,
-- k*, *_osoba, *_dzialka, obiekt*, osoba*, or one a register function joins
-- on) that are neither a foreign key, nor a declared reference or the kind
-- column of one, nor declared as holding none: each is a reference the
-- abandonment of a change would not follow. The register's tables: M_ and
-- those with change stamps keyed by kod (a snapshot's copies keep the keys of
-- the rows they copy and refer to nothing). A column referring by its row's
-- kind is followed kind by kind: every kind its rows hold is one a reference
-- names, or one a foreign key holds through a column generated for that kind
-- (a document's link to a holder row); any other is named with the kind,
-- "obiekt (rodzaj_obiekt = 1)".
create or replace function odwolania_niezadeklarowane() returns table (tabela text, kolumna text)
  language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  k record;
  v integer;
begin
  return query
    select c.relname::text, a.attname::text
      from pg_catalog.pg_class c
      join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
     where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
       and (c.relname like 'm\_%'
            or c.oid in (select x.tabela from public.zmiana_tabele_stemplowane() x where x.klucz = 'kod')
            or c.oid in (select x.tabela from public.zmiana_tabele_sesji() x)
            or c.relname = 'malzenstwo_blokada')
       and a.atttypid in ('pg_catalog.int2'::pg_catalog.regtype, 'pg_catalog.int4'::pg_catalog.regtype,
                          'pg_catalog.int8'::pg_catalog.regtype)
       and (a.attname ~ '^(k|obiekt|osoba)' or a.attname ~ '_(osoba|dzialka|obiekt)$'
            or a.attname in ('biegly', 'rejestr', 'sad_rejestr', 'file_id', 'oplata_dzierzawna'))
       and a.attname not in ('kod', 'kz', 'kz1', 'kz2')
       and not exists (select 1 from pg_catalog.pg_index i
                        where i.indrelid = c.oid and i.indisprimary and i.indkey::text = a.attnum::text
                          and not exists (select 1 from pg_catalog.pg_constraint f
                                           where f.contype = 'f' and f.conrelid = c.oid and f.conkey = array[a.attnum]))
       and not exists (select 1 from pg_catalog.pg_constraint f
                        where f.contype = 'f' and f.conrelid = c.oid and a.attnum = any (f.conkey))
       and not exists (select 1 from public.odwolania w
                        where w.tabela = c.relname and a.attname in (w.kolumna, w.rodzaj_kolumna))
       and not exists (select 1 from public.odwolania_pominiete p
                        where p.tabela = c.relname and p.kolumna = a.attname)
   order by 1, 2;
  for k in select distinct w.tabela, w.kolumna, w.rodzaj_kolumna
             from public.odwolania w
            where w.rodzaj_kolumna is not null
            order by 1, 2, 3 loop
    for v in execute pg_catalog.format('select distinct r.%1$I::integer from public.%2$I r '
                                       'where r.%1$I is not null and coalesce(r.%3$I, 0) <> 0 order by 1',
                                       k.rodzaj_kolumna, k.tabela, k.kolumna) loop
      continue when exists (select 1 from public.odwolania w
                             where w.tabela = k.tabela and w.kolumna = k.kolumna
                               and w.rodzaj_kolumna = k.rodzaj_kolumna and v = any (w.rodzaje));
      continue when exists (
        select 1
          from pg_catalog.pg_attribute a
          join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
          join pg_catalog.pg_constraint f on f.contype = 'f' and f.conrelid = a.attrelid and f.conkey = array[a.attnum]
         where a.attrelid = pg_catalog.to_regclass('public.' || pg_catalog.quote_ident(k.tabela))
           and a.attgenerated <> '' and not a.attisdropped
           and pg_catalog.pg_get_expr(d.adbin, d.adrelid) ~ ('\m' || k.rodzaj_kolumna || ' = ' || v || '\M')
           and pg_catalog.pg_get_expr(d.adbin, d.adrelid) ~ ('THEN \(?' || k.kolumna || '\M'));
      tabela := k.tabela;
      kolumna := pg_catalog.format('%s (%s = %s)', k.kolumna, k.rodzaj_kolumna, v);
      return next;
    end loop;
  end loop;
end $$;
select db_function_right('odwolania_niezadeklarowane', 'brak');

-- A land-use group of the dictionary still in use (by a parcel's usage
-- group, or as the superior of another group) is not deleted: the clerk is
-- told which, in Polish, before the foreign key's own check would refuse it
-- in the server's English.
create or replace function slownik_rgr_usuwana() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare
  v_uzyte text;
begin
  select pg_catalog.string_agg(x.opis, ', ' order by x.opis) into v_uzyte
    from (select public.opis_wiersza('public.m_dz_rgr'::regclass, pg_catalog.to_jsonb(r)) as opis
            from public.M_DZ_RGR r where r.krgr = old.kod
           limit 10) x;
  if v_uzyte is null then
    select pg_catalog.string_agg(x.opis, ', ' order by x.opis) into v_uzyte
      from (select 'podgrupa ' || public.opis_grupy_rgr(g.kod) as opis
              from public.M_SLOWNIK_RGR g where g.kodn = old.kod
             limit 10) x;
  end if;
  if v_uzyte is not null then
    raise exception 'Grupy użytkowej % nie można usunąć: jest używana (%). Najpierw zmień te wpisy.',
      public.opis_grupy_rgr(old.kod), v_uzyte
      using errcode = 'foreign_key_violation';
  end if;
  return old;
end $$;
select db_function_right('slownik_rgr_usuwana', 'brak');
create or replace trigger m_slownik_rgr_usuwana before delete on M_SLOWNIK_RGR
  for each row execute function slownik_rgr_usuwana();
