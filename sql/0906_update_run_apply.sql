-- Update runs from the land register, the steps after the review: applying
-- the marked persons and parcels, ending the run, abandoning it, and the
-- initial load of an empty register as one whole run (the run, its buffers
-- and the helpers are in 0900_update_runs.sql, its preparing in
-- 0903_update_run_prepare.sql).

-- ---- Applying a run ------------------------------------------------------------------

-- IMP_PRZYWROC_DZIALKI(kop) -> number of parcels restored. Run at krok 1;
-- changes no krok. Brings back into the stock (kz null, kz2 = the run) the
-- latest removed register row of every buffered parcel marked Przywrocic
-- that the register holds only as removed; its buffer row then names it
-- (kd1, jest 1, zNumer/zPow against it), so the parcel step does not add the
-- parcel again. Abandoning the run removes the parcels again.
create or replace function IMP_PRZYWROC_DZIALKI(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_ile integer;
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok(v_kop, array[1]);
  select array_agg('m_dzialka'::text), array_agg(r.kod) into v_tabele, v_kody
     from public.IMP_DZIALKA i
     join public.M_DZIALKA r on r.kodSIT = i.kd and r.kz is not null
    where i.kop = v_kop and i.Przywrocic = 1 and i.kd1 is null;
  perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);
  perform public.imp_zablokuj_wiersze(v_tabele, v_kody);
  with cel as (
    select distinct on (i.kd) i.kod as ikod, r.kod as kd
      from public.IMP_DZIALKA i
      join public.M_DZIALKA r on r.kodSIT = i.kd and r.kz is not null
     where i.kop = v_kop and i.Przywrocic = 1 and i.kd1 is null
       and not exists (select 1 from public.M_DZIALKA c where c.kodSIT = i.kd and c.kz is null)
     order by i.kd, r.datax desc nulls last, r.kod desc
  ), wersja as (
    insert into public.IMP_WERSJA (kop, tabela, kod, wiersz)
    select v_kop, 'm_dzialka', r.kod, to_jsonb(r) from cel join public.M_DZIALKA r on r.kod = cel.kd
    on conflict on constraint imp_wersja_pkey do update set wiersz = excluded.wiersz
      where not (IMP_WERSJA.xmin = any (public.imp_zapisy(v_kop)))
  ), przywrocone as (
    update public.M_DZIALKA d set kz = null, kz2 = v_kop
      from cel where d.kod = cel.kd
    returning d.kod, d.ko, d.n1, d.n2, d.pow, d.arkusz
  )
  update public.IMP_DZIALKA i
     set kd1 = r.kod, jest = 1,
         zNumer = (r.n1 is distinct from i.n1 or r.n2 is distinct from i.n2
                   or (i.ko is not null and r.ko <> i.ko) or public.imp_rozne(r.arkusz, i.arkusz))::int,
         zPow = (r.pow <> i.pow)::int
    from cel join przywrocone r on r.kod = cel.kd
   where i.kod = cel.ikod;
  get diagnostics v_ile = row_count;
  perform public.imp_zapisano(v_kop);
  return v_ile;
end $$;

