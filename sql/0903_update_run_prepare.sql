-- Update runs from the land register, the second step: IMP_START compares
-- the land register with the register and fills the run's buffers for the
-- review (the run, its buffers and the helpers are in 0900_update_runs.sql).

-- ---- Preparing a run ---------------------------------------------------------------

-- IMP_START(kop, id_dz default true) -> 0. Run at krok 0; leaves krok 1
-- (stan 0). Fills the run's buffers by comparing gmina with the register
-- through the land-register keys (kodSIT):
--   IMP_OSOBA: natural persons, legal persons and group entities that the
--     register lacks (jest null) or holds with other data (jest 1 and the z
--     flags), and marriages the register lacks (osoba_rodzajSIT 1);
--   with id_dz (false fills the persons only):
--   IMP_PODMIOT: holdings on live land-register parcels that the register
--     lacks (jest null) or holds with another share (zUdzial 1), person
--     (zOsoba 1) or kind of holding (zKch 1);
--   IMP_PODMIOT_USUN: current register holders with a land-register key the
--     land register no longer has (holders entered by hand, without a key,
--     are never offered for removal);
--   IMP_DZIALKA_USUN: current register parcels with a land-register key the
--     land register no longer has (again never those without a key);
--   IMP_DZIALKA: live land-register parcels the register lacks, whose number
--     or area differ, or that have holders in the buffers above; Przywrocic
--     is 1 on those the register holds only as removed rows (to restore).
-- zapisac is 0 everywhere; the review marks what the later steps apply.
-- Ends with AKTUALIZACJA_PODMIOT_GRUPA_BUF(kop) and fresh statistics of the buffers.
create or replace function IMP_START(kop integer, id_dz boolean default true) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
begin
  perform public.imp_krok(v_kop, array[0]);
  delete from public.IMP_OSOBA o where o.kop = v_kop;
  delete from public.IMP_DZIALKA d where d.kop = v_kop;
  delete from public.IMP_DZIALKA_USUN d where d.kop = v_kop;
  delete from public.IMP_PODMIOT p where p.kop = v_kop;
  delete from public.IMP_PODMIOT_USUN p where p.kop = v_kop;

  -- Natural persons.
  insert into public.IMP_OSOBA (kop, osoba, osoba_rodzajSIT, jest, kodM, nazwisko, imie1, imie2, imieo,
                         imiem, plec, miasto, teryt, ulica, nrd, nrm, kod_p, pesel, rodzaj_dok,
                         dokument, obywatel, zNazwisko, zImiona, zRodzice, zAdres, zPesel, zID)
  select v_kop, g.kod, 0, case when v.kod is not null then 1 end, v.kod,
         g.nazwisko, g.imie1, g.imie2, g.imieo, g.imiem, g.plec, g.miasto, g.teryt, g.ulica,
         g.nrd, g.nrm, g.kod_p, g.pesel, g.rodzaj_dok, g.dokument, g.obywatel,
         z.n::int, z.i::int, z.r::int, z.a::int, z.p::int, z.d::int
    from gmina.osf g
    left join public.V_OSF v on v.kodSIT = g.kod
    cross join lateral (
      select v.kod is not null and public.imp_rozne(g.nazwisko, v.nazwisko) as n,
             v.kod is not null and (public.imp_rozne(g.imie1, v.imie1) or public.imp_rozne(g.imie2, v.imie2)) as i,
             v.kod is not null and (public.imp_rozne(g.imieo, v.imieo) or public.imp_rozne(g.imiem, v.imiem)) as r,
             v.kod is not null and (public.imp_rozne(g.miasto, v.miasto) or public.imp_rozne(g.ulica, v.ulica)
                                    or public.imp_rozne(g.nrd, v.nrd) or public.imp_rozne(g.nrm, v.nrm)
                                    or public.imp_rozne(g.kod_p, v.kod_p)) as a,
             v.kod is not null and public.imp_rozne(g.pesel, v.pesel) as p,
             v.kod is not null and (coalesce(g.rodzaj_dok, 0) <> coalesce(v.rodzaj_dok, 0)
                                    or public.imp_rozne(g.dokument, v.dokument)
                                    or public.imp_rozne(g.obywatel, v.obywatel)) as d
    ) z
   where v.kod is null or z.n or z.i or z.r or z.a or z.p or z.d;

  -- Legal persons and group entities; a group's members compared as sets of
  -- land-register persons, where the land register lists them.
  insert into public.IMP_OSOBA (kop, osoba, osoba_rodzajSIT, jest, kodM, nazwisko, miasto, teryt, ulica,
                         nrd, nrm, kod_p, regon, nip, rejestr, nr_rejestr, sad_rejestr, polska,
                         zNazwisko, zAdres, zID, zSad, zSklad_spolki)
  select v_kop, g.kod, coalesce(g.rodzaj, 40), case when v.kod is not null then 1 end, v.kod,
         g.nazwa, g.miasto, g.teryt, g.ulica, g.nrd, g.nrm, g.kod_p, g.regon, g.nip, g.rejestr,
         g.nr_rejestr, g.sad_rejestr, g.polska,
         z.n::int, z.a::int, z.d::int, z.s::int, z.g::int
    from gmina.osp g
    left join public.V_OSP v on v.kodSIT = g.kod
    left join (select s.kgr, array_agg(public.imp_klasa(s.rodzaj) || s.osoba order by public.imp_klasa(s.rodzaj) || s.osoba) as sklad
                 from gmina.sklad s group by s.kgr) gs on gs.kgr = g.kod
    left join (select m.kgr, array_agg(coalesce(o.klasa || o.osoba, '?' || m.osoba)
                                       order by coalesce(o.klasa || o.osoba, '?' || m.osoba)) as sklad
                 from public.M_GRUPA m
                 left join public.V_IMP_OSOBY o on o.kodM = m.osoba
                where m.kz is null and exists (select 1 from public.M_OSP p where p.kod = m.kgr)
                group by m.kgr) rs on rs.kgr = v.kod
    cross join lateral (
      select v.kod is not null and public.imp_rozne(g.nazwa, v.nazwa) as n,
             v.kod is not null and (public.imp_rozne(g.miasto, v.miasto) or public.imp_rozne(g.ulica, v.ulica)
                                    or public.imp_rozne(g.nrd, v.nrd) or public.imp_rozne(g.nrm, v.nrm)
                                    or public.imp_rozne(g.kod_p, v.kod_p)) as a,
             v.kod is not null and (public.imp_rozne(g.regon, v.regon) or public.imp_rozne(g.nip, v.nip)) as d,
             v.kod is not null and (public.imp_rozne(g.rejestr, v.rejestr)
                                    or public.imp_rozne(g.nr_rejestr, v.nr_rejestr)
                                    or public.imp_rozne(g.sad_rejestr, v.sad_rejestr)
                                    or coalesce(g.polska, 1) <> coalesce(v.polska, 1)) as s,
             v.kod is not null and public.klasa_osoby(g.rodzaj) = 'G' and gs.sklad is not null
               and gs.sklad is distinct from coalesce(rs.sklad, '{}') as g
    ) z
   where v.kod is null or z.n or z.a or z.d or z.s or z.g;

  -- Marriages the register lacks.
  insert into public.IMP_OSOBA (kop, osoba, osoba_rodzajSIT, nazwisko, miasto, ulica, nrd, nrm, kod_p)
  select v_kop, m.kod, 1, left(n.nazwa, 150), a.miasto, a.ulica, a.nrd, a.nrm, a.kod_p
    from gmina.malz m
    join public.V_GMINA_OSOBY n on n.klasa = 'M' and n.osoba = m.kod
    left join gmina.osf a on a.kod = m.osoba1
   where not exists (select 1 from public.V_IMP_MALZENSTWA r where r.osoba = m.kod);

  if coalesce(id_dz, true) then
    -- A holding the register holds is changed when its share (zUdzial), its
    -- person (zOsoba: the register row's person has land-register keys, none
    -- of them the holding's person; a person entered by hand, without a key,
    -- is not compared) or its kind of holding (zKch, where the land-register
    -- code names a kind of the dictionary) differs. zUdzial is set for a
    -- share change alone: the fee update follows it, and a change of person
    -- or kind must leave fees and instalments alone. A person kind that the
    -- dictionary lacks is named so in rodzaj_opis: the person would be
    -- stored without a kind.
    insert into public.IMP_PODMIOT (kop, rodzaj_obiekt, obiekt, kod_podmM, kodSIT, nazwa, adres,
                             rodzaj_opis, kch_opis, ul, um, zUdzial, jest, ul_stary, um_stary,
                             osoba, osoba_rodzajSIT, kch, zOsoba, zKch)
    select v_kop, 1, u.dzialka, p.kod, u.kod, left(n.nazwa, 300), n.adres,
           coalesce((select s.opis from public.M_SLOWNIK s where s.typ = 12 and s.kodSIT = u.rodzaj order by s.kod limit 1),
                    'BRAK W SŁOWNIKU RODZAJÓW OSÓB: ' || u.rodzaj),
           sk.opis, u.ul, u.um,
           case when p.kod is not null and z.udzial then 1 end, case when p.kod is not null then 1 end,
           p.ul, p.um, u.osoba, u.rodzaj, u.kch,
           case when p.kod is not null then z.osoba::int end, case when p.kod is not null then z.kch::int end
      from gmina.udzial u
      join gmina.dzialka gd on gd.kod = u.dzialka and gd.kz is null
      left join public.M_PODMIOT p on p.kodSIT = u.kod and p.kz is null
      left join public.V_GMINA_OSOBY n on n.klasa = public.imp_klasa(u.rodzaj) and n.osoba = u.osoba
      left join lateral (select s.kod, s.opis from public.M_SLOWNIK s
                          where s.typ = 6 and s.kodSIT = u.kch order by s.kod limit 1) sk on true
      left join public.M_SLOWNIK pk on pk.kod = p.kch
      left join (select r.kodM, array_agg(r.klasa || r.osoba) as klucze from public.V_IMP_OSOBY r
                  group by r.kodM) r on r.kodM = p.osoba
      cross join lateral (
        select p.kod is not null and r.kodM is not null
               and not (public.imp_klasa(u.rodzaj) || u.osoba = any (r.klucze)) as osoba,
               p.kod is not null and sk.kod is not null and pk.kodSIT is distinct from u.kch as kch,
               coalesce(nullif(p.ul, 0), 1) <> coalesce(nullif(u.ul, 0), 1)
               or coalesce(nullif(p.um, 0), 1) <> coalesce(nullif(u.um, 0), 1) as udzial
      ) z
     where p.kod is null or z.osoba or z.kch or z.udzial;

    insert into public.IMP_PODMIOT_USUN (kop, rodzaj_obiekt, obiekt, kod_podmM, kodSIT, nazwa, adres,
                                  rodzaj_opis, kch_opis, ul, um)
    select v_kop, -1, p.obiekt, p.kod, p.kodSIT, o.opis, o.adres, sr.opis, sk.opis, p.ul, p.um
      from public.M_PODMIOT p
      left join lateral (select o.opis, o.adres from public.V_OPIS_OSOBY o where o.kod = p.osoba) o on true
      left join public.M_SLOWNIK sr on sr.kod = p.rodzaj_osoby
      left join public.M_SLOWNIK sk on sk.kod = p.kch
     where p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kodSIT is not null
       and not exists (select 1 from gmina.udzial u
                         join gmina.dzialka gd on gd.kod = u.dzialka and gd.kz is null
                        where u.kod = p.kodSIT);

    insert into public.IMP_DZIALKA_USUN (kop, kdM, nazwa_je, teryt, obreb, nob, n1, n2)
    select v_kop, d.kod, j.nazwa, j.teryt,
           case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end, o.numer, d.n1, d.n2
      from public.M_DZIALKA d
      join public.M_OBREBY o on o.kod = d.ko
      join public.M_JE j on j.kod = o.kje
     where d.kz is null and d.kodSIT is not null
       and not exists (select 1 from gmina.dzialka g where g.kod = d.kodSIT and g.kz is null);

    insert into public.IMP_DZIALKA (kop, kd, kd1, ko, gko, n1, n2, numer, arkusz, pow, dokl, jest,
                             zNumer, zPow, Przywrocic)
    select v_kop, g.kod, d.kod, coalesce(mo.ko, d.ko), g.ko, g.n1, g.n2,
           g.n1 || coalesce('/' || g.n2, ''), a.tresc, coalesce(g.pow, 0), g.dokl,
           case when d.kod is not null then 1 end, z.numer::int, z.pow::int,
           case when d.kod is null
                 and exists (select 1 from public.M_DZIALKA r where r.kodSIT = g.kod and r.kz is not null)
                then 1 else 0 end
      from gmina.dzialka g
      left join public.M_DZIALKA d on d.kodSIT = g.kod and d.kz is null
      left join public.V_IMP_OBREBY mo on mo.gko = g.ko
      left join gmina.dz_arkusz a on a.kod = g.kar
      cross join lateral (
        select d.kod is not null
               and (d.n1 is distinct from g.n1 or d.n2 is distinct from g.n2
                    or (mo.ko is not null and d.ko <> mo.ko)
                    or public.imp_rozne(d.arkusz, a.tresc)) as numer,
               d.kod is not null and d.pow <> coalesce(g.pow, 0) as pow
      ) z
     where g.kz is null
       and (d.kod is null or z.numer or z.pow
            or exists (select 1 from public.IMP_PODMIOT p where p.kop = v_kop and p.obiekt = g.kod)
            or exists (select 1 from public.IMP_PODMIOT_USUN p
                        where p.kop = v_kop and p.rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and p.obiekt = d.kod));
  end if;

  update public.IMPORT i set krok = 1 where i.kod = v_kop;
  perform public.AKTUALIZACJA_PODMIOT_GRUPA_BUF(v_kop);
  -- The review opens right after Start, before autovacuum has seen the
  -- buffers: planned for the few rows of the statistics, its lists and counts
  -- over a run of a whole register took seconds each.
  analyze public.IMP_OSOBA, public.IMP_DZIALKA, public.IMP_DZIALKA_USUN, public.IMP_PODMIOT,
          public.IMP_PODMIOT_USUN;
  return 0;
