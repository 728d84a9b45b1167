-- Saving natural persons and the remarks of persons. The person editors
-- write persons and remarks only through these functions; the correspondence
-- addresses (M_ADRES_KORESP) are written by the editor's own statements.

-- The key of a name in the surname (typ 16) or first-name (typ 17)
-- dictionary, or of a legal person's register (18) or registry court (19),
-- the entry added when the name is new; null for a blank name.
-- Names are compared without regard to letter case (Polish letters included),
-- so that "Kowalski" and "KOWALSKI" are one entry. A clerk saving a person
-- adds names without the dictionaries right: the function writes with the
-- owner's rights, for callers holding the changes right, and only names.
create or replace function slownik_nazwy(typ integer, nazwa varchar) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not (public.db_ma_prawo('m_zmiana') or public.db_ma_prawo('m_slowniki')) then
    raise exception 'Brak uprawnień do zmian w rejestrze.';
  end if;
  return public.slownik_nazwy_wpis(typ, nazwa);
end $$;
-- The right is checked inside, with the reason in Polish.
select db_function_right('slownik_nazwy', 'dostep');

-- The same without the caller's right: for functions with the owner's
-- rights that check their callers themselves (an update run adds the names
-- of the land register for the administrator).
create or replace function slownik_nazwy_wpis(typ integer, nazwa varchar) returns integer
  language plpgsql as $$
#variable_conflict use_variable
declare
  v_typ alias for typ;
  v_nazwa varchar := nullif(btrim(nazwa), '');
  v_kod integer;
begin
  if v_typ not in (16, 17, 18, 19) then
    raise exception 'Słownik % nie jest słownikiem nazwisk, imion, rejestrów ani sądów.', v_typ;
  end if;
  if v_nazwa is null then
    return null;
  end if;
  -- Two workstations adding the same new name at once must end with one entry.
  perform public.zapis_zablokuj('slownik_nazwy', v_typ || ':' || upper(v_nazwa collate pl));
  select s.kod into v_kod
    from public.M_SLOWNIK s
   where s.typ = v_typ and upper(s.opis) = upper(v_nazwa collate pl)
   order by s.kod
   limit 1;
  if v_kod is null then
    insert into public.M_SLOWNIK (typ, opis) values (v_typ, v_nazwa) returning kod into v_kod;
  end if;
  return v_kod;
end $$;
select db_function_right('slownik_nazwy_wpis', 'brak');

