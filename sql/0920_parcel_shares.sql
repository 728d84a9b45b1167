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
    select x.kod,
           coalesce(sum(u.udzial) filter (where u.gm and u.odliczac = 2), 0) as wl_gm,
           coalesce(sum(u.udzial) filter (where u.odliczac = 1), 0) as wu,
           coalesce(sum(u.udzial) filter (where u.gm and u.odliczac not in (1, 2)), 0) as in_gm,
           coalesce(sum(u.udzial) filter (where not u.gm and u.odliczac = 2), 0) as wl_in
      from dzialki x
      join M_DZIALKA d on d.kod = x.kod
      left join lateral (
        select coalesce(nullif(p.ul, 0), 1)::numeric / coalesce(nullif(p.um, 0), 1) as udzial,
               coalesce(p.rodzaj_osoby = GMrodzaj, false) as gm,
               coalesce(k.odliczac, 0) as odliczac
          from M_PODMIOT p
          left join M_SLOWNIK k on k.kod = p.kch and k.typ = 6
         where p.obiekt = x.kod and p.rodzaj_obiekt = 1 and p.kz is null
      ) u on true
     where not coalesce(uwzgledniac_zasob, false) or d.zasob = T_DZIALKI_UDZIAL_generuj.zasob
     group by x.kod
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
