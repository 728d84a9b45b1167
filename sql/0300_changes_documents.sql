-- Abandoning a register change, and the file stored with a document.

-- What an open register change found in the rows it took. A row belongs to
-- the open change that created, modified or closed it until the change ends
-- (0995_change_stamps.sql keeps everybody else off it); when the change
-- first takes a row, its trigger keeps here the stamps the row had (kz, kz2,
-- datax, ktox), and the whole row where the table keeps no superseded
-- versions (no S_ table), so that abandoning the change puts the row back as
-- it found it. The tables a change inserted rows into are kept beside, so
-- that abandoning it visits only the tables it wrote.
create table if not exists zmiana_stemple (
  zmiana integer not null,
  tabela text not null,
  kod    integer not null,
  kz2    integer,
  datax  timestamp(3),
  ktox   varchar(100),
  kz     integer,
  wiersz jsonb,
  primary key (zmiana, tabela, kod)
);
create table if not exists zmiana_tabele (
  zmiana integer not null,
  tabela text not null,
  primary key (zmiana, tabela)
);
-- Written only by the triggers and by abandoning or ending a change: a row
-- typed in by hand would give any register row forged stamps or contents.
select db_table_right('zmiana_stemple', 'brak');
select db_table_right('zmiana_tabele', 'brak');

-- The changes the owner's own code writes for in a transaction: an update
-- run's steps write the rows of the run's change (imp_krok says so here).
-- Rows of finished transactions are dropped by the next one.
create table if not exists zmiana_pisze (
  xid    xid8 not null,
  zmiana integer not null,
  primary key (xid, zmiana)
);
select db_table_right('zmiana_pisze', 'brak');

create or replace function zmiana_pisze(kz integer) returns void
  language plpgsql set search_path = public, pg_temp as $$
begin
  delete from zmiana_pisze p where p.xid < pg_snapshot_xmin(pg_current_snapshot());
  insert into zmiana_pisze values (pg_current_xact_id(), kz) on conflict do nothing;
end $$;
select db_function_right('zmiana_pisze', 'brak');

-- An ended change is never abandoned: what it kept for that goes.
create or replace function zmiana_stemple_koniec() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  delete from zmiana_stemple s where s.zmiana = new.kod;
  delete from zmiana_tabele s where s.zmiana = new.kod;
  return null;
end $$;
select db_function_right('zmiana_stemple_koniec', 'brak');
create or replace trigger m_zmiana_stemple_koniec after update of stan on M_ZMIANA
  for each row when (new.stan = 2 and old.stan is distinct from 2)
  execute function zmiana_stemple_koniec();


-- Who may write a register change. A change is its opener's: only the
-- operator who opened it (kto) changes, ends, abandons or deletes it, and a
-- change of an update run only the run's own functions, which run with the
-- owner's rights and check their callers themselves. The owner of the
-- database is not held back. Refused in Polish, whatever the client.
create or replace function change_writer() returns trigger
  language plpgsql set search_path = public, pg_temp as $$
begin
  if public.db_jest_wlascicielem(current_user) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if exists (select 1 from public.IMPORT i where i.kod = old.kod) then
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: zakończyć lub porzucić ją '
                    'można tylko przez kroki tej aktualizacji.', old.kod
      using errcode = 'insufficient_privilege';
  end if;
  if pg_catalog.lower(coalesce(old.kto, '')) <> pg_catalog.lower(session_user) then
    raise exception 'Zmiana % należy do operatora %: zmienić, zakończyć, porzucić lub usunąć ją może tylko on.',
      old.kod, coalesce(old.kto, '(nieznany)')
      using errcode = 'insufficient_privilege';
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;
create or replace trigger m_zmiana_pisze before update or delete on M_ZMIANA
  for each row execute function change_writer();