-- AKTUALIZACJA_OSOB(kop) -> number of register persons written. Run at krok 1;
-- leaves krok 2 (stan 1). Persons the register lacks are always added (the
-- holders of the parcel step need them): natural persons into M_OSF, legal
-- persons and group entities into M_OSP (kodSIT = the land-register key),
-- marriages of two register persons into M_GRUPA under a new person key,
-- a new group's members into M_GRUPA. Changed persons are written where the
-- buffer row is marked zapisac, only the parts whose z flag is set; a marked
-- group with other members gets its current member rows closed and the land
-- register's members added. Names go through the dictionaries as
-- slownik_nazwy keeps them, addresses through M_kod_adresu. Every row written
-- carries the run's change; the rows as they were are kept for IMP_PORZUC.
create or replace function AKTUALIZACJA_OSOB(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_fizyczna integer := (select min(s.kod) from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = 0);
  v_ile integer := 0;
  n integer;
  v_rodzaje text[];
  v_klucze text[];
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok(v_kop, array[1]);

  -- The register rows it changes or closes; refused first, holding
  -- nothing, when an open change has one.
  select array_agg(w.tabela order by w.n), array_agg(w.kod order by w.n) into v_tabele, v_kody
     from (select 1 as n, 'm_osf' as tabela, o.kodM as kod from public.IMP_OSOBA o
            where o.kop = v_kop and o.osoba_rodzajSIT = 0 and o.jest = 1 and o.zapisac = 1
           union all
           select 2, 'm_osp', o.kodM from public.IMP_OSOBA o
            where o.kop = v_kop and o.osoba_rodzajSIT not in (0, 1) and o.jest = 1 and o.zapisac = 1
           union all
           select 3, 'm_grupa', g.kod from public.IMP_OSOBA o join public.M_GRUPA g on g.kgr = o.kodM and g.kz is null
            where o.kop = v_kop and o.jest = 1 and o.zapisac = 1 and o.zSklad_spolki = 1) w;
  perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);

  -- What it will lock, taken first, in the one order of each: the saves'
  -- rows of the names, places and streets it looks up (clerks' saves wait
  -- on them), then the register rows it changes.
  select array_agg(k.rodzaj), array_agg(k.klucz) into v_rodzaje, v_klucze
     from (select 'slownik_nazwy' as rodzaj, x.typ || ':' || upper(nullif(btrim(x.nazwa), '') collate pl) as klucz
             from public.IMP_OSOBA o
            cross join lateral (values (16, o.nazwisko), (17, o.imie1), (17, o.imie2), (17, o.imieo),
                                       (17, o.imiem), (18, o.rejestr), (19, o.sad_rejestr)) x(typ, nazwa)
            where o.kop = v_kop and (o.jest is null or o.zapisac = 1)
              and (o.osoba_rodzajSIT = 0 and x.typ in (16, 17) or o.osoba_rodzajSIT not in (0, 1) and x.typ in (18, 19))
           union
           select 'imp_kod_adresu', upper(btrim(a.miasto) collate pl) from public.IMP_OSOBA a
            where a.kop = v_kop and (a.jest is null or a.zapisac = 1 and a.zAdres = 1) and a.osoba_rodzajSIT <> 1
           union
           select 'M_kod_adresu', u.kod::text
             from (select distinct nullif(btrim(o.miasto), '') as miasto, nullif(btrim(o.teryt), '') as teryt,
                          coalesce(btrim(o.ulica), '') as ulica
                     from public.IMP_OSOBA o
                    where o.kop = v_kop and (o.jest is null or o.zapisac = 1 and o.zAdres = 1)
                      and o.osoba_rodzajSIT <> 1) a
             cross join lateral (select m.kod from public.M_miasto m
                                  where (a.teryt is not null and m.teryt = a.teryt)
                                     or upper(m.nazwa) = upper(a.miasto collate pl)
                                  order by (a.teryt is not null and m.teryt = a.teryt) desc, m.kod limit 1) m
             cross join lateral (select u.kod from public.M_ULICA u
                                  where u.km = m.kod and upper(coalesce(u.nazwa, '')) = upper(a.ulica collate pl)
                                  order by u.kod limit 1) u) k;
  perform public.imp_zablokuj_wiersze(v_tabele, v_kody, v_rodzaje, v_klucze);

  -- Working tables made afresh by this call (never ones of the caller's).
  perform public.tymczasowe_wolne(array['imp_do_zapisu', 'imp_do_zapisu_pkey', 'imp_nazwy',
                                        'imp_nazwy_pkey', 'imp_adresy', 'imp_adresy_pkey']);
  -- The rows of the run to write: new ones, and marked changes.
  create temp table pg_temp.imp_do_zapisu (ikod integer primary key) on commit drop;
  insert into pg_temp.imp_do_zapisu
  select o.kod from public.IMP_OSOBA o
   where o.kop = v_kop and (o.jest is null or o.zapisac = 1);

  -- Dictionary keys of every name, register and court the rows use, and
  -- their address keys.
  -- Whether a name is new is read before it is added: the statement does
  -- not see the rows slownik_nazwy writes under it.
  create temp table pg_temp.imp_nazwy (klucz text primary key, kod integer, nowa boolean)
    on commit drop;
  insert into pg_temp.imp_nazwy
  select public.imp_klucz_nazwy(t.typ, t.nazwa), public.slownik_nazwy_wpis(t.typ, t.nazwa),
         not exists (select 1 from public.M_SLOWNIK s
                      where s.typ = t.typ and upper(s.opis) = upper(t.nazwa collate pl))
    from (select distinct on (public.imp_klucz_nazwy(x.typ, x.nazwa)) x.typ, btrim(x.nazwa) as nazwa
            from public.IMP_OSOBA o
            join pg_temp.imp_do_zapisu w on w.ikod = o.kod
           cross join lateral (values (16, o.nazwisko), (17, o.imie1), (17, o.imie2), (17, o.imieo),
                                      (17, o.imiem), (18, o.rejestr), (19, o.sad_rejestr)) x(typ, nazwa)
           where o.osoba_rodzajSIT = 0 and x.typ in (16, 17) and nullif(btrim(x.nazwa), '') is not null
              or o.osoba_rodzajSIT not in (0, 1) and x.typ in (18, 19)
                 and nullif(btrim(x.nazwa), '') is not null) t;
  insert into public.IMP_NOWE (kop, tabela, kod)
  select v_kop, 'm_slownik', k.kod from pg_temp.imp_nazwy k where k.nowa and k.kod is not null
  on conflict do nothing;

  create temp table pg_temp.imp_adresy (ikod integer primary key, ka integer) on commit drop;
  with adresy as (
    select a.*, public.imp_kod_adresu(a.miasto, a.teryt, a.ulica, a.nrd, a.kod_p, v_kop) as ka
      from (select distinct btrim(o.miasto) as miasto, nullif(btrim(o.teryt), '') as teryt,
                   coalesce(btrim(o.ulica), '') as ulica, nullif(btrim(o.nrd), '') as nrd,
                   nullif(btrim(o.kod_p), '') as kod_p
              from public.IMP_OSOBA o join pg_temp.imp_do_zapisu w on w.ikod = o.kod
             where o.osoba_rodzajSIT <> 1 and nullif(btrim(o.miasto), '') is not null
               and (o.jest is null or o.zAdres = 1)) a
  )
  insert into pg_temp.imp_adresy
  select o.kod, coalesce(a.ka, 0)
    from public.IMP_OSOBA o join pg_temp.imp_do_zapisu w on w.ikod = o.kod
    left join adresy a on a.miasto = btrim(o.miasto)
                      and a.teryt is not distinct from nullif(btrim(o.teryt), '')
                      and a.ulica = coalesce(btrim(o.ulica), '')
                      and a.nrd is not distinct from nullif(btrim(o.nrd), '')
                      and a.kod_p is not distinct from nullif(btrim(o.kod_p), '')
   where o.osoba_rodzajSIT <> 1;

  -- New natural persons. Their keys are drawn into the buffer first, so
  -- that the buffer names them without a join of fresh rows (the planner
  -- knows nothing yet of rows written in this transaction).
  update public.IMP_OSOBA o set kodM = public.new_person_key()
   where o.kop = v_kop and o.osoba_rodzajSIT = 0 and o.jest is null;
  insert into public.M_OSF (kod, kodSIT, kn, ki1, ki2, kio, kim, plec, pesel, rodzaj, dokument, obywatel,
                     ka, nrm, kz1)
  select o.kodM, o.osoba,
         (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(16, o.nazwisko)),
         (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imie1)),
         (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imie2)),
         (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imieo)),
         (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imiem)),
         o.plec, nullif(btrim(o.pesel), ''), coalesce(o.rodzaj_dok, 0),
         nullif(btrim(o.dokument), ''), nullif(btrim(o.obywatel), ''),
         coalesce(a.ka, 0), nullif(btrim(o.nrm), ''), v_kop
    from public.IMP_OSOBA o
    left join pg_temp.imp_adresy a on a.ikod = o.kod
   where o.kop = v_kop and o.osoba_rodzajSIT = 0 and o.jest is null;
  get diagnostics n = row_count;
  v_ile := v_ile + n;

  -- Marked changes of natural persons, the rows as they were kept first.
  insert into public.IMP_WERSJA (kop, tabela, kod, wiersz)
  select v_kop, 'm_osf', f.kod, to_jsonb(f)
    from public.IMP_OSOBA o join public.M_OSF f on f.kod = o.kodM
   where o.kop = v_kop and o.osoba_rodzajSIT = 0 and o.jest = 1 and o.zapisac = 1
  on conflict on constraint imp_wersja_pkey do update set wiersz = excluded.wiersz
    where not (IMP_WERSJA.xmin = any (public.imp_zapisy(v_kop)));
  update public.M_OSF f
     set kn = case when o.zNazwisko = 1
                   then (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(16, o.nazwisko))
                   else f.kn end,
         ki1 = case when o.zImiona = 1
                    then (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imie1))
                    else f.ki1 end,
         ki2 = case when o.zImiona = 1
                    then (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imie2))
                    else f.ki2 end,
         kio = case when o.zRodzice = 1
                    then (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imieo))
                    else f.kio end,
         kim = case when o.zRodzice = 1
                    then (select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(17, o.imiem))
                    else f.kim end,
         ka = case when o.zAdres = 1 then coalesce(a.ka, 0) else f.ka end,
         nrm = case when o.zAdres = 1 then nullif(btrim(o.nrm), '') else f.nrm end,
         pesel = case when o.zPesel = 1 then nullif(btrim(o.pesel), '') else f.pesel end,
         rodzaj = case when o.zID = 1 then coalesce(o.rodzaj_dok, 0) else f.rodzaj end,
         dokument = case when o.zID = 1 then nullif(btrim(o.dokument), '') else f.dokument end,
         obywatel = case when o.zID = 1 then nullif(btrim(o.obywatel), '') else f.obywatel end,
         kz2 = v_kop
    from public.IMP_OSOBA o
    left join pg_temp.imp_adresy a on a.ikod = o.kod
   where o.kop = v_kop and o.osoba_rodzajSIT = 0 and o.jest = 1 and o.zapisac = 1
     and f.kod = o.kodM;
  get diagnostics n = row_count;
  v_ile := v_ile + n;

  -- New legal persons and group entities, their keys drawn first too.
  update public.IMP_OSOBA o set kodM = public.new_person_key()
   where o.kop = v_kop and o.osoba_rodzajSIT not in (0, 1) and o.jest is null;
  insert into public.M_OSP (kod, kodSIT, rodzaj_osoby, nazwa, ka, nrl, regon, nip, rejestr, nr_rejestr,
                     sad_rejestr, polska, kz1)
  select o.kodM, o.osoba,
         (select s.kod from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = o.osoba_rodzajSIT
           order by s.kod limit 1),
         left(nullif(btrim(o.nazwisko), ''), 150), coalesce(a.ka, 0), left(nullif(btrim(o.nrm), ''), 5),
         nullif(btrim(o.regon), ''), nullif(btrim(o.nip), ''),
         coalesce((select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(18, o.rejestr)), 0),
         nullif(btrim(o.nr_rejestr), ''),
         coalesce((select k.kod from pg_temp.imp_nazwy k where k.klucz = public.imp_klucz_nazwy(19, o.sad_rejestr)), 0),
         coalesce(o.polska, 1), v_kop
    from public.IMP_OSOBA o
    left join pg_temp.imp_adresy a on a.ikod = o.kod
   where o.kop = v_kop and o.osoba_rodzajSIT not in (0, 1) and o.jest is null;
  get diagnostics n = row_count;
  v_ile := v_ile + n;

  -- Marked changes of legal persons and group entities.
  insert into public.IMP_WERSJA (kop, tabela, kod, wiersz)
  select v_kop, 'm_osp', p.kod, to_jsonb(p)
    from public.IMP_OSOBA o join public.M_OSP p on p.kod = o.kodM
   where o.kop = v_kop and o.osoba_rodzajSIT not in (0, 1) and o.jest = 1 and o.zapisac = 1
  on conflict on constraint imp_wersja_pkey do update set wiersz = excluded.wiersz
    where not (IMP_WERSJA.xmin = any (public.imp_zapisy(v_kop)));
  update public.M_OSP p
     set nazwa = case when o.zNazwisko = 1 then left(nullif(btrim(o.nazwisko), ''), 150) else p.nazwa end,
         ka = case when o.zAdres = 1 then coalesce(a.ka, 0) else p.ka end,
         nrl = case when o.zAdres = 1 then left(nullif(btrim(o.nrm), ''), 5) else p.nrl end,
         regon = case when o.zID = 1 then nullif(btrim(o.regon), '') else p.regon end,
         nip = case when o.zID = 1 then nullif(btrim(o.nip), '') else p.nip end,
         rejestr = case when o.zSad = 1
                        then coalesce((select k.kod from pg_temp.imp_nazwy k
                                        where k.klucz = public.imp_klucz_nazwy(18, o.rejestr)), 0)
                        else p.rejestr end,
         nr_rejestr = case when o.zSad = 1 then nullif(btrim(o.nr_rejestr), '') else p.nr_rejestr end,
         sad_rejestr = case when o.zSad = 1
                            then coalesce((select k.kod from pg_temp.imp_nazwy k
                                            where k.klucz = public.imp_klucz_nazwy(19, o.sad_rejestr)), 0)
                            else p.sad_rejestr end,
         polska = case when o.zSad = 1 then coalesce(o.polska, 1) else p.polska end,
         kz2 = v_kop
    from public.IMP_OSOBA o
    left join pg_temp.imp_adresy a on a.ikod = o.kod
   where o.kop = v_kop and o.osoba_rodzajSIT not in (0, 1) and o.jest = 1 and o.zapisac = 1
     and p.kod = o.kodM;
  get diagnostics n = row_count;
  v_ile := v_ile + n;

  -- New marriages of two register persons, under new person keys; the
  -- pairs are locked as a clerk's marriage save locks them, so that the two
  -- do not make one pair's marriage at once.
  perform public.malzenstwa_zablokuj(array_agg(f1.kodM), array_agg(f2.kodM))
    from public.IMP_OSOBA o
    join gmina.malz m on m.kod = o.osoba
    join public.V_IMP_OSOBY f1 on f1.klasa = 'F' and f1.osoba = m.osoba1
    join public.V_IMP_OSOBY f2 on f2.klasa = 'F' and f2.osoba = m.osoba2
   where o.kop = v_kop and o.osoba_rodzajSIT = 1 and o.jest is null and f1.kodM <> f2.kodM;
  with malz as (
    select o.kod as ikod, public.new_person_key() as kgr, f1.kodM as a, f2.kodM as b
      from public.IMP_OSOBA o
      join gmina.malz m on m.kod = o.osoba
      join public.V_IMP_OSOBY f1 on f1.klasa = 'F' and f1.osoba = m.osoba1
      join public.V_IMP_OSOBY f2 on f2.klasa = 'F' and f2.osoba = m.osoba2
     where o.kop = v_kop and o.osoba_rodzajSIT = 1 and o.jest is null and f1.kodM <> f2.kodM
  ), czlonkowie as (
    insert into public.M_GRUPA (kgr, osoba, rodzaj_osoby, kz1)
    select m.kgr, x.osoba, v_fizyczna, v_kop
      from malz m cross join lateral (values (m.a), (m.b)) x(osoba)
  )
  update public.IMP_OSOBA o set kodM = malz.kgr from malz where o.kod = malz.ikod;
  get diagnostics n = row_count;
  v_ile := v_ile + n;

  -- Members of new groups and of marked groups whose members changed.
  update public.M_GRUPA g set kz = v_kop
    from public.IMP_OSOBA o
   where o.kop = v_kop and o.jest = 1 and o.zapisac = 1 and o.zSklad_spolki = 1
     and g.kgr = o.kodM and g.kz is null;
  insert into public.M_GRUPA (kgr, osoba, rodzaj_osoby, kz1)
  select o.kodM, r.kodM,
         (select s.kod from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = c.rodzaj order by s.kod limit 1),
         v_kop
    from public.IMP_OSOBA o
    join gmina.sklad c on c.kgr = o.osoba
    join public.V_IMP_OSOBY r on r.klasa = public.imp_klasa(c.rodzaj) and r.osoba = c.osoba
   where o.kop = v_kop and public.klasa_osoby(o.osoba_rodzajSIT) = 'G' and o.kodM is not null
     and (o.jest is null or (o.zapisac = 1 and o.zSklad_spolki = 1));

  drop table pg_temp.imp_do_zapisu, pg_temp.imp_nazwy, pg_temp.imp_adresy;
  update public.IMPORT i set krok = 2, stan = 1 where i.kod = v_kop;
  perform public.imp_zapisano(v_kop);
  return v_ile;
