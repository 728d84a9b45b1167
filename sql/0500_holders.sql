-- Descriptions of persons for the holder list and every list of holders:
-- the name of a person of any kind by its key, and the name with
-- identifiers and the address as the person description procedure gives
-- them. Keys of all kinds of persons come from one sequence, so a key alone
-- says which table holds the person; the person kind is taken only for the
-- callers' sake.

-- The name of a natural person: surname, first name and second name.
create or replace function M_nazwa_osoby_fizycznej(kod integer) returns varchar
  language sql stable as $$
    select nullif(concat_ws(' ', n.opis, i1.opis, i2.opis), '')
      from M_OSF f
      left join M_SLOWNIK n on n.kod = f.kn
      left join M_SLOWNIK i1 on i1.kod = f.ki1
      left join M_SLOWNIK i2 on i2.kod = f.ki2
     where f.kod = $1
$$;

-- The display description of a person: a natural person's name, a legal
-- person's or group entity's name, or a marriage's two members joined by
-- " i "; NULL for a key that is no person.
create or replace function M_generuj_opis_osoba(osoba integer, rodzaj_osoby integer default null)
  returns varchar(183)
  language sql stable as $$
    select left(coalesce(
             M_nazwa_osoby_fizycznej($1),
             (select p.nazwa from M_OSP p where p.kod = $1),
             (select string_agg(M_nazwa_osoby_fizycznej(g.osoba), ' i ' order by g.kod)
                from M_GRUPA g
               where g.kgr = $1 and g.kz is null
                 and not exists (select 1 from M_OSP p where p.kod = $1))), 183)
$$;

-- An address as one line: "ul. Polna 3/5, 05-121 Zielonka Dolna"; an address
-- without a street names the place in the street's stead.
create or replace function M_opis_adresu(ka integer, lokal varchar default null)
  returns varchar(110)
  language sql stable as $$
    select left(concat_ws(', ',
             nullif(concat_ws(' ',
               case when nullif(trim(u.nazwa), '') is null then m.nazwa
                    else concat_ws(' ', nullif(trim(u.przed), ''), trim(u.nazwa)) end,
               nullif(trim(a.nrd), '') || coalesce('/' || nullif(trim($2), ''), '')), ''),
             nullif(concat_ws(' ', nullif(trim(a.kod_p), ''), m.nazwa), '')), 110)
      from M_ADRES a
      left join M_ULICA u on u.kod = a.ku
      left join M_miasto m on m.kod = u.km
     where a.kod = $1
$$;

