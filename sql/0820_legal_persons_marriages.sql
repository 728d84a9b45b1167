-- Legal persons and group entities, marriages and the members of groups:
-- the classification of person kinds, the save and read functions of their
-- editors, and the guards that keep every person key to one kind of person.

-- The class of a person kind by its land-register code (M_SLOWNIK typ 12,
-- kodSIT): F natural person, M marriage, G group entity, P institution or
-- legal person (every other code, none included).
create or replace function klasa_osoby(kodsit integer) returns varchar(1)
  language sql immutable as $$
    select case when kodsit = 0 then 'F'
                when kodsit = 1 then 'M'
                when kodsit between 32 and 35 then 'G'
                else 'P' end
$$;

-- The class of a person kind given by its key; null when the key is no
-- person kind.
create or replace function klasa_rodzaju_osoby(rodzaj integer) returns varchar(1)
  language sql stable as $$
    select klasa_osoby(s.kodSIT) from M_SLOWNIK s where s.kod = rodzaj and s.typ = 12
$$;

-- The person kinds an editor offers: jakie 2 the kinds of group entities,
-- 3 those of institutions and legal persons; in the order of their names.
create or replace function M_rodzaje_osob(jakie integer)
  returns table (kod integer, opis varchar(250))
  language sql stable as $$
    select s.kod, s.opis
      from M_SLOWNIK s
     where s.typ = 12
       and case klasa_osoby(s.kodSIT) when 'G' then jakie = 2
                                      when 'P' then jakie = 3
                                      else false end
     order by s.opis, s.kod
$$;

-- Saves an institution, legal person or group entity: a new one for kod 0,
-- else the existing one, which must be there. Texts are stored trimmed, a
-- blank text as null; keys below 1 of the address, register and court as 0.
-- A register change above 1 stamps the row (kz1 on a new row, kz2 on a
-- changed one); 0 and 1 are no change. Returns the entity's key.
create or replace function M_zapisz_osobaP(kod integer, rodzaj integer, nazwa varchar(150),
                                           ka integer default 0, nrl varchar(5) default null,
                                           regon varchar(20) default null,
                                           nip varchar(13) default null,
                                           rejestr integer default 0,
                                           nr_rejestr varchar(20) default null,
                                           sad_rejestr integer default 0,
                                           kz integer default 0,
                                           wersja varchar default null,
                                           out return_value integer)
  language plpgsql as $$
declare
  v_kod alias for kod;
  v_rodzaj alias for rodzaj;
  v_kz integer := case when kz > 1 then kz end;
  v_klasa varchar(1) := klasa_rodzaju_osoby(v_rodzaj);
begin
  if v_klasa is null or v_klasa not in ('P', 'G') then
    raise exception 'Niepoprawny rodzaj podmiotu: %.', coalesce(v_rodzaj::text, 'NULL');
  end if;
  if coalesce(v_kod, 0) <= 0 then
    insert into M_OSP (rodzaj_osoby, nazwa, ka, nrl, regon, nip, rejestr, nr_rejestr,
                       sad_rejestr, kz1)
    values (v_rodzaj, nullif(btrim(nazwa), ''), greatest(coalesce(ka, 0), 0),
            nullif(btrim(nrl), ''), nullif(btrim(regon), ''), nullif(btrim(nip), ''),
            greatest(coalesce(rejestr, 0), 0), nullif(btrim(nr_rejestr), ''),
            greatest(coalesce(sad_rejestr, 0), 0), v_kz)
    returning M_OSP.kod into return_value;
  else
    update M_OSP p
       set rodzaj_osoby = v_rodzaj,
           nazwa = nullif(btrim(M_zapisz_osobaP.nazwa), ''),
           ka = greatest(coalesce(M_zapisz_osobaP.ka, 0), 0),
           nrl = nullif(btrim(M_zapisz_osobaP.nrl), ''),
           regon = nullif(btrim(M_zapisz_osobaP.regon), ''),
           nip = nullif(btrim(M_zapisz_osobaP.nip), ''),
           rejestr = greatest(coalesce(M_zapisz_osobaP.rejestr, 0), 0),
           nr_rejestr = nullif(btrim(M_zapisz_osobaP.nr_rejestr), ''),
           sad_rejestr = greatest(coalesce(M_zapisz_osobaP.sad_rejestr, 0), 0),
           kz2 = coalesce(v_kz, kz2_poza_zmiana(p.kz2))
     where p.kod = v_kod and (wersja is null or p.xmin::text = wersja)
    returning p.kod into return_value;
    if return_value is null and exists (select 1 from M_OSP o where o.kod = v_kod) then
      raise exception using errcode = public.row_changed_state(), message = row_changed_message();
    elsif return_value is null then
      raise exception 'Brak osoby o kodzie %.', v_kod;
    end if;
  end if;