-- Abandons the register change kz: what it did to the register is undone.
-- No one else writes a row of an open change, so there is nothing to weigh
-- against later work: the change row is locked first (a write in the change
-- takes it shared, so writes still in progress are waited for and new ones
-- wait), then the change's rows in the tables it wrote; per table, rows it
-- created go, rows it modified get back the contents of their first version
-- it superseded (S_ tables) or the row it kept (tables without history),
-- rows it closed are current again, each with the stamps it found, and the
-- versions the change made go while every other version stays. The history
-- triggers are off meanwhile (db_przenoszenie_kto), so nothing is written to
-- be deleted again. Returns 0; an unknown, ended or abandoned change is an
-- error with nothing changed.
--
-- A row the change created that rows outside it still refer to (a claim or
-- contract made in the change and linked later outside it) is kept, as made
-- outside a change (kz1 1): removing it would break the links, which are not
-- the change's to remove.
--
-- It runs with the owner's rights and checks no caller: only M_porzuc_zmiane
-- and IMP_PORZUC, which check their callers themselves, may call it.
create or replace function zmiana_porzuc(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp set jit = off as $$
declare
  v_kz constant integer := kz;
  -- Stamps put back from what the change found, not from a version.
  stemple constant text[] := array['kod', 'kz', 'kz2', 'datax', 'ktox'];
  v_stan smallint;
  t record;
  f record;
  historia text;
  kolumny text;
  wartosci text;
  odwolania text;
  nowe constant text := '(m.kz1 = $1 or ((m.kz2 = $1 or m.kz = $1) and not exists (select 1 from zmiana_stemple b '
                        'where b.zmiana = $1 and b.tabela = $2 and b.kod = m.kod)))';
begin
  select z.stan into v_stan from M_ZMIANA z where z.kod = v_kz for update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', v_kz;
  end if;
  if v_stan in (2, 11) then
    raise exception 'Zmiana % została już %: nie można jej porzucić.', v_kz,
      case v_stan when 2 then 'zakończona' else 'porzucona' end;
  end if;
  perform db_przenoszenie_kto(true);

  for t in
    select x.tabela from zmiana_stemple x where x.zmiana = v_kz
    union
    select x.tabela from zmiana_tabele x where x.zmiana = v_kz
    order by 1
  loop
    historia := 's_' || substr(t.tabela, 3);
    if to_regclass(historia) is null then
      historia := null;
    end if;
    -- The change's rows, before anything is written.
    execute format('select count(*) from (select 1 from %I m where m.kz1 = $1 or m.kz2 = $1 or m.kz = $1 '
                   'or m.kod in (select b.kod from zmiana_stemple b where b.zmiana = $1 and b.tabela = $2) '
                   'for update of m) x', t.tabela)
      using v_kz, t.tabela;

    -- Rows it created that rows outside it refer to, by the foreign keys of
    -- one column: kept, as made outside a change.
    odwolania := null;
    for f in
      select r.relname::text as tabela, a.attname::text as kolumna, b.attname::text as cel
        from pg_constraint c
        join pg_class r on r.oid = c.conrelid
        join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
        join pg_attribute b on b.attrelid = c.confrelid and b.attnum = c.confkey[1]
       where c.contype = 'f' and c.confrelid = t.tabela::regclass
         and cardinality(c.conkey) = 1
         and exists (select 1 from pg_attribute k
                      where k.attrelid = c.conrelid and k.attname = 'kz1' and not k.attisdropped)
    loop
      odwolania := concat_ws(' or ', odwolania,
                             format('exists (select 1 from %I r where r.%I = m.%I and r.kz1 is distinct from $1)',
                                    f.tabela, f.kolumna, f.cel));
    end loop;
    if odwolania is not null then
      execute format('update %I m set kz1 = 1, kz2 = case when m.kz2 = $1 then 1 else m.kz2 end, '
                     'kz = case when m.kz = $1 then null else m.kz end where %s and (%s)',
                     t.tabela, nowe, odwolania)
        using v_kz, t.tabela;
    end if;
    execute format('delete from %I m where %s', t.tabela, nowe) using v_kz, t.tabela;

    -- Rows it modified or closed, as it found them.
    if historia is not null then
      select string_agg(format('%I', a.attname), ', ' order by a.attnum),
             string_agg(format('case when v.kod is null then m.%1$I else v.%1$I end', a.attname), ', '
                        order by a.attnum)
        into kolumny, wartosci
        from pg_attribute a
       where a.attrelid = t.tabela::regclass and a.attnum > 0 and not a.attisdropped and a.attgenerated = ''
         and a.attname <> all (stemple);
      execute format($q$
        update %1$I m set (%3$s, kz, kz2, datax, ktox) = (%4$s, b.kz, b.kz2, b.datax, b.ktox)
          from zmiana_stemple b
          left join (select distinct on (s.kod) s.* from %2$I s where s.kz = $1 and s.usun = 0
                      order by s.kod, s.datax, s.ctid) v on v.kod = b.kod
         where b.zmiana = $1 and b.tabela = $2 and m.kod = b.kod$q$,
        t.tabela, historia, kolumny, wartosci)
        using v_kz, t.tabela;
      -- The rows it superseded (kz), the states it made (kz2) and the rows
      -- it created (kz1).
      execute format('delete from %I where kz = $1 or kz1 = $1 or kz2 = $1', historia) using v_kz;
    else
      select string_agg(format('%I', a.attname), ', ' order by a.attnum)
        into kolumny
        from pg_attribute a
       where a.attrelid = t.tabela::regclass and a.attnum > 0 and not a.attisdropped and a.attgenerated = ''
         and a.attname <> 'kod';
      execute format('update %1$I m set (%2$s) = (select %2$s from jsonb_populate_record(null::%1$I, b.wiersz)) '
                     'from zmiana_stemple b where b.zmiana = $1 and b.tabela = $2 and m.kod = b.kod',
                     t.tabela, kolumny)
        using v_kz, t.tabela;
    end if;
  end loop;
  delete from zmiana_stemple s where s.zmiana = v_kz;
  delete from zmiana_tabele s where s.zmiana = v_kz;
  perform db_przenoszenie_kto(false);

  update M_ZMIANA set stan = 11 where kod = v_kz;
  return 0;
end $$;
select db_function_right('zmiana_porzuc', 'brak');

-- Abandons register change kz for the operator: the changes right, and only
-- a change the operator opened (the owner of the database any change) that
-- no other program holds open; an update run's change is abandoned only with
-- its run (IMP_PORZUC).
create or replace function M_porzuc_zmiane(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  zmiana constant integer := kz;
  v_kto text;
begin
  if zmiana is null or zmiana < 2 then
    raise exception 'Nie wskazano zmiany do porzucenia.';
  end if;
  if not db_ma_prawo('m_zmiana') then
    raise exception 'Brak uprawnień do zmian w rejestrze: nie można porzucić zmiany %.', zmiana;
  end if;
  select z.kto into v_kto from M_ZMIANA z where z.kod = zmiana for update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', zmiana;
  end if;
  if exists (select 1 from IMPORT i where i.kod = zmiana) then
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: porzucić ją można tylko, '
                    'porzucając tę aktualizację.', zmiana;
  end if;
  if lower(coalesce(v_kto, '')) <> lower(session_user) and not db_jest_wlascicielem(session_user) then
    raise exception 'Zmiana % należy do operatora %: porzucić ją może tylko on.', zmiana, v_kto;
  end if;
  -- Not under a program that has it open (a session of its own may).
  if zmiana_trzymajacy(zmiana) <> pg_catalog.pg_backend_pid() then
    raise exception 'Zmiana % jest otwarta w innym programie operatora %: porzucić ją można tylko tam '
                    'albo po zamknięciu tamtego programu.', zmiana, v_kto;
  end if;
  return zmiana_porzuc(zmiana);
end $$;
-- The changes right is checked inside, with the reason in Polish.
select db_function_right('m_porzuc_zmiane', 'dostep');

-- The file of a document (returns 0). One document, one file: a file stored again
-- replaces the earlier one. The length must be that of the content, so that
-- a truncated transfer is never stored as a whole file; the operator is the
-- one connected, whoever the caller names.
create or replace function FILESUploadFile(file_id integer, file_name varchar(255) default null,
                                           file_length integer default null,
                                           file_content bytea default null,
                                           person varchar(100) default null)
  returns integer
  language plpgsql as $$
#variable_conflict use_variable
declare
  dlugosc integer := coalesce(octet_length(file_content), 0);
begin
  if file_id is null then
    raise exception 'Nie wskazano dokumentu pliku.';
  end if;
  if not exists (select 1 from M_DOKUMENT d where d.kod = file_id) then
    raise exception 'Dokument % nie istnieje.', file_id;
  end if;
  if nullif(trim(file_name), '') is null then
    raise exception 'Nie podano nazwy pliku.';
  end if;
  if file_length is not null and file_length <> dlugosc then
    raise exception 'Długość pliku (% B) nie zgadza się z przesłaną treścią (% B).',
      file_length, dlugosc;
  end if;
  delete from M_Files f where f.File_Id = file_id;
  insert into M_Files (File_Id, File_Name, File_Length, File_Upload_Date, File_Content, Person)
  values (file_id, file_name, dlugosc, localtimestamp(3), coalesce(file_content, ''::bytea),
          session_user);
  return 0;
end $$;

create or replace function FILESDownloadFile(file_id integer)
  returns table (File_Name varchar, File_Content bytea)
  language sql stable as $$
  select f.File_Name::varchar, f.File_Content from M_Files f where f.File_Id = $1
$$;

-- Returns the number of files removed (0 or 1).
create or replace function FILESDelete(file_id integer) returns integer
  language sql as $$
  with usuniete as (delete from M_Files f where f.File_Id = $1 returning 1)
  select count(*)::integer from usuniete
$$;
