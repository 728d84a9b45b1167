-- The SWDE load: the importer stages a file's objects under a staging key
-- (kop), and SWDEI_dopisz_OBREB_NOWY appends them to the land register in the
-- load's transaction.
--
-- Objects are known in SWDE by their identifiers; the land register by
-- integer keys, which update runs compare with the register's kodSIT. The
-- table gmina.klucz remembers the key each identifier got, and GMINA_usun
-- keeps it, so that a file loaded again after the land register was emptied
-- gives every object the key it had and the register still matches.
--
-- References between staged objects are the referenced object's identifier;
-- an object whose reference leads nowhere (neither in this file nor already
-- in the land register) is not taken and keeps status 0.

-- ---- Staging tables ----------------------------------------------------------------

alter table gmina._jdr
  add column id_ob  varchar(60),
  add column status smallint not null default 0,
  add column numer  varchar(20);

alter table gmina._dze
  add column n1     integer,
  add column n2     integer,
  add column arkusz varchar(20),
  add column pow    numeric(12,4),
  add column dokl   smallint,
  add column obr    varchar(60),   -- G5OBR of the parcel
  add column jdr    varchar(60);   -- G5JDR of the parcel

alter table gmina._bud add column dze varchar(60);
alter table gmina._lkl add column bud varchar(60);

alter table gmina._osf
  add column id_ob    varchar(60),
  add column status   smallint not null default 0,
  add column nazwisko varchar(50),
  add column imie1    varchar(30),
  add column imie2    varchar(30),
  add column imieo    varchar(30),
  add column imiem    varchar(30),
  add column plec     smallint,
  add column pesel    varchar(11),
  add column miasto   varchar(40),
  add column ulica    varchar(50),
  add column nrd      varchar(50),
  add column nrm      varchar(10),
  add column kod_p    varchar(6);

alter table gmina._ins
  add column id_ob  varchar(60),
  add column status smallint not null default 0,
  add column nazwa  varchar(150),
  add column rodzaj smallint,
  add column regon  varchar(20),
  add column nip    varchar(13),
  add column miasto varchar(40),
  add column ulica  varchar(50),
  add column nrd    varchar(50),
  add column nrm    varchar(10),
  add column kod_p  varchar(6);

-- sklad: the members, each "CLASS:identifier" (OSF, MLZ or INS).
alter table gmina._osz
  add column id_ob  varchar(60),
  add column status smallint not null default 0,
  add column nazwa  varchar(150),
  add column rodzaj smallint,
  add column sklad  varchar(70)[];

alter table gmina._mlz
  add column id_ob  varchar(60),
  add column status smallint not null default 0,
  add column osf1   varchar(60),
  add column osf2   varchar(60);

create table gmina._jew (
  kop    integer not null,
  id_ob  varchar(60),
  status smallint not null default 0,
  teryt  varchar(8),
  nazwa  varchar(60)
);

create table gmina._obr (
  kop    integer not null,
  id_ob  varchar(60),
  status smallint not null default 0,
  numer  varchar(10),
  nazwa  varchar(60),
  jew    varchar(60)
);

-- A holding of a registration unit: the land register keeps it once per
-- parcel of the unit. podmiot_klasa: OSF, MLZ, INS or OSZ.
create table gmina._udz (
  kop           integer not null,
  id_ob         varchar(60),
  status        smallint not null default 0,
  jdr           varchar(60),
  podmiot       varchar(60),
  podmiot_klasa varchar(3),
  kch           integer,
  ul            integer,
  um            integer,
  grupa         integer
);

-- Scratch rows, written once by the importer and read once by the append:
-- not worth the write-ahead log (after a crash they are gone, and the load
-- of the file is started again). Half of each page is left free: the append
-- marks nearly every row taken, and the new version then stays on its page
-- instead of going to one added at the end of the table.
alter table gmina._jew set unlogged, set (fillfactor = 50);
alter table gmina._obr set unlogged, set (fillfactor = 50);
alter table gmina._jdr set unlogged, set (fillfactor = 50);
alter table gmina._dze set unlogged, set (fillfactor = 50);
alter table gmina._bud set unlogged, set (fillfactor = 50);
alter table gmina._lkl set unlogged, set (fillfactor = 50);
alter table gmina._osf set unlogged, set (fillfactor = 50);
alter table gmina._ins set unlogged, set (fillfactor = 50);
alter table gmina._osz set unlogged, set (fillfactor = 50);
alter table gmina._mlz set unlogged, set (fillfactor = 50);
alter table gmina._udz set unlogged, set (fillfactor = 50);

