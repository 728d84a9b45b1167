-- The person search by holdings and the person browser: the persons found
-- by their holdings, the parcels of the persons a clerk chose, and the land
-- uses of those parcels.

-- ---- Holder criteria ---------------------------------------------------------
--
-- A bound of the period of a right as the callers send it: ISO text
-- ("2024-05-31"); empty, blanks or an empty date box ("-  -") mean no bound.
-- Other text is refused with the caller's message.
create or replace function data_prawa(tekst text, komunikat text) returns date
  language plpgsql immutable as $$
begin
  if tekst is null or tekst ~ '^[-/. _]*$' then
    return null;
  end if;
  if btrim(tekst) ~ '^\d{4}-\d{1,2}-\d{1,2}$' then
    begin
      return btrim(tekst)::date;
    exception when datetime_field_overflow or invalid_datetime_format then
      null;
    end;
  end if;
  raise exception '%', komunikat using errcode = '22007';
end $$;

-- The four bounds of the period of a right: start from, start to, end from,
-- end to, each refused with its own message.
create or replace function daty_prawa(start_od text, start_do text, koniec_od text, koniec_do text)
  returns date[] language sql immutable as $$
  select array[data_prawa(start_od, 'Zła data okresu początku prawa OD'),
               data_prawa(start_do, 'Zła data okresu początku prawa DO'),
               data_prawa(koniec_od, 'Zła data okresu końca prawa OD'),
               data_prawa(koniec_do, 'Zła data okresu końca prawa DO')]
$$;