end $$;

-- AKTUALIZACJA_PODMIOT_GRUPA_BUF(kop) -> 0. Run at krok 1 to 3; changes no
-- krok. Fills the registration group of the run's buffered holders: of the
-- land-register holding in IMP_PODMIOT, of the register holder row in
-- IMP_PODMIOT_USUN.
create or replace function AKTUALIZACJA_PODMIOT_GRUPA_BUF(kop integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  v_kop constant integer := kop;
begin
  perform public.imp_krok(v_kop, array[1, 2, 3]);
  update public.IMP_PODMIOT i set grupa = u.grupa
    from gmina.udzial u
   where i.kop = v_kop and u.kod = i.kodSIT and i.grupa is distinct from u.grupa;
  update public.IMP_PODMIOT_USUN i set grupa = p.grupa
    from public.M_PODMIOT p
   where i.kop = v_kop and p.kod = i.kod_podmM and i.grupa is distinct from p.grupa;
  return 0;
end $$;

-- A handful of large statements: compiling them just in time costs more
-- than it saves.
alter function IMP_START(integer, boolean) set jit = off;

-- Run with the owner's rights; each checks that the caller is one of this
-- database's administrators and refuses anyone else in Polish.
select db_function_right('imp_start', 'dostep');
select db_function_right('aktualizacja_podmiot_grupa_buf', 'dostep');