-- No index: the tables hold the rows of one file at a time (each file's
-- staging starts with SWDEI_porzuc_wszystkie), read whole by the append, and
-- an index on kop would only be written, by the importer and again by every
-- row the append marks taken.

-- The importer writes the staging tables with the login of the
-- administrator who loads the file; each login's staged rows are its own
-- (8000_work_rows.sql). The rest of gmina is written by the functions below.
select db_table_right(t, 'm_adm')
  from unnest(array['_jew', '_obr', '_jdr', '_dze', '_bud', '_lkl', '_osf', '_ins', '_osz',
                    '_mlz', '_udz']) t;

-- ---- What the land register adds -----------------------------------------------------

create index gmina_dzialka_kjr on gmina.dzialka (kjr);
alter table gmina.budynek add column dzialka integer;
alter table gmina.lokal add column budynek integer;

-- The key of each object identifier, by class (JEW, OBR, JDR, ARK map sheet,
-- DZE, BUD, LKL, OSF, INS, OSZ, MLZ, UDZ a holding on one parcel).
-- Compared byte by byte: the identifiers are codes, and a load writes and
-- looks up a hundred thousand of them.
create table gmina.klucz (
  klasa varchar(3) collate "C" not null,
  id_ob varchar(130) collate "C" not null,
  kod   integer not null,
  primary key (klasa, id_ob)
);
-- By key alone: the load finds the identifier of a parcel by its key, and
-- the greatest key given.
create index gmina_klucz_kod on gmina.klucz (kod);
create sequence gmina.seq_klucz;
-- Written only by the load's functions.
select db_table_right('klucz', 'brak');

-- ---- Checks -------------------------------------------------------------------------