-- The conditions on a holder row (alias p) of the holding criteria, over the
-- parameters $1 kind of holding, $2 person kind (patterns on the dictionary
-- descriptions, as the filter's person searches take them), $3 share
-- numerator, $4 denominator (0: any), $5 the share as "ul/um" (a pattern),
-- $6 to $9 the bounds of the start and the end of the right; an upper bound
-- covers its whole day. Only given criteria become conditions, so that the
-- planner sees each statement as it is.
create or replace function warunek_podmiotu(kch text, rodzaj text, ul integer, um integer,
                                            udzial text, poczatek_od date, poczatek_do date,
                                            koniec_od date, koniec_do date)
  returns text language plpgsql immutable as $$
declare
  w text := '';
begin
  if kch <> '' then
    w := w || ' and p.kch in (select s.kod from M_SLOWNIK s where s.typ = 6 and patindex($1, s.opis) > 0)';
  end if;
  if rodzaj <> '' then
    w := w || ' and p.rodzaj_osoby in (select s.kod from M_SLOWNIK s where s.typ = 12 and patindex($2, s.opis) > 0)';
  end if;
  if ul > 0 then w := w || ' and p.ul = $3'; end if;
  if um > 0 then w := w || ' and p.um = $4'; end if;
  if udzial <> '' then w := w || ' and patindex($5, concat(p.ul, ''/'', p.um)) > 0'; end if;
  if poczatek_od is not null then w := w || ' and p.data_od >= $6'; end if;
  if poczatek_do is not null then w := w || ' and p.data_od < $7 + 1'; end if;
  if koniec_od is not null then w := w || ' and p.data_do >= $8'; end if;
  if koniec_do is not null then w := w || ' and p.data_do < $9 + 1'; end if;
  return w;
end $$;

-- M_LISTA_PODMIOT: the holders of current holder rows that meet the holding
-- criteria, each written once under kop as co 3 (a person already written
-- there is not written again). The result is the number of rows written.
create or replace function M_LISTA_PODMIOT(kch varchar(100) default '', rodzaj varchar(100) default '',
                                           ul integer default 0, um integer default 0,
                                           udzial varchar(40) default '',
                                           prawo_start_od varchar(20) default '',
                                           prawo_start_do varchar(20) default '',
                                           prawo_koniec_od varchar(20) default '',
                                           prawo_koniec_do varchar(20) default '',
                                           kop integer default null, out return_value integer)
  language plpgsql as $$
declare
  v_kch text := btrim(coalesce(kch, ''));
  v_rodzaj text := btrim(coalesce(rodzaj, ''));
  v_udzial text := btrim(coalesce(udzial, ''));
  d date[] := daty_prawa(prawo_start_od, prawo_start_do, prawo_koniec_od, prawo_koniec_do);
begin
  if kop is null then
    raise exception 'Nie podano klucza wyboru osób.';
  end if;
  execute 'insert into T_WYBOR (obiekt, co, kop, obiekt1)
           select x.osoba, 3, $10, 0
             from (select distinct p.osoba from M_PODMIOT p
                    where p.kz is null and p.osoba is not null'
          || warunek_podmiotu(v_kch, v_rodzaj, coalesce(ul, 0), coalesce(um, 0), v_udzial, d[1], d[2], d[3], d[4])
          || ') x
            where not exists (select 1 from T_WYBOR w
                               where w.kop = $10 and w.co = 3 and w.obiekt = x.osoba)'
    using v_kch, v_rodzaj, ul, um, v_udzial, d[1], d[2], d[3], d[4], kop;
  get diagnostics return_value = row_count;
end $$;

-- M_LISTA_DZ_OSOBA: replaces the co 5 rows of kop with the current parcels
-- that the co 4 persons of kop hold directly by current holder rows meeting
-- the holding criteria, in the cadastral unit kje and the precinct ko (0:
-- any). With wszystkie the co 4 rows are not consulted: every holder meeting
-- the criteria counts. The result is the number of parcels.
create or replace function M_LISTA_DZ_OSOBA(kch varchar(100) default '', rodzaj varchar(100) default '',
                                            ul integer default 0, um integer default 0,
                                            udzial varchar(40) default '',
                                            prawo_start_od varchar(20) default '',
                                            prawo_start_do varchar(20) default '',
                                            prawo_koniec_od varchar(20) default '',
                                            prawo_koniec_do varchar(20) default '',
                                            kop integer default null, wszystkie boolean default false,
                                            kje integer default 0, ko integer default 0,
                                            out return_value integer)
  language plpgsql as $$
declare
  v_kch text := btrim(coalesce(kch, ''));
  v_rodzaj text := btrim(coalesce(rodzaj, ''));
  v_udzial text := btrim(coalesce(udzial, ''));
  d date[] := daty_prawa(prawo_start_od, prawo_start_do, prawo_koniec_od, prawo_koniec_do);
  w text := '';
begin
  if kop is null then
    raise exception 'Nie podano klucza wyboru osób.';
  end if;
  delete from T_WYBOR t where t.kop = M_LISTA_DZ_OSOBA.kop and t.co = 5;
  if not coalesce(wszystkie, false) then
    w := w || ' and p.osoba in (select o.obiekt from T_WYBOR o where o.kop = $10 and o.co = 4)';
  end if;
  if coalesce(ko, 0) > 0 then
    w := w || ' and d.ko = $12';
  elsif coalesce(kje, 0) > 0 then
    w := w || ' and d.ko in (select ob.kod from M_OBREBY ob where ob.kje = $11)';
  end if;
  execute 'insert into T_WYBOR (obiekt, co, kop, obiekt1)
           select distinct d.kod, 5, $10, 0
             from M_PODMIOT p
             join M_DZIALKA d on d.kod = p.obiekt and d.kz is null
            where p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null'
          || w
          || warunek_podmiotu(v_kch, v_rodzaj, coalesce(ul, 0), coalesce(um, 0), v_udzial, d[1], d[2], d[3], d[4])
    using v_kch, v_rodzaj, ul, um, v_udzial, d[1], d[2], d[3], d[4], kop, kje, ko;
  get diagnostics return_value = row_count;
end $$;

-- T_OSOBA_RGR_generuj(kop, GMrodzaj): the land uses of the co 5 parcels of
-- kop, one row per usage group with its generic group's parent (a top-level
-- group stands for itself), the area in hectares and its value (area x 10000
-- x the value of 1 m2). With GMrodzaj above 0 each parcel's group areas
-- count by the share that the holders of that person kind own less the
-- perpetual usufruct, as the stock shares measure it (dzialka_udzialy).
create or replace function T_OSOBA_RGR_generuj(kop integer, GMrodzaj integer default 0)
  returns table (krst varchar(20), nadrz varchar(250), opis varchar(250), pow numeric, wart numeric)
  language sql stable as $$
  select r.krst, coalesce(n.opis, r.opis), r.opis, sum(x.pow), sum(x.pow * 10000 * coalesce(r.wartosc, 0))
    from (select g.krgr,
                 g.pow * case when coalesce($2, 0) > 0
                              then (select greatest(u.wl_gm - u.wu, 0) from dzialka_udzialy($2, d.kod) u)
                              else 1 end as pow
            from (select distinct w.obiekt from T_WYBOR w where w.kop = $1 and w.co = 5) s
            join M_DZIALKA d on d.kod = s.obiekt and d.kz is null
            join M_DZ_RGR g on g.kd = d.kod and g.kz is null
           where g.pow is not null) x
    join M_SLOWNIK_RGR r on r.kod = x.krgr
    left join M_SLOWNIK_RGR n on n.kod = r.kodN
   group by r.kod, r.krst, r.opis, n.opis, n.sort, r.sort
   order by coalesce(n.sort, r.sort), n.opis nulls first, r.sort, r.opis
$$;

-- The searches write only the caller's work rows: every operator runs them.
select db_function_right('m_lista_podmiot', 'dostep');
select db_function_right('m_lista_dz_osoba', 'dostep');