end $$;

-- One spouse as the marriage editor shows it: name, address, PESEL, further
-- identifier, sex letter, citizenship and remarks. A key that is no natural
-- person is an error.
create or replace function M_czytaj_malzonek(kof integer,
                                             out nazwa1 varchar(200), out adres1 varchar(110),
                                             out pesel1 varchar(11), out id1 varchar(25),
                                             out plec1 varchar(1), out obywatel1 varchar(20),
                                             out uwagi1 varchar(8000), out return_value integer)
  language plpgsql stable as $$
declare
  o record;
begin
  select f.kod, f.pesel, f.plec, f.rodzaj, f.dokument, f.obywatel, f.nrm,
         concat_ws(' ', nullif(btrim(sn.opis), ''), nullif(btrim(si1.opis), ''),
                   nullif(btrim(si2.opis), '')) as nazwa,
         m.nazwa as miasto, u.przed, u.nazwa as ulica, a.nrd, a.kod_p
    into o
    from M_OSF f
    left join M_SLOWNIK sn on sn.kod = f.kn
    left join M_SLOWNIK si1 on si1.kod = f.ki1
    left join M_SLOWNIK si2 on si2.kod = f.ki2
    left join M_ADRES a on a.kod = f.ka and f.ka > 0
    left join M_ULICA u on u.kod = a.ku
    left join M_miasto m on m.kod = u.km
   where f.kod = kof;
  if not found then
    raise exception 'Brak osoby fizycznej o kodzie %.', coalesce(kof::text, 'NULL');
  end if;
  nazwa1 := left(o.nazwa, 200);
  if nullif(btrim(o.miasto), '') is not null then
    adres1 := left(concat_ws(' ', nullif(btrim(o.kod_p), ''), btrim(o.miasto))
                   || coalesce(', ' || nullif(concat_ws(' ', nullif(btrim(o.przed), ''),
                                                        nullif(btrim(o.ulica), '')), ''), '')
                   || coalesce(' ' || nullif(btrim(o.nrd), ''), '')
                   || coalesce('/' || nullif(btrim(o.nrm), ''), ''), 110);
  end if;
  pesel1 := nullif(btrim(o.pesel), '');
  if o.rodzaj between 1 and 4 and nullif(btrim(o.dokument), '') is not null then
    id1 := left((array['NIP', 'DOWÓD', 'PASZPORT', 'INNY'])[o.rodzaj] || ': '
                || btrim(o.dokument), 25);
  end if;
  plec1 := case o.plec when 1 then 'M' when 0 then 'K' end;
  obywatel1 := o.obywatel;
  select w.tresc into uwagi1
    from M_UWAGI w
   where w.obiekt = kof and w.rodzaj = public.rodzaj_osoba() and w.kz is null
   order by w.kod
   limit 1;
  return_value := 0;
end $$;

-- Saves of a marriage wait for each other on a row of the pair, (a, b) with
-- a < b, kept here and created by the first save of the pair. Nobody but
-- the owner writes or locks these rows except through malzenstwa_zablokuj:
-- no key that any session could take stalls a save.
create table if not exists malzenstwo_blokada (
  osoba1 integer not null,
  osoba2 integer not null,
  primary key (osoba1, osoba2)
);
select db_table_right('malzenstwo_blokada', 'brak');

-- Locks the rows of the pairs (a[i], b[i]) until the end of the
-- transaction, creating those missing, in the order of the pairs, so that
-- no two saves wait for each other in a circle. A pair another transaction
-- is creating is waited for by the insert. Run only by who may write
-- marriages (the changes right), as a save of theirs would.
create or replace function malzenstwa_zablokuj(a integer[], b integer[]) returns void
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  insert into public.malzenstwo_blokada (osoba1, osoba2)
  select distinct least(p.x, p.y), greatest(p.x, p.y)
    from unnest(a, b) p(x, y)
   where p.x is not null and p.y is not null
   order by 1, 2
  on conflict do nothing;
  perform 1
    from public.malzenstwo_blokada k
    join unnest(a, b) p(x, y) on k.osoba1 = least(p.x, p.y) and k.osoba2 = greatest(p.x, p.y)
   order by k.osoba1, k.osoba2
     for update of k;