-- Removes the names, registers and courts among kody (entries of other
-- kinds are never a save's own) that no person uses: those an update run
-- added, when the run is abandoned (a clerk's change leaves its names). Each is taken under
-- the lock a save adding or finding it takes (slownik_nazwy_wpis), in that
-- lock's order, so that a save still using it is waited for and seen. The
-- lock's row of a name gone goes too (a save waiting on it makes it again).
create or replace function slownik_nazwy_usun(kody integer[]) returns void
  language plpgsql set search_path = public, pg_temp as $$
declare
  v_kody constant integer[] := kody;
  v_klucze text[] := '{}';
  k record;
begin
  if coalesce(pg_catalog.cardinality(v_kody), 0) = 0 then
    return;
  end if;
  for k in select x.klucz
             from (select s.typ || ':' || upper(s.opis collate pl) as klucz
                     from public.M_SLOWNIK s
                    where s.kod = any (v_kody) and s.typ in (16, 17, 18, 19)) x
            order by x.klucz collate "C" loop
    perform public.zapis_zablokuj('slownik_nazwy', k.klucz);
    v_klucze := v_klucze || k.klucz::text;
  end loop;
  -- Only the persons naming one of them are unnested: all the names of all
  -- persons would cost a tenth of a second and more.
  delete from public.M_SLOWNIK s
   where s.typ in (16, 17, 18, 19)
     and s.kod in (select unnest(v_kody)
                   except select x.k from public.M_OSF f
                          cross join lateral (values (f.kn), (f.ki1), (f.ki2), (f.kio), (f.kim)) x(k)
                           where array[f.kn, f.ki1, f.ki2, f.kio, f.kim] && v_kody
                   except select x.k from public.M_OSP p
                          cross join lateral (values (p.rejestr), (p.sad_rejestr)) x(k)
                           where array[p.rejestr, p.sad_rejestr] && v_kody);
  delete from public.zapis_blokada b
   where b.rodzaj = 'slownik_nazwy'
     and b.klucz = any (v_klucze)
     and not exists (select 1 from public.M_SLOWNIK s
                      where s.typ in (16, 17, 18, 19)
                        and s.typ || ':' || upper(s.opis collate pl) = b.klucz);
end $$;
select db_function_right('slownik_nazwy_usun', 'brak');

-- The text of a refused save of a row that another clerk changed or removed
-- since it was read, the same as the program's own. It is raised with the
-- register's own SQLSTATE (row_changed_state()): a serialization failure
-- (40001) would be run again by the program, and fail again.
create or replace function row_changed_message() returns text
  language sql immutable as $$
    select 'Nie można odnaleźć wiersza do aktualizacji. Wartości mogły zostać '
           'zmienione od ostatniego odczytu.'::text
$$;

-- Saves a natural person: a new one for kod 0 (its key from the shared person
-- sequence), else the person kod. The names come as texts and are kept as
-- dictionary keys. An open register change kz (0 = none) stamps the row: kz1
-- on a new person, kz2 on a changed one. A changed person is matched on the
-- row version the editor read (wersja: xmin as text), so that a save never
-- puts back what another clerk changed meanwhile. Returns the person's key.
create or replace function M_zapisz_osobaF(kz integer, kod integer, plec integer,
                                           nazwisko varchar, imie1 varchar,
                                           imie2 varchar default null,
                                           imieO varchar default null,
                                           imieM varchar default null,
                                           pesel varchar default null,
                                           ka integer default 0,
                                           nrm varchar default null,
                                           rodzaj integer default 0,
                                           dokument varchar default null,
                                           obywatel varchar default null,
                                           wersja varchar default null,
                                           out return_value integer)
  language plpgsql as $$
#variable_conflict use_variable
declare
  v_kz integer := nullif(kz, 0);
  v_kod alias for kod;
  v_plec alias for plec;
  v_rodzaj integer := coalesce(rodzaj, 0);
  v_kn integer;
  v_ki1 integer;
begin
  if nullif(btrim(nazwisko), '') is null or nullif(btrim(imie1), '') is null then
    raise exception 'Nazwisko i imię osoby nie mogą być puste.';
  end if;
  if v_plec is null or v_plec not in (0, 1) then
    raise exception 'Niepoprawna płeć osoby: %.', coalesce(v_plec::text, 'NULL');
  end if;
  if v_rodzaj not between 0 and 4 then
    raise exception 'Niepoprawny rodzaj identyfikatora osoby: %.', v_rodzaj;
  end if;
  if coalesce(ka, 0) > 0 and not exists (select 1 from M_ADRES a where a.kod = ka) then
    raise exception 'Brak adresu o kodzie %.', ka;
  end if;
  v_kn := slownik_nazwy(16, nazwisko);
  v_ki1 := slownik_nazwy(17, imie1);
  if coalesce(v_kod, 0) <= 0 then
    insert into M_OSF (kn, ki1, ki2, kio, kim, plec, pesel, rodzaj, dokument, obywatel, ka, nrm, kz1)
    values (v_kn, v_ki1, slownik_nazwy(17, imie2), slownik_nazwy(17, imieO), slownik_nazwy(17, imieM),
            v_plec, nullif(btrim(pesel), ''), v_rodzaj, nullif(btrim(dokument), ''),
            nullif(btrim(obywatel), ''), coalesce(ka, 0), nullif(btrim(nrm), ''), v_kz)
    returning M_OSF.kod into return_value;
  else
    update M_OSF o
       set kn = v_kn, ki1 = v_ki1, ki2 = slownik_nazwy(17, imie2),
           kio = slownik_nazwy(17, imieO), kim = slownik_nazwy(17, imieM),
           plec = v_plec, pesel = nullif(btrim(pesel), ''), rodzaj = v_rodzaj,
           dokument = nullif(btrim(dokument), ''), obywatel = nullif(btrim(obywatel), ''),
           ka = coalesce(M_zapisz_osobaF.ka, 0), nrm = nullif(btrim(M_zapisz_osobaF.nrm), ''),
           kz2 = coalesce(v_kz, kz2_poza_zmiana(o.kz2))
     where o.kod = v_kod and (wersja is null or o.xmin::text = wersja)
    returning o.kod into return_value;
    if return_value is null and exists (select 1 from M_OSF o where o.kod = v_kod) then
      raise exception using errcode = public.row_changed_state(), message = row_changed_message();
    elsif return_value is null then
      raise exception 'Brak osoby fizycznej o kodzie %.', v_kod;
    end if;
  end if;
end $$;

-- Saves the remark of an object (rodzaj 236: of a person): the row kod, or
-- when kod is 0 the object's current remark of that kind, created when there
-- is none. A blank text removes the remark: outside a register change the row
-- is deleted, inside one it is closed by the change so that it stays in the
-- history. An open change kz stamps new rows with kz1 and changed ones with
-- kz2. Returns the remark row's key (0 when there is none left).
create or replace function m_zapisz_uwagi(kz integer, kod integer, obiekt integer,
                                          rodzaj integer, tresc varchar,
                                          out return_value integer)
  language plpgsql as $$
#variable_conflict use_variable
declare
  v_kz integer := nullif(kz, 0);
  v_kod integer := nullif(kod, 0);
  v_obiekt alias for obiekt;
  v_rodzaj alias for rodzaj;
  v_tresc varchar := nullif(btrim(tresc, E' \t\r\n'), '');
begin
  if v_obiekt is null or v_rodzaj is null then
    raise exception 'Nie podano obiektu lub rodzaju uwagi.';
  end if;
  if length(tresc) > 8000 then
    raise exception 'Uwagi mogą mieć najwyżej 8000 znaków.';
  end if;
  if v_kod is not null then
    perform 1 from M_UWAGI u where u.kod = v_kod and u.obiekt = v_obiekt and u.rodzaj = v_rodzaj
      and u.kz is null;
    if not found then
      raise exception 'Brak uwagi o kodzie % dla tego obiektu.', v_kod;
    end if;
  else
    select u.kod into v_kod from M_UWAGI u
     where u.obiekt = v_obiekt and u.rodzaj = v_rodzaj and u.kz is null
     order by u.kod limit 1;
  end if;
  return_value := 0;
  if v_tresc is null then
    if v_kod is not null then
      if v_kz is null then
        delete from M_UWAGI u where u.kod = v_kod;
      else
        update M_UWAGI u set kz = v_kz where u.kod = v_kod;
      end if;
    end if;
  elsif v_kod is null then
    insert into M_UWAGI (obiekt, rodzaj, tresc, kz1) values (v_obiekt, v_rodzaj, tresc, v_kz)
    returning M_UWAGI.kod into return_value;
  else
    update M_UWAGI u set tresc = m_zapisz_uwagi.tresc, kz2 = coalesce(v_kz, kz2_poza_zmiana(u.kz2))
     where u.kod = v_kod;
    return_value := v_kod;
  end if;
end $$;
