-- Stock shares of the parcels of a selection key, for the register printout,
-- the person browser and the snapshot report.
--
-- T_DZIALKI_UDZIAL_generuj(GMrodzaj, kop, uwzgledniac_zasob, zasob) replaces
-- the key's rows of T_DZIALKA_UDZIAL with one row (rodzaj 1) per parcel of the
-- key's selection (T_WYBOR co 5) and per current parcel of their real estates:
-- the printout prints those too, so they need their shares. Shares are ul/um
-- of current holder rows, a part 0 or null counting as 1; kinds of holding
-- are told apart by M_SLOWNIK.odliczac (2 ownership, 1 perpetual usufruct):
--   u_wl_gm     ownership shares of the stock owner (rodzaj_osoby = GMrodzaj)
--   u_wu        perpetual usufruct shares of anyone
--   u_wl_wu_gm  ownership of the owner less the usufruct, never below 0
--   u_in_gm     the owner's shares of other kinds
--   u_wl_in     ownership shares of everyone else
-- wl, wu and wl_wu repeat the first three. With uwzgledniac_zasob only
-- parcels whose zasob equals the given one are written. The old rows go
-- first, so a second run of the key with another owner never mixes owners.

-- A holder's share as a number: ul/um, a part 0 or null counting as 1.
create or replace function udzial_podmiotu(ul integer, um integer) returns numeric
  language sql immutable as $$
    select coalesce(nullif(ul, 0), 1)::numeric / coalesce(nullif(um, 0), 1)
$$;

-- The share sums of one parcel's current holder rows for the stock owner
-- GMrodzaj (the rule above; inlined by the planner into the callers' joins,
-- so a set of parcels is one statement):
--   wl_gm  ownership of the owner, wu  perpetual usufruct of anyone,
--   in_gm  the owner's other kinds, wl_in  ownership of everyone else.
create or replace function dzialka_udzialy(GMrodzaj integer, dzialka integer)
  returns table (wl_gm numeric, wu numeric, in_gm numeric, wl_in numeric)
  language sql stable as $$
    select coalesce(sum(u.udzial) filter (where u.gm and u.odliczac = 2), 0),
           coalesce(sum(u.udzial) filter (where u.odliczac = 1), 0),
           coalesce(sum(u.udzial) filter (where u.gm and u.odliczac not in (1, 2)), 0),
           coalesce(sum(u.udzial) filter (where not u.gm and u.odliczac = 2), 0)
      from (select public.udzial_podmiotu(p.ul, p.um) as udzial,
                   coalesce(p.rodzaj_osoby = GMrodzaj, false) as gm,
                   coalesce(k.odliczac, 0) as odliczac
              from public.M_PODMIOT p
              left join public.M_SLOWNIK k on k.kod = p.kch and k.typ = 6
             where p.obiekt = dzialka and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null) u
$$;

create or replace function T_DZIALKI_UDZIAL_generuj(GMrodzaj integer, kop integer,
                                                    uwzgledniac_zasob boolean default false,
                                                    zasob integer default null)
  returns integer
  language plpgsql as $$
declare
  n integer;
begin
  delete from T_DZIALKA_UDZIAL t where t.kop = T_DZIALKI_UDZIAL_generuj.kop;

  with wybrane as (
    select d.kod, d.kn
      from T_WYBOR w
      join M_DZIALKA d on d.kod = w.obiekt
     where w.kop = T_DZIALKI_UDZIAL_generuj.kop and w.co = 5
  ), dzialki as (
    select kod from wybrane
    union
    select d.kod
      from M_DZIALKA d
     where d.kz is null and d.kn > 0
       and d.kn in (select kn from wybrane where kn > 0)
  ), udzialy as (
    select x.kod, u.wl_gm, u.wu, u.in_gm, u.wl_in
      from dzialki x
      join M_DZIALKA d on d.kod = x.kod
      cross join lateral dzialka_udzialy(GMrodzaj, x.kod) u
     where not coalesce(uwzgledniac_zasob, false) or d.zasob = T_DZIALKI_UDZIAL_generuj.zasob
  )
  insert into T_DZIALKA_UDZIAL (kop, kd, rodzaj, wl, wu, wl_wu,
                                u_in_gm, u_wl_gm, u_wl_in, u_wl_wu_gm, u_wu)
  select T_DZIALKI_UDZIAL_generuj.kop, kod, 1, wl_gm, wu, greatest(wl_gm - wu, 0),
         in_gm, wl_gm, wl_in, greatest(wl_gm - wu, 0), wu
    from udzialy;
  get diagnostics n = row_count;
  return n;
end $$;

-- It writes only the caller's work rows: every operator may run it.
select db_function_right('t_dzialki_udzial_generuj', 'dostep');