end $$;
select db_function_right('malzenstwa_zablokuj', 'm_zmiana');
drop function if exists malzenstwo_klucz(integer, integer);

-- The marriage (two member rows, no legal person) of persons a and b other
-- than poza, or null. Taken under the lock of the pair until the end of the
-- transaction: two clerks saving the same pair at once wait for each other,
-- so the second finds the first one's marriage. The marriage found is locked
-- too and looked at again: a clerk still saving it into another pair is
-- waited for, and then it is no longer this pair's.
create or replace function malzenstwo_pary(a integer, b integer, poza integer default null)
  returns integer
  language plpgsql as $$
declare
  v_kgr integer;
begin
  perform malzenstwa_zablokuj(array[a], array[b]);
  loop
    select g.kgr into v_kgr
      from M_GRUPA g
     where g.kgr is distinct from poza
       and not exists (select 1 from M_OSP p where p.kod = g.kgr)
     group by g.kgr
    having count(*) = 2
       and count(*) filter (where g.osoba in (a, b)) = 2
       and count(distinct g.osoba) = 2
     order by g.kgr
     limit 1;
    if v_kgr is null then
      return null;
    end if;
    perform public.grupa_zablokuj(v_kgr);
    -- A new statement: it sees what the clerk waited for committed.
    if (select count(*) = 2 and count(*) filter (where g.osoba in (a, b)) = 2
               and count(distinct g.osoba) = 2
          from M_GRUPA g where g.kgr = v_kgr) then
      return v_kgr;
    end if;
  end loop;
end $$;

-- The version of marriage km as its editor reads it: the row versions (xmin)
-- of its member rows in the order of their keys, "x1,x2".
create or replace function malzenstwo_wersja(km integer) returns text
  language sql stable as $$
    select string_agg(g.xmin::text, ',' order by g.kod) from M_GRUPA g where g.kgr = km
$$;

-- Saves a marriage of two different natural persons. km 0 makes a new one
-- under a key of the shared person sequence, with two member rows of the
-- natural-person kind; when the two already form a marriage, that one is
-- returned instead of a second. An existing marriage (exactly two member rows,
-- kod1 and kod2 among them) gets the persons of1 and of2 in its rows, unless
-- the two already form another marriage (refused). Its rows are its current
-- ones: a member row closed by a change is history, never rewritten, and a
-- marriage with one is refused. Editing holds the locks of
-- the pair it had and of the pair it gets, so that no clerk is told that the
-- old pair is married while it is being edited away. wersja is the version
-- the editor read (malzenstwo_wersja): a marriage another clerk saved since
-- is refused with the row-changed message; null takes the marriage as it is.
-- kz above 1 stamps the rows with the register change. The editor passes 1:
-- the rows then carry the change its program holds (zmiana_sesji), or else
-- the clerk's own open change that made one of the spouses, so that they go
-- with that change and no marriage is left of persons it made; outside any
-- change otherwise. Returns the marriage's key.
drop function if exists M_zapisz_malzenstwo(integer, integer, integer, integer, integer, integer);
create or replace function M_zapisz_malzenstwo(km integer, of1 integer, of2 integer,
                                               kod1 integer default 0, kod2 integer default 0,
                                               kz integer default 1,
                                               wersja varchar default null,
                                               out return_value integer)
  language plpgsql as $$
declare
  v_kz integer := coalesce(case when kz > 1 then kz end, public.zmiana_sesji(),
                           (select max(z.kod) from public.M_OSF f
                              join public.M_ZMIANA z on z.kod = f.kz1 and z.stan in (0, 1)
                             where f.kod in (of1, of2) and public.zmiana_operatora(z.kto_oid)));
  v_rodzaj integer;
  v_wiersze integer;
  v_inne integer;
  v_para integer[];
  v_teraz integer[];