-- The person description procedure: the name (with identifiers when id is
-- set: PESEL of a natural person, REGON and NIP of a legal person other than
-- a group entity; with the parents' first names for print when druk is set)
-- and the address (of a
-- marriage: of its first member). Texts are cut to the lengths of the
-- callers' fields, 183 and 110 characters.
create or replace function M_opis_osoba(osoba integer, rodzaj integer default null,
                                        id boolean default false, druk boolean default false,
                                        inout nazwa varchar default null,
                                        inout adres varchar default null,
                                        out return_value integer)
  language plpgsql stable as $$
declare
  v_osoba alias for osoba;
  f record;
  p record;
  czlonek integer;
begin
  return_value := 0;
  nazwa := M_generuj_opis_osoba(v_osoba, rodzaj);
  adres := null;
  select * into f from M_OSF where kod = v_osoba;
  if found then
    if druk then
      nazwa := concat_ws(' ', nazwa,
                 '(' || nullif(concat_ws(', ',
                          (select opis from M_SLOWNIK where kod = f.kio),
                          (select opis from M_SLOWNIK where kod = f.kim)), '') || ')');
    end if;
    if id and nullif(trim(f.pesel), '') is not null then
      nazwa := nazwa || ' PESEL: ' || trim(f.pesel);
    end if;
    adres := M_opis_adresu(f.ka, f.nrm);
  else
    select * into p from M_OSP where kod = v_osoba;
    if found then
      -- A group entity is known by its name and its members.
      if id and not exists (select 1 from M_SLOWNIK k where k.kod = p.rodzaj_osoby and k.typ = 12
                                                      and k.kodSIT between 32 and 35) then
        nazwa := concat_ws(' ', nazwa,
                   'REGON: ' || nullif(trim(p.regon), ''), 'NIP: ' || nullif(trim(p.nip), ''));
      end if;
      adres := M_opis_adresu(p.ka, p.nrl);
    else
      select g.osoba into czlonek from M_GRUPA g
       where g.kgr = v_osoba and g.kz is null order by g.kod limit 1;
      if czlonek is not null then
        select * into f from M_OSF where kod = czlonek;
        if found then
          adres := M_opis_adresu(f.ka, f.nrm);
        end if;
      end if;
    end if;
  end if;
  nazwa := left(nazwa, 183);
  adres := left(adres, 110);
end $$;

-- What still hangs on a holder row: its instalments, lease rows and document
-- links (closed links included). The holder list removes a row only when
-- nothing does; the foreign keys of these tables back it.
create or replace function M_podmiot_powiazania(kodp integer,
                                                out raty integer, out dzierzawy integer,
                                                out dokumenty integer)
  language plpgsql stable as $$
declare
  v_kodp alias for kodp;
begin
  select count(*)::integer into raty from M_RATY r where r.kodp = v_kodp;
  select count(*)::integer into dzierzawy from M_DZIERZAWA d where d.kodp = v_kodp;
  select count(*)::integer into dokumenty from M_DOKUMENT_OBIEKT o
   where o.obiekt = v_kodp and o.obiekt_rodzaj = public.rodzaj_podmiot();
end $$;

-- The same descriptions for every person at once, by joins, for lists and
-- printouts that show many persons: the name (opis), the name with
-- identifiers (opis_id) and the address (adres), with exactly the texts of
-- M_generuj_opis_osoba and M_opis_osoba. A marriage is any member key of
-- M_GRUPA that names no legal person.
create or replace view V_OPIS_OSOBY as
with nazwy_f as not materialized (
  select f.kod, f.pesel, f.ka, f.nrm,
         nullif(concat_ws(' ', n.opis, i1.opis, i2.opis), '') as nazwa
    from M_OSF f
    left join M_SLOWNIK n on n.kod = f.kn
    left join M_SLOWNIK i1 on i1.kod = f.ki1
    left join M_SLOWNIK i2 on i2.kod = f.ki2
),
adresy as not materialized (
  select a.kod, a.nrd, a.kod_p, u.przed, u.nazwa as ulica, m.nazwa as miasto
    from M_ADRES a
    left join M_ULICA u on u.kod = a.ku
    left join M_miasto m on m.kod = u.km
),
malzenstwa as not materialized (
  select g.kgr as kod,
         string_agg(nf.nazwa, ' i ' order by g.kod) as nazwa,
         (array_agg(g.osoba order by g.kod))[1] as pierwszy
    from M_GRUPA g
    left join nazwy_f nf on nf.kod = g.osoba
   where g.kz is null
     and not exists (select 1 from M_OSP p where p.kod = g.kgr)
     and not exists (select 1 from M_OSF f where f.kod = g.kgr)
   group by g.kgr
),
osoby as not materialized (
  select f.kod, left(f.nazwa, 183) as nazwa,
         left(left(f.nazwa, 183) || coalesce(' PESEL: ' || nullif(trim(f.pesel), ''), ''), 183) as nazwa_id,
         f.ka, f.nrm as lokal
    from nazwy_f f
  union all
  select p.kod, left(p.nazwa, 183),
         left(case when exists (select 1 from M_SLOWNIK k where k.kod = p.rodzaj_osoby and k.typ = 12
                                                      and k.kodSIT between 32 and 35)
                   then left(p.nazwa, 183)
                   else concat_ws(' ', left(p.nazwa, 183),
                          'REGON: ' || nullif(trim(p.regon), ''), 'NIP: ' || nullif(trim(p.nip), ''))
              end, 183),
         p.ka, p.nrl
    from M_OSP p
  union all
  select m.kod, left(m.nazwa, 183), left(m.nazwa, 183), f.ka, f.nrm
    from malzenstwa m
    left join M_OSF f on f.kod = m.pierwszy
)
select o.kod, o.nazwa as opis, o.nazwa_id as opis_id,
       case when a.kod is not null then left(concat_ws(', ',
              nullif(concat_ws(' ',
                case when nullif(trim(a.ulica), '') is null then a.miasto
                     else concat_ws(' ', nullif(trim(a.przed), ''), trim(a.ulica)) end,
                nullif(trim(a.nrd), '') || coalesce('/' || nullif(trim(o.lokal), ''), '')), ''),
              nullif(concat_ws(' ', nullif(trim(a.kod_p), ''), a.miasto), '')), 110) end as adres
  from osoby o
  left join adresy a on a.kod = o.ka;
