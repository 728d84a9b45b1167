-- Abandoning a register change, and the file stored with a document.

-- Abandons the register change kz: what the change did to the live register
-- tables is undone. Rows it created go, rows it closed are current again, and
-- rows it modified get back the contents they had before it, where the table
-- keeps its superseded versions (S_ tables); the row stays current, with the
-- change stamps of the live row. The versions that belong to the change go
-- too, never those of another change. A row the change created or modified
-- and another change modified after it cannot be put back without undoing
-- that change as well: the abandonment is refused, with nothing changed.
-- Returns 0 when the change was abandoned; an unknown or ended change is an
-- error with nothing changed.
--
--
-- It rewrites the history tables, which nobody writes directly, so it runs
-- with the owner's rights; it checks no caller: only M_porzuc_zmiane and the
-- functions that abandon a change on the operator's behalf (an update run),
-- which check their callers' rights themselves, may call it.
create or replace function zmiana_porzuc(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  zmiana constant integer := kz;
  -- The live row's own stamps: who closed, created and changed it, and when.
  stemple constant text[] := array['kod', 'kz', 'kz1', 'datax', 'ktox', 'data1', 'kto1'];
  v_stan smallint;
  t record;
  w record;
  kolumny text;
  historia text;
  pozniejsza integer;
begin
  select z.stan into v_stan from M_ZMIANA z where z.kod = zmiana for update;
  if not found then
    raise exception 'Zmiana % nie istnieje.', zmiana;
  end if;
  if v_stan = 2 then
    raise exception 'Zmiana % została zakończona i nie może być porzucona.', zmiana;
  end if;

  -- Every live register table that carries the change columns.
  for t in
    select c.table_name::text as tabela
      from information_schema.columns c
      join information_schema.tables tb
        on tb.table_schema = c.table_schema and tb.table_name = c.table_name
     where c.table_schema = current_schema()
       and tb.table_type = 'BASE TABLE'
       and c.table_name like 'm\_%'
       and c.column_name in ('kz', 'kz2', 'kz1')
     group by c.table_name
    having count(*) = 3
     order by c.table_name
  loop
    historia := 's_' || substr(t.tabela, 3);
    if to_regclass(historia) is null then
      historia := null;
    end if;

    -- A later change over the rows of this one: refused. Either the live
    -- row was last changed by it, or it superseded a state this change made.
    execute format('select m.kz2 from %I m where m.kz2 > 1 and m.kz2 <> $1 and (m.kz1 = $1%s) limit 1',
                   t.tabela,
                   case when historia is null then ''
                        else format(' or exists (select 1 from %I s where s.kod = m.kod and s.kz = $1)', historia)
                   end)
      into pozniejsza using zmiana;
    if pozniejsza is null and historia is not null then
      execute format('select s.kz from %I s where s.kz2 = $1 and s.kz > 1 and s.kz <> $1 limit 1', historia)
        into pozniejsza using zmiana;
    end if;
    if pozniejsza is not null then
      raise exception 'Zmiany % nie można porzucić: wiersze, które zmieniła (%), zmieniła później zmiana %. '
                      'Najpierw porzuć zmianę %.', zmiana, lower(t.tabela), pozniejsza, pozniejsza;
    end if;

    execute format('delete from %I where kz1 = $1', t.tabela) using zmiana;
    execute format('update %I set kz = null where kz = $1', t.tabela) using zmiana;

    if historia is not null then
      -- The contents each row had before the change first modified it.
      select string_agg(format('%I', column_name), ', ' order by ordinal_position)
        into kolumny
        from information_schema.columns
       where table_schema = current_schema() and table_name = t.tabela
         and column_name <> all (stemple);
      for w in
        execute format('select distinct on (kod) kod, to_jsonb(s) as wersja from %I s '
                       'where s.kz = $1 and s.usun = 0 order by kod, datax', historia)
          using zmiana
      loop
        execute format('update %I set (%s) = (select %s from jsonb_populate_record(null::%I, $1)) '
                       'where kod = $2 and kz2 = $3',
                       t.tabela, kolumny, kolumny, t.tabela)
          using w.wersja, w.kod, zmiana;
      end loop;
      -- The versions of what the change did: the rows it superseded (kz),
      -- the states it made, superseded since outside any change or by its
      -- undoing just now (kz2; by another change it was refused above), and
      -- the rows it created (kz1).
      execute format('delete from %I where kz = $1 or kz1 = $1 or kz2 = $1', historia)
        using zmiana;
    end if;
  end loop;

  update M_ZMIANA set stan = 11 where kod = zmiana and stan <> 11;
  return 0;
end $$;
select db_function_right('zmiana_porzuc', 'brak');

-- Abandons register change kz for the operator: the changes right, and a
-- change of another operator only with the administrator's right.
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
  if lower(coalesce(v_kto, '')) <> lower(session_user) and not db_ma_prawo('m_adm') then
    raise exception 'Zmiana % należy do operatora %: porzucić ją może tylko on lub administrator.',
      zmiana, v_kto;
  end if;
  return zmiana_porzuc(zmiana);
end $$;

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