end $$;

-- AKTUALIZACJA_DZIALKI(kop) -> number of new parcels and marked holders
-- skipped (kept in the run's pominiete_dzialki and pominiete_podmioty, for
-- the clerk). Run at krok 2; leaves krok 3 (stan 1).
-- Applies to the register:
--   number (n1, n2, numer, sheet, precinct) and area changes of buffered
--   parcels, always;
--   new parcels, always, as the changed ones (the review lists both without
--   marks), kodSIT = the land-register key; a new parcel whose land-register
--   precinct has no register precinct is skipped;
--   vanished parcels marked zapisac: closed by the run, with their current
--   holders;
--   new holders marked zapisac on parcels the register now holds, with the
--   register person of their land-register person and the kinds of person
--   and holding mapped through M_SLOWNIK.kodSIT (typ 12, typ 6); one whose
--   parcel or person the register lacks is skipped;
--   holder changes marked zapisac (share, person and its kind, kind of
--   holding), each part where it changed; one whose new person the register
--   lacks is skipped; removed holders marked zapisac (closed).
create or replace function AKTUALIZACJA_DZIALKI(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_dzialki integer;
  v_podmioty integer;
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok(v_kop, array[2]);
  -- The rows it changes or closes, parcels before their holders (as a
  -- clerk's save takes them), each table in key order, before any write;
  -- refused first, holding nothing, when an open change has one.
  select array_agg(w.tabela order by w.n), array_agg(w.kod order by w.n) into v_tabele, v_kody
     from (select 1 as n, 'm_dzialka' as tabela, i.kd1 as kod from public.IMP_DZIALKA i
            where i.kop = v_kop and i.jest = 1 and (i.zNumer = 1 or i.zPow = 1)
           union all
           select 1, 'm_dzialka', u.kdM from public.IMP_DZIALKA_USUN u where u.kop = v_kop and u.zapisac = 1
           union all
           select 2, 'm_podmiot', p.kod from public.IMP_DZIALKA_USUN u
             join public.M_PODMIOT p on p.obiekt = u.kdM and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null
            where u.kop = v_kop and u.zapisac = 1
           union all
           select 2, 'm_podmiot', i.kod_podmM from public.IMP_PODMIOT i
            where i.kop = v_kop and i.jest = 1 and i.zapisac = 1
           union all
           select 2, 'm_podmiot', u.kod_podmM from public.IMP_PODMIOT_USUN u where u.kop = v_kop and u.zapisac = 1) w;
  perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);
  perform public.imp_zablokuj_wiersze(v_tabele, v_kody);

  update public.M_DZIALKA d
     set ko = coalesce(i.ko, d.ko), n1 = i.n1, n2 = i.n2, numer = left(i.numer, 20),
         arkusz = i.arkusz, pow = i.pow, dokl = coalesce(i.dokl, d.dokl), kz2 = v_kop
    from public.IMP_DZIALKA i
   where i.kop = v_kop and i.jest = 1 and (i.zNumer = 1 or i.zPow = 1)
     and d.kod = i.kd1 and d.kz is null;

  -- New parcels, their keys drawn into the buffer first (as for persons).
  update public.IMP_DZIALKA i set kd1 = nextval(pg_get_serial_sequence('public.m_dzialka', 'kod'))
   where i.kop = v_kop and i.jest is null and i.kd1 is null and i.ko is not null
     and not exists (select 1 from public.M_DZIALKA c where c.kodSIT = i.kd and c.kz is null);
  insert into public.M_DZIALKA (kod, kodSIT, ko, n1, n2, numer, arkusz, pow, dokl, wartosc, data_wyceny, kz1)
  select i.kd1, i.kd, i.ko, i.n1, i.n2, left(i.numer, 20), i.arkusz, i.pow, coalesce(i.dokl, 2),
         g.wartosc, g.data_wyceny, v_kop
    from public.IMP_DZIALKA i
    left join gmina.dzialka g on g.kod = i.kd
   where i.kop = v_kop and i.jest is null and i.kd1 is not null;
  select count(*) into v_dzialki from public.IMP_DZIALKA i
   where i.kop = v_kop and i.jest is null and i.ko is null;

  update public.M_PODMIOT p set kz = v_kop
    from public.IMP_DZIALKA_USUN u
   where u.kop = v_kop and u.zapisac = 1 and p.obiekt = u.kdM and p.rodzaj_obiekt = public.rodzaj_dzialka()
     and p.kz is null;
  update public.M_DZIALKA d set kz = v_kop
    from public.IMP_DZIALKA_USUN u
   where u.kop = v_kop and u.zapisac = 1 and d.kod = u.kdM and d.kz is null;

  -- Working tables made afresh by this call (never ones of the caller's).
  perform public.tymczasowe_wolne(array['imp_nowi_podmioci', 'imp_zmienieni_podmioci']);
  create temp table pg_temp.imp_nowi_podmioci
    (ikod integer, kd integer, osoba integer) on commit drop;
  insert into pg_temp.imp_nowi_podmioci
  select i.kod,
         (select min(d.kod) from public.M_DZIALKA d where d.kodSIT = i.obiekt and d.kz is null),
         r.kodM
    from public.IMP_PODMIOT i
    left join public.V_IMP_OSOBY r on r.klasa = public.imp_klasa(i.osoba_rodzajSIT) and r.osoba = i.osoba
   where i.kop = v_kop and i.jest is null and i.zapisac = 1
     and not exists (select 1 from public.M_PODMIOT c where c.kodSIT = i.kodSIT and c.kz is null);
  select count(*) into v_podmioty from pg_temp.imp_nowi_podmioci where kd is null or osoba is null;

  insert into public.M_PODMIOT (kodSIT, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um,
                         obiektSIT, grupa, kz1)
  select i.kodSIT, n.kd, 1, n.osoba,
         (select s.kod from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = i.osoba_rodzajSIT
           order by s.kod limit 1),
         (select s.kod from public.M_SLOWNIK s where s.typ = 6 and s.kodSIT = i.kch order by s.kod limit 1),
         i.ul, i.um, i.obiekt, i.grupa, v_kop
    from pg_temp.imp_nowi_podmioci n join public.IMP_PODMIOT i on i.kod = n.ikod
   where n.kd is not null and n.osoba is not null;

  -- Marked changed holders: the share, and the person and its kind or the
  -- kind of holding, each where it changed; a new person the register lacks
  -- skips the row, counted as for new holders.
  create temp table pg_temp.imp_zmienieni_podmioci
    (ikod integer, osoba integer) on commit drop;
  insert into pg_temp.imp_zmienieni_podmioci
  select i.kod, r.kodM
    from public.IMP_PODMIOT i
    left join (select r.klasa, r.osoba, min(r.kodM) as kodM from public.V_IMP_OSOBY r group by r.klasa, r.osoba) r
      on i.zOsoba = 1 and r.klasa = public.imp_klasa(i.osoba_rodzajSIT) and r.osoba = i.osoba
   where i.kop = v_kop and i.jest = 1 and i.zapisac = 1;
  v_podmioty := v_podmioty
                + (select count(*) from pg_temp.imp_zmienieni_podmioci n join public.IMP_PODMIOT i on i.kod = n.ikod
                    where i.zOsoba = 1 and n.osoba is null);
  update public.M_PODMIOT p
     set ul = case when i.zUdzial = 1 then i.ul else p.ul end,
         um = case when i.zUdzial = 1 then i.um else p.um end,
         osoba = coalesce(n.osoba, p.osoba),
         rodzaj_osoby = case when n.osoba is not null
                             then (select s.kod from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = i.osoba_rodzajSIT
                                    order by s.kod limit 1)
                             else p.rodzaj_osoby end,
         kch = case when i.zKch = 1
                    then coalesce((select s.kod from public.M_SLOWNIK s where s.typ = 6 and s.kodSIT = i.kch
                                    order by s.kod limit 1), p.kch)
                    else p.kch end,
         kz2 = v_kop
    from pg_temp.imp_zmienieni_podmioci n join public.IMP_PODMIOT i on i.kod = n.ikod
   where p.kod = i.kod_podmM and p.kz is null
     and (coalesce(i.zOsoba, 0) = 0 or n.osoba is not null);

  update public.M_PODMIOT p set kz = v_kop
    from public.IMP_PODMIOT_USUN u
   where u.kop = v_kop and u.zapisac = 1 and p.kod = u.kod_podmM and p.kz is null;

  drop table pg_temp.imp_nowi_podmioci, pg_temp.imp_zmienieni_podmioci;
  update public.IMPORT i set krok = 3, pominiete_dzialki = v_dzialki, pominiete_podmioty = v_podmioty
   where i.kod = v_kop;
  perform public.imp_zapisano(v_kop);
  return v_dzialki + v_podmioty;
end $$;

-- AKTUALIZACJA_PODMIOT_GRUPA(kop) -> number of holder rows regrouped. Run at
-- krok 3; leaves krok 4: the run (stan 2, data_koniec) and its change (stan 2)
-- are ended. Current register holders with a land-register key get the
-- registration group of their land-register holding.
create or replace function AKTUALIZACJA_PODMIOT_GRUPA(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_ile integer;
  v_tabele text[];
  v_kody integer[];
begin
  perform public.imp_krok(v_kop, array[3]);
  select array_agg('m_podmiot'::text), array_agg(p.kod) into v_tabele, v_kody
     from public.M_PODMIOT p join gmina.udzial u on u.kod = p.kodSIT
    where p.kz is null and p.grupa is distinct from u.grupa;
  perform public.imp_sprawdz_wolne(v_kop, v_tabele, v_kody);
  perform public.imp_zablokuj_wiersze(v_tabele, v_kody);
  update public.M_PODMIOT p set grupa = u.grupa, kz2 = v_kop
    from gmina.udzial u
   where p.kodSIT = u.kod and p.kz is null and p.grupa is distinct from u.grupa;
  get diagnostics v_ile = row_count;
  update public.IMPORT i set krok = 4, stan = 2, data_koniec = localtimestamp(3) where i.kod = v_kop;
  update public.M_ZMIANA z set stan = 2 where z.kod = v_kop;
  delete from public.T_RATY t where t.kop = v_kop;
  delete from public.IMP_NOWE n where n.kop = v_kop;
  return v_ile;
end $$;

-- Removes the names, places, streets and addresses run kop added that
-- nothing uses (after the run's persons are gone or put back): each set
-- compared with its users in one pass, never row by row. An address counts
-- as used by any register column ka.
create or replace function imp_usun_nowe_slowniki(kop integer) returns void
  language plpgsql as $$
declare
  v_kop constant integer := kop;
  v_uzyte text;
begin
  select string_agg(format(' except select x.%I from public.%I x', c.column_name, c.table_name), '')
    into v_uzyte
    from information_schema.columns c
    join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name
   where c.table_schema = 'public' and t.table_type = 'BASE TABLE'
     and c.column_name = 'ka' and c.data_type = 'integer';
  execute 'delete from public.M_ADRES a where a.kod in (select n.kod from public.M_ADRES n where n.kz1 = $1'
          || coalesce(v_uzyte, '') || ')'
    using v_kop;
  delete from public.M_ULICA u
   where u.kod in (select n.kod from public.IMP_NOWE n where n.kop = v_kop and n.tabela = 'm_ulica'
                   except select a.ku from public.M_ADRES a
                   except select k.ku from public.M_ADRES_KORESP k);
  delete from public.M_miasto m
   where m.kod in (select n.kod from public.IMP_NOWE n where n.kop = v_kop and n.tabela = 'm_miasto'
                   except select u.km from public.M_ULICA u
                   except select k.km from public.M_ADRES_KORESP k
                   except select o.km from public.M_OBREBY_MIASTO o);
  perform public.slownik_nazwy_usun(array(select n.kod from public.IMP_NOWE n
                                            where n.kop = v_kop and n.tabela = 'm_slownik'));
  delete from public.IMP_NOWE n where n.kop = v_kop;
end $$;

-- The register rows run kop wrote that were changed since, each named as
-- every refusal names a row (opis_wiersza): "osoba fizyczna Jan Kowalski;
-- działka 1/1 (obręb 0001 Łęgi, jednostka …)" (at most ten a table), or null.
-- The rows the run wrote are those it created, last modified or closed (kz1,
-- kz2, kz), those whose history holds a version it superseded (a row that a
-- later change stamped again no longer carries the run's kz2), and those it
-- kept a version of; one is as the run left it while its version (xmin) is
-- one the run's steps wrote. Each is locked first, so that a clerk's save
-- still in progress is waited for and counted.
create or replace function imp_zmienione_pozniej(kop integer) returns text
  language plpgsql set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_zapisy xid[] := (select i.zapisy from public.IMPORT i where i.kod = v_kop);
  t record;
  historia text;
  zapisane text;
  kody text;
  wynik text;
  v_tabele text[] := '{}';
  v_kody integer[] := '{}';
  klucze integer[];
  przebieg integer;
begin
  -- Twice over the tables: the rows found the first time are locked all
  -- together (imp_zablokuj_wiersze), then compared.
  for przebieg in 1 .. 2 loop
  if przebieg = 2 then
    perform public.imp_zablokuj_wiersze(v_tabele, v_kody);
  end if;
  for t in
    select x.tabela, x.stemple, x.porzadek
      from (values (1, 'm_osf', true, null),
                   (2, 'm_osp', true, null),
                   (3, 'm_grupa', true, null),
                   (4, 'm_dzialka', true, 'row(x.ko, x.n1, x.n2, x.kod)'),
                   (5, 'm_podmiot', true, null),
                   (6, 'm_raty', false, null))
           x(n, tabela, stemple, porzadek)
     order by x.n
  loop
    -- The keys as one set joined to the table: an OR of IN-lists would be
    -- checked row by row once the run's history outgrows a hashed subplan.
    zapisane := '';
    if t.stemple then
      zapisane := format('select r.kod from public.%I r where r.kz1 = $1 or r.kz2 = $1 or r.kz = $1 union ', t.tabela);
      historia := 's_' || substr(t.tabela, 3);
      if pg_catalog.to_regclass('public.' || historia) is not null then
        zapisane := zapisane || format('select s.kod from public.%I s where s.kz = $1 union ', historia);
      end if;
    end if;
    if przebieg = 1 then
      execute format($q$
        select array_agg(x.kod) from public.%1$I x
         where x.kod in (%2$s select w.kod from public.IMP_WERSJA w
                         where w.kop = $1 and w.tabela = $2 and w.xmin = any ($3))$q$, t.tabela, zapisane)
        into klucze using v_kop, t.tabela, v_zapisy;
      v_tabele := v_tabele || array_fill(t.tabela, array[coalesce(cardinality(klucze), 0)]);
      v_kody := v_kody || coalesce(klucze, '{}');
      continue;
    end if;
    -- Locked before their versions are compared: the comparison must not
    -- reach below the lock, or a save still in progress would slip past it.
    -- The rows are those found the first time, by key (no row comes to
    -- carry the run's stamps but by its own steps); only one changed since
    -- is described.
    execute format($q$
      select string_agg(z.opis, ', ' order by z.n) filter (where z.n <= 10)
             || case when count(*) > 10 then ', …' else '' end
        from (select public.opis_wiersza('public.%1$I'::regclass, to_jsonb(x)) as opis,
                     row_number() over (order by %2$s) as n
                from public.%1$I x
               where x.kod = any ($1) and not (x.xmin = any ($2))) z$q$,
      t.tabela, coalesce(t.porzadek, 'x.kod'))
      into kody
      using array(select u.kod from unnest(v_tabele, v_kody) u(tabela, kod) where u.tabela = t.tabela), v_zapisy;
    if kody is not null then
      wynik := concat_ws('; ', wynik, kody);
    end if;
  end loop;
  end loop;
  return wynik;
end $$;

-- IMP_PORZUC(kop) -> 0. Run at krok 0 to 3; leaves krok 5 (stan 2). The
-- run's change is abandoned through zmiana_porzuc (rows it created go, rows
-- it closed are current again, rows it modified get back what they had);
-- persons and instalments it modified and parcels it brought back into the
-- stock get back the rows it kept before. The buffers
-- stay; the run's T_RATY rows go, and so do the names, places, streets and
-- addresses it added to the dictionaries, unless something uses them by now.
-- An undo never puts back what was saved after it: when a row the run wrote
-- was changed since, also by a change ended by now, the run is refused,
-- naming the rows, with nothing changed; it can then only be carried to its
-- end.
create or replace function IMP_PORZUC(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
  v_zmienione text;
  t text;
  kolumny text;
begin
  -- It puts back what the run wrote: a clerk's save waiting for it may go
  -- through after it, and waits (m_czekanie).
  perform public.imp_porzucanie(v_kop);
  perform public.imp_krok(v_kop, array[0, 1, 2, 3]);
  v_zmienione := public.imp_zmienione_pozniej(v_kop);
  if v_zmienione is not null then
    raise exception 'Aktualizacji nr % nie można porzucić: wiersze, które zapisała, zmieniono później (%). '
                    'Porzucenie cofnęłoby te zmiany; aktualizację można już tylko doprowadzić do końca.',
                    v_kop, v_zmienione;
  end if;
  perform public.zmiana_porzuc(v_kop);
  -- Only the tables whose rows the run's own functions keep, and only the
  -- versions those functions wrote, whatever else the table holds; as they
  -- were, stamps included, and with no history of their own.
  perform public.db_przenoszenie_kto(true);
  for t in select distinct w.tabela from public.IMP_WERSJA w
            where w.kop = v_kop and w.tabela in ('m_dzialka', 'm_osf', 'm_osp', 'm_raty')
            order by 1 loop
    select string_agg(format('%I', c.column_name), ', ' order by c.ordinal_position)
      into kolumny
      from information_schema.columns c
     where c.table_schema = 'public' and c.table_name = t and c.column_name <> 'kod';
    execute format('update public.%I x set (%s) = (select %s from jsonb_populate_record(null::public.%I, w.wiersz)) '
                   'from public.IMP_WERSJA w join public.IMPORT i on i.kod = w.kop '
                   'where w.kop = $1 and w.tabela = $2 and x.kod = w.kod and w.xmin = any (i.zapisy)',
                   t, kolumny, kolumny, t)
      using v_kop, t;
  end loop;
  perform public.db_przenoszenie_kto(false);
  delete from public.IMP_WERSJA w where w.kop = v_kop;
  perform public.imp_usun_nowe_slowniki(v_kop);
  delete from public.T_RATY r where r.kop = v_kop;
  update public.IMPORT i set krok = 5, stan = 2, data_koniec = localtimestamp(3) where i.kod = v_kop;
  return 0;
end $$;

-- ---- Initial load ----------------------------------------------------------------

-- M_generuj_GMINA() -> the key of the run that loaded the register. Loads an
-- empty register from the land register: the units and precincts the
-- register lacks (by TERYT and number), then one whole run with every buffer
-- row marked: persons, holders and their groups, with the parcels, under the run's
-- own register change. Refused with "Rejestr zawiera już działki; ładowanie
-- z ewidencji gruntów jest możliwe tylko do pustego rejestru." when the
-- register holds parcels, and as IMP_OTWORZ while a run is open.
create or replace function M_generuj_GMINA() returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop integer;
begin
  perform public.imp_sprawdz_prawa();
  lock table public.M_DZIALKA in share row exclusive mode;
  if exists (select 1 from public.M_DZIALKA) then
    raise exception 'Rejestr zawiera już działki; ładowanie z ewidencji gruntów jest możliwe tylko do pustego rejestru.';
  end if;
  insert into public.M_JE (teryt, nazwa)
  select g.teryt, left(g.nazwa, 30) from gmina.je g
   where not exists (select 1 from public.M_JE j where j.teryt = g.teryt);
  insert into public.M_OBREBY (kje, wyr, numer, nazwa)
  select (select min(j.kod) from public.M_JE j where j.teryt = gj.teryt), g.wyr, g.numer, left(g.nazwa, 40)
    from gmina.obreby g join gmina.je gj on gj.kod = g.kje
   where not exists (select 1 from public.V_IMP_OBREBY m where m.gko = g.kod);

  v_kop := public.IMP_OTWORZ('Ładowanie danych z ewidencji gruntów');
  perform public.IMP_START(v_kop, true);
  update public.IMP_OSOBA set zapisac = 1 where kop = v_kop;
  update public.IMP_PODMIOT set zapisac = 1 where kop = v_kop;
  perform public.AKTUALIZACJA_OSOB(v_kop);
  perform public.AKTUALIZACJA_DZIALKI(v_kop);
  perform public.AKTUALIZACJA_PODMIOT_GRUPA(v_kop);
  return v_kop;
end $$;


-- The steps of a run are a handful of large statements each: compiling them
-- just in time costs more than it saves.
alter function AKTUALIZACJA_OSOB(integer) set jit = off;
alter function AKTUALIZACJA_DZIALKI(integer) set jit = off;
alter function AKTUALIZACJA_PODMIOT_GRUPA(integer) set jit = off;

-- An update run writes the register for the land register, so the steps
-- run with the owner's rights; each checks that the caller is one of this
-- database's administrators and refuses anyone else in Polish.
select db_function_right('imp_przywroc_dzialki', 'dostep');
select db_function_right('aktualizacja_osob', 'dostep');
select db_function_right('aktualizacja_dzialki', 'dostep');
select db_function_right('aktualizacja_podmiot_grupa', 'dostep');
select db_function_right('imp_porzuc', 'dostep');
-- Internal to IMP_PORZUC, which runs them with the owner's rights.
select db_function_right('imp_usun_nowe_slowniki', 'brak');
select db_function_right('imp_zmienione_pozniej', 'brak');
select db_function_right('m_generuj_gmina', 'dostep');