begin
  if coalesce(of1, 0) <= 0 or coalesce(of2, 0) <= 0 then
    raise exception 'Małżeństwo wymaga dwóch osób.';
  end if;
  if of1 = of2 then
    raise exception 'Małżonkowie muszą być różnymi osobami.';
  end if;
  if (select count(*) from M_OSF where kod in (of1, of2)) <> 2 then
    raise exception 'Małżonkami mogą być tylko osoby fizyczne.';
  end if;
  select s.kod into v_rodzaj
    from M_SLOWNIK s where s.typ = 12 and s.kodSIT = 0 order by s.kod limit 1;
  if v_rodzaj is null then
    raise exception 'Brak w słowniku rodzaju osoby fizycznej.';
  end if;

  if coalesce(km, 0) <= 0 then
    -- The same two persons already married: their marriage, not a copy.
    return_value := malzenstwo_pary(of1, of2);
    if return_value is not null then
      return;
    end if;
    return_value := new_person_key();
    insert into M_GRUPA (kgr, osoba, rodzaj_osoby, kz1)
    values (return_value, of1, v_rodzaj, v_kz), (return_value, of2, v_rodzaj, v_kz);
    return;
  end if;

  -- The pair the marriage has and the pair it gets, locked together and
  -- before the member rows, as the new-pair path locks them, so that no two
  -- saves wait for each other in a circle. A pair that changed while waiting
  -- is locked in its turn.
  loop
    select array_agg(g.osoba order by g.kod) into v_para from M_GRUPA g where g.kgr = km and g.kz is null;
    if cardinality(v_para) = 2 then
      perform malzenstwa_zablokuj(array[v_para[1], of1], array[v_para[2], of2]);
    end if;
    perform public.grupa_zablokuj(km);
    select array_agg(g.osoba order by g.kod) into v_teraz from M_GRUPA g where g.kgr = km and g.kz is null;
    exit when v_teraz is not distinct from v_para or cardinality(v_teraz) is distinct from 2
              or wersja is not null;
  end loop;
  if wersja is not null and v_teraz is not null
     and malzenstwo_wersja(km) is distinct from wersja then
    raise exception using errcode = public.row_changed_state(), message = row_changed_message();
  end if;
  select count(*) into v_wiersze from M_GRUPA g where g.kgr = km;
  if v_wiersze <> 2
     or (select count(*) from M_GRUPA g where g.kgr = km and g.kod in (kod1, kod2) and g.kz is null) <> 2 then
    raise exception 'Brak małżeństwa: %. Jego członków zamknięto, usunięto lub dodano: odśwież dane i zapisz je '
                    'od nowa.', coalesce((select string_agg(coalesce(public.opis_osoby(g.osoba), 'osoba bez nazwiska'),
                                                            ' i ' order by g.kod)
                                            from M_GRUPA g where g.kgr = km), 'nie ma go w rejestrze');
  end if;
  -- Another marriage of the same two, saved before or at the same moment,
  -- refuses this one.
  v_inne := malzenstwo_pary(of1, of2, km);
  if v_inne is not null then
    raise exception 'Te osoby (% i %) tworzą już małżeństwo: nie można zapisać drugiego.',
      public.opis_osoby(of1), public.opis_osoby(of2);
  end if;
  update M_GRUPA g
     set osoba = case when g.kod = kod1 then of1 else of2 end,
         rodzaj_osoby = v_rodzaj,
         kz2 = coalesce(v_kz, kz2_poza_zmiana(g.kz2))
   where g.kgr = km and g.kod in (kod1, kod2) and g.kz is null
     and g.osoba is distinct from case when g.kod = kod1 then of1 else of2 end;
  return_value := km;
end $$;

-- Every person key belongs to one kind of person. Natural and legal persons
-- were kept apart already; a marriage is a key with member rows and no legal
-- person behind it (a group entity's members are filed under its own key), so
-- no natural person may take a key that has member rows, and no member rows
-- may be filed under a natural person's key.
create or replace function person_key_guard() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
declare taken boolean;
begin
  if tg_table_name = 'm_osf' then
    select exists (select 1 from public.M_OSP where kod = new.kod)
        or exists (select 1 from public.M_GRUPA where kgr = new.kod) into taken;
  else
    select exists (select 1 from public.M_OSF where kod = new.kod) into taken;
  end if;
  if taken then
    raise exception 'Kod osoby % jest już zajęty przez osobę innego rodzaju.', new.kod;
  end if;
  return new;
end $$;

create or replace function group_key_guard() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if exists (select 1 from public.M_OSF where kod = new.kgr) then
    raise exception 'Kod % należy do osoby fizycznej; nie może być kodem grupy.', new.kgr;
  end if;
  return new;
end $$;
create trigger m_grupa_key_guard before insert or update of kgr on M_GRUPA
  for each row execute function group_key_guard();