-- The caller may load SWDE files (the administrator's right) and no update
-- run is open: a run compares the register with the land register, which a
-- load would change under it.
create or replace function swdei_sprawdz() returns void
  language plpgsql stable as $$
declare
  v_otwarta integer;
begin
  if not public.db_ma_prawo('m_adm') then
    raise exception 'Brak uprawnień do importu SWDE bazy GMINA.'
      using errcode = 'insufficient_privilege';
  end if;
  select i.kod into v_otwarta from public.IMPORT i where i.stan <> 2 order by i.kod limit 1;
  if v_otwarta is not null then
    raise exception 'Trwa aktualizacja nr %; import SWDE jest możliwy po jej zakończeniu lub porzuceniu.',
      v_otwarta;
  end if;
end $$;

-- SWDEI_zablokuj() -> 0: the series of one workstation holds the load for
-- its shared connection until SWDEI_odblokuj() (or the connection ends), so
-- that two workstations never load at once. The holder is the one row of
-- swde_blokada: its session (process) and a session advisory lock of that
-- session whose key was drawn at random when it took the load. The load is
-- held while that process holds that lock; no lock another session could
-- take makes it look held.
create table if not exists public.swde_blokada (
  jeden  boolean primary key default true check (jeden),
  pid    integer not null,
  klucz1 integer not null,
  klucz2 integer not null
);
insert into public.swde_blokada (pid, klucz1, klucz2) values (0, 0, 0) on conflict do nothing;
-- Written only by SWDEI_zablokuj and SWDEI_odblokuj.
select public.db_table_right('swde_blokada', 'brak');

create or replace function SWDEI_zablokuj() returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  b record;
  k1 integer;
  k2 integer;
begin
  perform public.swdei_sprawdz();
  -- A workstation taking the load at this moment holds the row: refused
  -- as one that holds the load, never waited for.
  select s.pid, s.klucz1, s.klucz2 into b from public.swde_blokada s for update skip locked;
  if not found then
    raise exception 'Import SWDE trwa na innym stanowisku.';
  end if;
  if b.pid = pg_catalog.pg_backend_pid()
     and public.blokada_sesji_trzymana(b.pid, b.klucz1, b.klucz2) then
    return 0;
  end if;
  if public.blokada_sesji_trzymana(b.pid, b.klucz1, b.klucz2) then
    raise exception 'Import SWDE trwa na innym stanowisku.';
  end if;
  select w.klucz1, w.klucz2 into k1, k2 from public.blokada_sesji_wez() w;
  update public.swde_blokada s set pid = pg_catalog.pg_backend_pid(), klucz1 = k1, klucz2 = k2;
  return 0;
end $$;

create or replace function SWDEI_odblokuj() returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  b record;
begin
  select s.pid, s.klucz1, s.klucz2 into b from public.swde_blokada s
   where s.pid = pg_catalog.pg_backend_pid()
     for update;
  if found then
    update public.swde_blokada s set pid = 0, klucz1 = 0, klucz2 = 0;
    perform pg_catalog.pg_advisory_unlock(b.klucz1, b.klucz2);
  end if;
  return 0;
end $$;

-- ---- Staging and removal -------------------------------------------------------------

-- SWDEI_porzuc_wszystkie() -> 0: the staged rows of every staging key.
create or replace function SWDEI_porzuc_wszystkie() returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.swdei_sprawdz();
  delete from gmina._jew;
  delete from gmina._obr;
  delete from gmina._jdr;
  delete from gmina._dze;
  delete from gmina._bud;
  delete from gmina._lkl;
  delete from gmina._osf;
  delete from gmina._ins;
  delete from gmina._osz;
  delete from gmina._mlz;
  delete from gmina._udz;
  return 0;
end $$;

-- GMINA_usun(arch) -> 0: empties the land register (not its dictionary of
-- registration groups nor the rejected objects). arch keeps the keys of the
-- identifiers, so that the next load gives the objects their old keys.
create or replace function GMINA_usun(arch boolean default true) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.swdei_sprawdz();
  delete from gmina.udzial;
  delete from gmina.sklad;
  delete from gmina.malz;
  delete from gmina.osp;
  delete from gmina.osf;
  delete from gmina.lokal;
  delete from gmina.budynek;
  delete from gmina.geneza;
  delete from gmina.dzialka;
  delete from gmina.dz_arkusz;
  delete from gmina.jr;
  delete from gmina.obreby;
  delete from gmina.je;
  if not coalesce(arch, true) then
    delete from gmina.klucz;
  end if;
  return 0;
end $$;

-- ---- The append ------------------------------------------------------------------------

-- SWDEI_dopisz_OBREB_NOWY(kop) -> 0 appended; 1 nothing staged under kop; 2 a
-- staged precinct is in the land register under another unit (nothing is
-- written then). Objects already in the land register (by identifier) are
-- replaced by the staged ones; objects whose references lead nowhere are not
-- taken (status 0). Runs in the caller's transaction.
--
-- Every statement works on whole sets: each identifier the staged rows name
-- (their own and those they refer to) is looked up in gmina.klucz once, into
-- the temporary swde_k, and the statements below hash-join the staged rows
-- with it. New keys are taken from the sequence as one block.
create or replace function SWDEI_dopisz_OBREB_NOWY(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_nastepny bigint;
  v_pierwszy bigint;
  v_nowe bigint;
  v_blok bigint;
begin
  perform public.swdei_sprawdz();
  -- An update run opens under this lock: none can start during the append.
  -- It also keeps a second append out, which the block of keys relies on.
  perform public.zapis_zablokuj('IMPORT', '');
  perform public.swdei_sprawdz();

  if not (exists (select 1 from gmina._jew s where s.kop = v_kop)
          or exists (select 1 from gmina._obr s where s.kop = v_kop)
          or exists (select 1 from gmina._jdr s where s.kop = v_kop)
          or exists (select 1 from gmina._dze s where s.kop = v_kop)
          or exists (select 1 from gmina._bud s where s.kop = v_kop)
          or exists (select 1 from gmina._lkl s where s.kop = v_kop)
          or exists (select 1 from gmina._osf s where s.kop = v_kop)
          or exists (select 1 from gmina._ins s where s.kop = v_kop)
          or exists (select 1 from gmina._osz s where s.kop = v_kop)
          or exists (select 1 from gmina._mlz s where s.kop = v_kop)
          or exists (select 1 from gmina._udz s where s.kop = v_kop)) then
    return 1;
  end if;

  -- New keys never meet keys the land register got elsewhere, nor the
  -- land-register keys the register still carries: after the land register
  -- was emptied, a key given again would match an unrelated register row.
  select greatest(
           (select max(x.kodSIT) from public.M_DZIALKA x), (select max(x.kodSIT) from public.M_PODMIOT x),
           (select max(x.kodSIT) from public.M_OSF x), (select max(x.kodSIT) from public.M_OSP x),
           (select max(k.kod) from gmina.klucz k),
           (select max(x.kod) from gmina.je x), (select max(x.kod) from gmina.obreby x),
           (select max(x.kod) from gmina.jr x), (select max(x.kod) from gmina.dz_arkusz x),
           (select max(x.kod) from gmina.dzialka x), (select max(x.kod) from gmina.budynek x),
           (select max(x.kod) from gmina.lokal x), (select max(x.kod) from gmina.osf x),
           (select max(x.kod) from gmina.osp x), (select max(x.kod) from gmina.malz x),
           (select max(x.kod) from gmina.udzial x))
    into v_nastepny;
  if v_nastepny is not null
     and v_nastepny >= (select s.last_value from gmina.seq_klucz s) then
    perform setval('gmina.seq_klucz', v_nastepny);
  end if;

  -- The identifiers with their keys: an object staged here without a key
  -- gets the next of the block; one only referred to keeps a null key when
  -- the land register never had it.
  -- Working tables made afresh by this call (never ones of the caller's).
  perform public.tymczasowe_wolne(array['swde_k', 'swde_udz']);
  create temp table pg_temp.swde_k (
    klasa varchar(3), id_ob varchar(130), kod integer, nowy boolean) on commit drop;
  -- Grouped by hashing and numbered in no particular order: a sort of the
  -- texts would cost more than the rest of the statement. The new keys are
  -- then copied into gmina.klucz from pg_temp.swde_k, which costs less than keeping
  -- the numbered rows for a second reader.
  set local enable_sort = off;
  v_pierwszy := nextval('gmina.seq_klucz');
  v_blok := v_pierwszy;
  with x as (
    select x.klasa, x.id_ob, k.kod, k.kod is null and x.wlasny as nowy
      from (select y.klasa, y.id_ob, bool_or(y.wlasny) as wlasny
            from (select 'JEW', s.id_ob, true from gmina._jew s where s.kop = v_kop
                  union all select 'OBR', s.id_ob, true from gmina._obr s where s.kop = v_kop
                  union all select 'JEW', s.jew, false from gmina._obr s where s.kop = v_kop
                  union all select 'JDR', s.id_ob, true from gmina._jdr s where s.kop = v_kop
                  union all select 'ARK', s.obr || '|' || s.arkusz, true from gmina._dze s
                             where s.kop = v_kop and s.obr is not null
                               and nullif(btrim(s.arkusz), '') is not null
                  union all select 'DZE', s.id_ob, true from gmina._dze s where s.kop = v_kop
                  union all select 'OBR', s.obr, false from gmina._dze s where s.kop = v_kop
                  union all select 'JDR', s.jdr, false from gmina._dze s where s.kop = v_kop
                  union all select 'BUD', s.id_ob, true from gmina._bud s where s.kop = v_kop
                  union all select 'DZE', s.dze, false from gmina._bud s where s.kop = v_kop
                  union all select 'LKL', s.id_ob, true from gmina._lkl s where s.kop = v_kop
                  union all select 'BUD', s.bud, false from gmina._lkl s where s.kop = v_kop
                  union all select 'OSF', s.id_ob, true from gmina._osf s where s.kop = v_kop
                  union all select 'INS', s.id_ob, true from gmina._ins s where s.kop = v_kop
                  union all select 'OSZ', s.id_ob, true from gmina._osz s where s.kop = v_kop
                  union all select split_part(c.czlonek, ':', 1),
                                   substr(c.czlonek, position(':' in c.czlonek) + 1), false
                              from gmina._osz s cross join lateral unnest(s.sklad) c(czlonek)
                             where s.kop = v_kop
                  union all select 'MLZ', s.id_ob, true from gmina._mlz s where s.kop = v_kop
                  union all select 'OSF', s.osf1, false from gmina._mlz s where s.kop = v_kop
                  union all select 'OSF', s.osf2, false from gmina._mlz s where s.kop = v_kop
                  union all select 'JDR', s.jdr, false from gmina._udz s where s.kop = v_kop
                  union all select s.podmiot_klasa, s.podmiot, false from gmina._udz s
                             where s.kop = v_kop) y(klasa, id_ob, wlasny)
           where y.klasa is not null and y.id_ob is not null
           group by y.klasa, y.id_ob) x
      left join gmina.klucz k on k.klasa = x.klasa and k.id_ob = x.id_ob),
  n as (
    select x.klasa, x.id_ob, x.nowy,
           case when x.nowy
                then v_pierwszy - 1 + count(*) filter (where x.nowy) over (rows unbounded preceding)
                else x.kod end as kod
      from x)
  insert into pg_temp.swde_k (klasa, id_ob, kod, nowy)
  select n.klasa, n.id_ob, n.kod, n.nowy from n;
  set local enable_sort = on;
  insert into gmina.klucz (klasa, id_ob, kod)
  select n.klasa, n.id_ob, n.kod from pg_temp.swde_k n where n.nowy;
  get diagnostics v_nowe = row_count;
  if v_nowe > 0 then
    perform setval('gmina.seq_klucz', v_pierwszy + v_nowe - 1);
  end if;

  -- A precinct the land register holds under another unit.
  if exists (select 1
               from gmina._obr s
               join pg_temp.swde_k ko on ko.klasa = 'OBR' and ko.id_ob = s.id_ob
               join gmina.obreby o on o.kod = ko.kod
               left join pg_temp.swde_k kj on kj.klasa = 'JEW' and kj.id_ob = s.jew
              where s.kop = v_kop and o.kje is distinct from kj.kod) then
    drop table pg_temp.swde_k;
    return 2;
  end if;

  -- Units.
  update gmina._jew s set status = 1 where s.kop = v_kop and s.id_ob is not null;
  insert into gmina.je (kod, teryt, nazwa)
  select distinct on (k.kod) k.kod, s.teryt, s.nazwa
    from gmina._jew s join pg_temp.swde_k k on k.klasa = 'JEW' and k.id_ob = s.id_ob
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set teryt = excluded.teryt, nazwa = excluded.nazwa;

  -- Precincts of a known unit.
  update gmina._obr s set status = 1
    from pg_temp.swde_k k join gmina.je j on j.kod = k.kod
   where s.kop = v_kop and k.klasa = 'JEW' and k.id_ob = s.jew and s.id_ob is not null;
  insert into gmina.obreby (kod, kje, wyr, numer, nazwa)
  select distinct on (k.kod) k.kod, kj.kod, 'N', s.numer, s.nazwa
    from gmina._obr s
    join pg_temp.swde_k k on k.klasa = 'OBR' and k.id_ob = s.id_ob
    join pg_temp.swde_k kj on kj.klasa = 'JEW' and kj.id_ob = s.jew
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set kje = excluded.kje, numer = excluded.numer, nazwa = excluded.nazwa;

  -- Registration units. The large classes mark their staged rows taken and
  -- write them in one statement, each row joined with its key as it is
  -- marked (every identifier staged has one); an object under a new key is
  -- inserted plainly (no row can hold a key of the new block), one under a
  -- key of an earlier load replaces that row.
  with w as (
    update gmina._jdr s set status = 1
      from pg_temp.swde_k k
     where s.kop = v_kop and s.id_ob is not null and k.klasa = 'JDR' and k.id_ob = s.id_ob
    returning k.kod, k.nowy, s.tjr, s.numer),
  j as (select distinct on (w.kod) w.kod, w.nowy, w.tjr, w.numer from w),
  nowe as (
    insert into gmina.jr (kod, rodzaj, numer) select j.kod, j.tjr, j.numer from j where j.nowy)
  insert into gmina.jr (kod, rodzaj, numer)
  select j.kod, j.tjr, j.numer from j where not j.nowy
  on conflict (kod) do update set rodzaj = excluded.rodzaj, numer = excluded.numer;

  -- Parcels of a known precinct and registration unit, with their map sheets.
  -- The map sheets are written before the parcels are checked against them,
  -- at the end of the statement.
  with w as (
    update gmina._dze s set status = 1
      from pg_temp.swde_k ko, gmina.obreby o, pg_temp.swde_k kj, gmina.jr j
     where s.kop = v_kop and s.id_ob is not null and s.n1 is not null
       and ko.klasa = 'OBR' and ko.id_ob = s.obr and o.kod = ko.kod
       and kj.klasa = 'JDR' and kj.id_ob = s.jdr and j.kod = kj.kod
    returning s.id_ob, s.obr, s.arkusz, s.n1, s.n2, s.pow, s.dokl, ko.kod as ko, kj.kod as kjr),
  arkusze as (
    insert into gmina.dz_arkusz (kod, ko, tresc)
    select distinct on (ka.kod) ka.kod, w.ko, w.arkusz
      from w join pg_temp.swde_k ka on ka.klasa = 'ARK' and ka.id_ob = w.obr || '|' || w.arkusz
    on conflict (kod) do nothing),
  d as (
    select distinct on (k.kod) k.kod, k.nowy, w.ko, w.n1, w.n2, ka.kod as kar, w.pow,
           coalesce(w.dokl, 2) as dokl, w.kjr
      from w
      join pg_temp.swde_k k on k.klasa = 'DZE' and k.id_ob = w.id_ob
      left join pg_temp.swde_k ka on ka.klasa = 'ARK' and ka.id_ob = w.obr || '|' || w.arkusz),
  nowe as (
    insert into gmina.dzialka (kod, ko, n1, n2, kar, pow, dokl, kjr)
    select d.kod, d.ko, d.n1, d.n2, d.kar, d.pow, d.dokl, d.kjr from d where d.nowy)
  insert into gmina.dzialka (kod, ko, n1, n2, kar, pow, dokl, kjr)
  select d.kod, d.ko, d.n1, d.n2, d.kar, d.pow, d.dokl, d.kjr from d where not d.nowy
  on conflict (kod) do update
     set ko = excluded.ko, n1 = excluded.n1, n2 = excluded.n2, kar = excluded.kar,
         pow = excluded.pow, dokl = excluded.dokl, kjr = excluded.kjr, kz = null;

  -- Buildings on known parcels, premises in known buildings.
  update gmina._bud s set status = 1
    from pg_temp.swde_k kd join gmina.dzialka d on d.kod = kd.kod
   where s.kop = v_kop and s.id_ob is not null and kd.klasa = 'DZE' and kd.id_ob = s.dze;
  insert into gmina.budynek (kod, dzialka)
  select distinct on (k.kod) k.kod, kd.kod
    from gmina._bud s
    join pg_temp.swde_k k on k.klasa = 'BUD' and k.id_ob = s.id_ob
    join pg_temp.swde_k kd on kd.klasa = 'DZE' and kd.id_ob = s.dze
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set dzialka = excluded.dzialka;
  update gmina._lkl s set status = 1
    from pg_temp.swde_k kb join gmina.budynek b on b.kod = kb.kod
   where s.kop = v_kop and s.id_ob is not null and kb.klasa = 'BUD' and kb.id_ob = s.bud;
  insert into gmina.lokal (kod, budynek)
  select distinct on (k.kod) k.kod, kb.kod
    from gmina._lkl s
    join pg_temp.swde_k k on k.klasa = 'LKL' and k.id_ob = s.id_ob
    join pg_temp.swde_k kb on kb.klasa = 'BUD' and kb.id_ob = s.bud
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set budynek = excluded.budynek;

  -- Natural persons.
  with w as (
    update gmina._osf s set status = 1
      from pg_temp.swde_k k
     where s.kop = v_kop and s.id_ob is not null and k.klasa = 'OSF' and k.id_ob = s.id_ob
    returning k.kod, k.nowy, s.nazwisko, s.imie1, s.imie2, s.imieo, s.imiem, s.plec, s.pesel,
              s.miasto, s.ulica, s.nrd, s.nrm, s.kod_p),
  o as (
    select distinct on (w.kod) w.kod, w.nowy, w.nazwisko, w.imie1, w.imie2, w.imieo, w.imiem,
           w.plec, w.pesel, w.miasto, w.ulica, w.nrd, w.nrm, w.kod_p
      from w),
  nowe as (
    insert into gmina.osf (kod, nazwisko, imie1, imie2, imieo, imiem, plec, pesel, miasto, ulica,
                           nrd, nrm, kod_p)
    select o.kod, o.nazwisko, o.imie1, o.imie2, o.imieo, o.imiem, o.plec, o.pesel, o.miasto,
           o.ulica, o.nrd, o.nrm, o.kod_p
      from o where o.nowy)
  insert into gmina.osf (kod, nazwisko, imie1, imie2, imieo, imiem, plec, pesel, miasto, ulica,
                         nrd, nrm, kod_p)
  select o.kod, o.nazwisko, o.imie1, o.imie2, o.imieo, o.imiem, o.plec, o.pesel, o.miasto,
         o.ulica, o.nrd, o.nrm, o.kod_p
    from o where not o.nowy
  on conflict (kod) do update
     set nazwisko = excluded.nazwisko, imie1 = excluded.imie1, imie2 = excluded.imie2,
         imieo = excluded.imieo, imiem = excluded.imiem, plec = excluded.plec,
         pesel = excluded.pesel, miasto = excluded.miasto, ulica = excluded.ulica,
         nrd = excluded.nrd, nrm = excluded.nrm, kod_p = excluded.kod_p;

  -- Institutions and legal persons, then group entities.
  update gmina._ins s set status = 1 where s.kop = v_kop and s.id_ob is not null;
  update gmina._osz s set status = 1 where s.kop = v_kop and s.id_ob is not null;
  insert into gmina.osp (kod, rodzaj, nazwa, regon, nip, miasto, ulica, nrd, nrm, kod_p)
  select distinct on (k.kod) k.kod, s.rodzaj, s.nazwa, s.regon, s.nip, s.miasto, s.ulica, s.nrd,
         s.nrm, s.kod_p
    from gmina._ins s join pg_temp.swde_k k on k.klasa = 'INS' and k.id_ob = s.id_ob
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update
     set rodzaj = excluded.rodzaj, nazwa = excluded.nazwa, regon = excluded.regon,
         nip = excluded.nip, miasto = excluded.miasto, ulica = excluded.ulica,
         nrd = excluded.nrd, nrm = excluded.nrm, kod_p = excluded.kod_p;
  insert into gmina.osp (kod, rodzaj, nazwa)
  select distinct on (k.kod) k.kod, s.rodzaj, s.nazwa
    from gmina._osz s join pg_temp.swde_k k on k.klasa = 'OSZ' and k.id_ob = s.id_ob
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set rodzaj = excluded.rodzaj, nazwa = excluded.nazwa;

  -- Marriages of two known natural persons.
  update gmina._mlz s set status = 1
    from pg_temp.swde_k k1, gmina.osf o1, pg_temp.swde_k k2, gmina.osf o2
   where s.kop = v_kop and s.id_ob is not null
     and k1.klasa = 'OSF' and k1.id_ob = s.osf1 and o1.kod = k1.kod
     and k2.klasa = 'OSF' and k2.id_ob = s.osf2 and o2.kod = k2.kod;
  insert into gmina.malz (kod, osoba1, osoba2)
  select distinct on (k.kod) k.kod, k1.kod, k2.kod
    from gmina._mlz s
    join pg_temp.swde_k k on k.klasa = 'MLZ' and k.id_ob = s.id_ob
    join pg_temp.swde_k k1 on k1.klasa = 'OSF' and k1.id_ob = s.osf1
    join pg_temp.swde_k k2 on k2.klasa = 'OSF' and k2.id_ob = s.osf2
   where s.kop = v_kop and s.status = 1
  on conflict (kod) do update set osoba1 = excluded.osoba1, osoba2 = excluded.osoba2;

  -- The members of the staged groups, as the file lists them now.
  delete from gmina.sklad g
   using gmina._osz s join pg_temp.swde_k k on k.klasa = 'OSZ' and k.id_ob = s.id_ob
   where s.kop = v_kop and s.status = 1 and g.kgr = k.kod;
  insert into gmina.sklad (kgr, osoba, rodzaj)
  select distinct k.kod, km.kod,
         case km.klasa when 'OSF' then 0 when 'MLZ' then 1 else coalesce(p.rodzaj, 40) end
    from gmina._osz s
    join pg_temp.swde_k k on k.klasa = 'OSZ' and k.id_ob = s.id_ob
    cross join lateral unnest(s.sklad) c(czlonek)
    join pg_temp.swde_k km on km.klasa = split_part(c.czlonek, ':', 1)
                  and km.id_ob = substr(c.czlonek, position(':' in c.czlonek) + 1)
    left join gmina.osp p on km.klasa = 'INS' and p.kod = km.kod
   where s.kop = v_kop and s.status = 1
     and (km.klasa <> 'OSF' or exists (select 1 from gmina.osf o where o.kod = km.kod))
     and (km.klasa <> 'MLZ' or exists (select 1 from gmina.malz m where m.kod = km.kod))
     and (km.klasa <> 'INS' or p.kod is not null);

  -- Holdings of a known registration unit and holder, each resolved once,
  -- with the kind of its holder (looked up only for institutions and groups).
  create temp table pg_temp.swde_udz (
    id_ob varchar(60), jr integer, osoba integer, rodzaj integer, kch integer, ul integer,
    um integer, grupa integer) on commit drop;
  with wziete as (
    update gmina._udz s set status = 1
      from pg_temp.swde_k kj, gmina.jr j, pg_temp.swde_k kp
     where s.kop = v_kop and s.id_ob is not null
       and kj.klasa = 'JDR' and kj.id_ob = s.jdr and j.kod = kj.kod
       and kp.klasa = s.podmiot_klasa and kp.id_ob = s.podmiot
       and case s.podmiot_klasa
             when 'OSF' then exists (select 1 from gmina.osf o where o.kod = kp.kod)
             when 'MLZ' then exists (select 1 from gmina.malz m where m.kod = kp.kod)
             else s.podmiot_klasa in ('INS', 'OSZ')
                  and exists (select 1 from gmina.osp p where p.kod = kp.kod)
           end
    returning s.id_ob, j.kod, kp.kod,
              case s.podmiot_klasa when 'OSF' then 0 when 'MLZ' then 1
                   else coalesce((select p.rodzaj from gmina.osp p where p.kod = kp.kod), 40) end,
              s.kch, s.ul, s.um, s.grupa)
  insert into pg_temp.swde_udz select * from wziete;

  -- One holding per parcel of the unit, keyed by the holding and the parcel;
  -- the new keys and the holdings are written in the same pass.
  -- The units' parcels come by the index from a land register of hundreds
  -- of thousands, not by reading it whole.
  set local enable_nestloop = on;
  v_pierwszy := nextval('gmina.seq_klucz');
  -- The key a holding already has is read by the whole identifier, one by
  -- one: as a join, a planner that takes gmina.klucz for empty (its figures
  -- are not yet those of the keys just written) may look it up by the class
  -- alone and read every holding's key for each row, for minutes. Kept as
  -- it is read, so that each is looked up once. A parcel numbered in this
  -- load (its key is of this load's block) has no holding keys: a holding
  -- gets its key only after its parcel has one, and gmina.klucz forgets
  -- keys only all at once.
  with x as materialized (
    select x.id_ob,
           case when x.dzialka < v_blok
                then (select ku.kod from gmina.klucz ku where ku.klasa = 'UDZ' and ku.id_ob = x.id_ob)
           end as kod,
           x.dzialka, x.osoba, x.rodzaj, x.kch, x.ul, x.um, x.grupa
      from (select u.id_ob || '|' || kd.id_ob as id_ob, d.kod as dzialka, u.osoba, u.rodzaj,
                   u.kch, u.ul, u.um, u.grupa
              from pg_temp.swde_udz u
              join gmina.dzialka d on d.kjr = u.jr
              join gmina.klucz kd on kd.klasa = 'DZE' and kd.kod = d.kod) x),
  n as (
    select x.id_ob, x.kod is null as nowy,
           case when x.kod is null
                then v_pierwszy - 1 + count(*) filter (where x.kod is null) over (rows unbounded preceding)
                else x.kod end as kod,
           x.dzialka, x.osoba, x.rodzaj, x.kch, x.ul, x.um, x.grupa
      from x),
  klucze as (
    insert into gmina.klucz (klasa, id_ob, kod)
    select 'UDZ', n.id_ob, n.kod from n where n.nowy
    returning 1),
  nowe as (
    insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)
    select n.kod, n.dzialka, n.osoba, n.rodzaj, n.kch, n.ul, n.um, n.grupa
      from n where n.nowy order by n.kod),
  stare as (
    insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)
    select n.kod, n.dzialka, n.osoba, n.rodzaj, n.kch, n.ul, n.um, n.grupa
      from n where not n.nowy order by n.kod
    on conflict (kod) do update
       set dzialka = excluded.dzialka, osoba = excluded.osoba, rodzaj = excluded.rodzaj,
           kch = excluded.kch, ul = excluded.ul, um = excluded.um, grupa = excluded.grupa)
  select count(*) into v_nowe from klucze;
  set local enable_nestloop = off;
  if v_nowe > 0 then
    perform setval('gmina.seq_klucz', v_pierwszy + v_nowe - 1);
  end if;

  drop table pg_temp.swde_k, pg_temp.swde_udz;
  return 0;
end $$;

-- The joins of tens of thousands of fresh rows hash in memory. The planner
-- has no statistics of the fresh staging and temporary rows and takes them
-- for a handful: it would join them one by one (a nested loop over a
-- sequential scan takes minutes), and analysing them all costs more than
-- the joins. A statement that wants otherwise sets its own with SET LOCAL,
-- which the function's settings undo when it returns.
alter function SWDEI_dopisz_OBREB_NOWY(integer) set jit = off;
alter function SWDEI_dopisz_OBREB_NOWY(integer) set work_mem = '64MB';
alter function SWDEI_dopisz_OBREB_NOWY(integer) set enable_nestloop = off;
alter function SWDEI_dopisz_OBREB_NOWY(integer) set enable_sort = on;

-- The load changes the land register as a whole: the administrators alone,
-- checked inside each function as well.
select db_function_right('swdei_zablokuj', 'm_adm');
select db_function_right('swdei_odblokuj', 'm_adm');
select db_function_right('swdei_porzuc_wszystkie', 'm_adm');
select db_function_right('gmina_usun', 'm_adm');
select db_function_right('swdei_dopisz_obreb_nowy', 'm_adm');

-- The objects a load rejected, listed for its report: emptied before a series
-- of files, filled from the staged objects of each file that stayed out
-- (status 0), in the load's transaction.
create or replace function SWDEI_usun_odrzucone() returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform public.swdei_sprawdz();
  delete from gmina.t_bledy b where b.kod in (1, 2, 3, 4);
  return 0;
end $$;

create or replace function SWDEI_zapisz_odrzucone(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
begin
  perform public.swdei_sprawdz();
  insert into gmina.t_bledy (linia, kop, kod)
  select s.id_ob, 0, 1 from gmina._dze s where s.kop = v_kop and s.status = 0
  union all
  select s.id_ob, 0, 2 from gmina._bud s where s.kop = v_kop and s.status = 0
  union all
  select s.id_ob, 0, 3 from gmina._lkl s where s.kop = v_kop and s.status = 0
  union all
  select s.id_ob, 0, 4 from gmina._bud s where s.kop = v_kop and s.status = 0;
  return 0;
end $$;
select db_function_right('swdei_usun_odrzucone', 'm_adm');
select db_function_right('swdei_zapisz_odrzucone', 'm_adm');
