-- Abandoning a register change, and the file stored with a document.

-- Abandons the register change kz: what the change did to the live register
-- tables is undone. Rows it created go, rows it closed are current again, and
-- rows it modified get back the contents they had before it, where the table
-- keeps its superseded versions (S_ tables); the row stays current, with the
-- change stamps of the live row. The versions that belong to the change go
-- too, never those of another change. Returns 0 when the change was
-- abandoned; an unknown or ended change is an error with nothing changed.
--
-- Other changes over the same rows. The change that came to a row later must
-- go first: a row this change created, or modified before another change
-- first came to it, refuses the abandonment, naming that change, with nothing
-- changed (its work stands on what this change wrote). A change that was at
-- the row before this one and wrote again after it keeps its work: the row's
-- history is replayed without this change's writes, so each later write puts
-- back only the columns it changed, and the row and its versions end as if
-- this change had never touched it.
--
-- A row the change created that rows outside any open change still refer to
-- (a claim or contract made in the change and linked later outside it) is
-- kept, as made outside a change (kz1 1): removing it would break the links,
-- which are not this change's to remove. Referred to by a row of another open
-- change, it is refused as above.
--
-- It rewrites the history tables, which nobody writes directly, so it runs
-- with the owner's rights; it checks no caller: only M_porzuc_zmiane and the
-- functions that abandon a change on the operator's behalf (an update run),
-- which check their callers' rights themselves, may call it.
-- The stamps (kz2, datax, ktox) a row had before an open register change
-- closed it, kept by its trigger while the change is open: abandoning the
-- change gives a row it closed, or closed and reopened, back with them.
create table if not exists zmiana_stemple (
  zmiana integer not null,
  tabela text not null,
  kod    integer not null,
  kz2    integer,
  datax  timestamp(3),
  ktox   varchar(100),
  primary key (zmiana, tabela, kod)
);
-- Written only by the triggers below and by abandoning or ending a change:
-- a row typed in by hand would give any register row forged stamps.
select db_table_right('zmiana_stemple', 'brak');

-- A row a register change closes: its stamps as they were, so that the
-- change's abandonment gives the row back as it found it. The first closing
-- in a change counts: a row closed again after its reopening in the same
-- change keeps the stamps from before the change. A trigger function, so
-- that nobody can call it with stamps of his own choosing.
create or replace function zmiana_stemple_zachowaj() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if exists (select 1 from M_ZMIANA z where z.kod = new.kz and z.stan in (0, 1)) then
    insert into zmiana_stemple
    select new.kz, tg_table_name, (to_jsonb(old) ->> 'kod')::integer, old.kz2, old.datax, old.ktox
     where to_jsonb(old) ->> 'kod' is not null
    on conflict do nothing;
  end if;
  return new;
end $$;

-- Beside the audit trigger of every register table that has one.
create or replace function zmiana_stemple_wyzwalacze() returns void
  language plpgsql as $$
declare
  t record;
begin
  for t in
    select distinct c.relname::text as tabela
      from pg_trigger g join pg_class c on c.oid = g.tgrelid
     where g.tgfoid = 'audit_update'::regproc and c.relnamespace = 'public'::regnamespace
  loop
    execute format('create or replace trigger %I before update on %I for each row '
                   'when (old.kz is null and new.kz > 1) execute function zmiana_stemple_zachowaj()',
                   t.tabela || '_stemple', t.tabela);
  end loop;
end $$;
select zmiana_stemple_wyzwalacze();
select db_function_right('zmiana_stemple_wyzwalacze', 'brak');

-- An ended change is never abandoned: its kept stamps go.
create or replace function zmiana_stemple_koniec() returns trigger
  language plpgsql security definer set search_path = public, pg_temp as $$
begin
  delete from zmiana_stemple s where s.zmiana = new.kod;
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
  if db_jest_wlascicielem(current_user) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if exists (select 1 from IMPORT i where i.kod = old.kod) then
    raise exception 'Zmiana % należy do aktualizacji z ewidencji gruntów: zakończyć lub porzucić ją '
                    'można tylko przez kroki tej aktualizacji.', old.kod
      using errcode = 'insufficient_privilege';
  end if;
  if lower(coalesce(old.kto, '')) <> lower(session_user) then
    raise exception 'Zmiana % należy do operatora %: zmienić, zakończyć, porzucić lub usunąć ją może tylko on.',
      old.kod, coalesce(old.kto, '(nieznany)')
      using errcode = 'insufficient_privilege';
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;
create or replace trigger m_zmiana_pisze before update or delete on M_ZMIANA
  for each row execute function change_writer();

create or replace function zmiana_porzuc(kz integer) returns integer
  language plpgsql security definer set search_path = public, pg_temp as $$
declare
  zmiana constant integer := kz;
  -- The live row's own stamps: who closed, created and changed it, and when.
  stemple constant text[] := array['kod', 'kz', 'kz1', 'datax', 'ktox', 'data1', 'kto1'];
  v_stan smallint;
  t record;
  w record;
  f record;
  kolumny text;
  historia text;
  pozniejsza integer;
  odwolania text;
  wersje jsonb[];
  nowe jsonb[];
  zywy jsonb;
  odtworzony jsonb;
  nastepny jsonb;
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

    -- A row the change created that another change wrote on since.
    execute format('select m.kz2 from %I m where m.kz1 = $1 and m.kz2 > 1 and m.kz2 <> $1 limit 1', t.tabela)
      into pozniejsza using zmiana;
    if pozniejsza is null and historia is not null then
      execute format('select s.kz from %I s join %I m on m.kod = s.kod '
                     'where m.kz1 = $1 and s.kz > 1 and s.kz <> $1 limit 1', historia, t.tabela)
        into pozniejsza using zmiana;
      -- A row the change modified that a change coming to it later wrote on.
      if pozniejsza is null then
        execute format($q$
          with z as (select s.kod, min(s.datax) as od from %1$I s where s.kz = $1 group by s.kod)
          select s.kz
            from z
            join %1$I s on s.kod = z.kod and s.kz > 1 and s.kz <> $1
            join %2$I m on m.kod = z.kod
           where m.kz1 is distinct from s.kz
           group by z.kod, z.od, s.kz
          having min(s.datax) > z.od
           limit 1$q$, historia, t.tabela)
          into pozniejsza using zmiana;
      end if;
    end if;

    -- Rows of this table that other register rows refer to, by the foreign
    -- keys of one column: those of rows outside this change.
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
      if pozniejsza is null then
        execute format('select r.kz1 from %I r join %I m on m.%I = r.%I '
                       'join M_ZMIANA z on z.kod = r.kz1 and z.stan in (0, 1) '
                       'where m.kz1 = $1 and r.kz1 > 1 and r.kz1 <> $1 limit 1',
                       f.tabela, t.tabela, f.cel, f.kolumna)
          into pozniejsza using zmiana;
      end if;
      odwolania := concat_ws(' or ', odwolania,
                             format('exists (select 1 from %I r where r.%I = m.%I and r.kz1 is distinct from $1)',
                                    f.tabela, f.kolumna, f.cel));
    end loop;

    if pozniejsza is not null then
      raise exception 'Zmiany % nie można porzucić: wiersze, które zmieniła (%), zmieniła później zmiana %. '
                      'Najpierw porzuć zmianę %.', zmiana, lower(t.tabela), pozniejsza, pozniejsza;
    end if;

    if odwolania is not null then
      execute format('update %I m set kz1 = 1, kz2 = case when m.kz2 = $1 then 1 else m.kz2 end '
                     'where m.kz1 = $1 and (%s)', t.tabela, odwolania)
        using zmiana;
    end if;
    execute format('delete from %I where kz1 = $1', t.tabela) using zmiana;
    execute format('update %I set kz = null where kz = $1', t.tabela) using zmiana;

    if historia is not null then
      select string_agg(format('%I', column_name), ', ' order by ordinal_position)
        into kolumny
        from information_schema.columns
       where table_schema = current_schema() and table_name = t.tabela
         and column_name <> all (stemple);

      -- Rows another change wrote on after this one: their history replayed
      -- without this change's writes. A version is the state a write
      -- superseded; the write is by the version's kz, and what it changed is
      -- the difference to the next version (to the live row after the last).
      for w in
        execute format($q$
          with z as (select s.kod, min(s.datax) as od from %1$I s where s.kz = $1 group by s.kod)
          select distinct z.kod
            from z
            join %1$I s on s.kod = z.kod and s.kz > 1 and s.kz <> $1 and s.datax > z.od
            join %2$I m on m.kod = z.kod$q$, historia, t.tabela)
          using zmiana
      loop
        execute format('select array_agg(to_jsonb(s) order by s.datax, s.ctid) from %I s where s.kod = $1',
                       historia)
          into wersje using w.kod;
        execute format('select to_jsonb(m) from %I m where m.kod = $1', t.tabela) into zywy using w.kod;
        odtworzony := wersje[1];
        nowe := '{}';
        for i in 1 .. cardinality(wersje) loop
          nastepny := case when i < cardinality(wersje) then wersje[i + 1] else zywy end;
          continue when (wersje[i] ->> 'kz')::integer is not distinct from zmiana;
          nowe := nowe || (odtworzony || jsonb_build_object('kz', wersje[i] -> 'kz', 'datax', wersje[i] -> 'datax',
                                                      'ktox', wersje[i] -> 'ktox', 'usun', wersje[i] -> 'usun'));
          odtworzony := odtworzony || coalesce((select jsonb_object_agg(e.key, e.value)
                                      from jsonb_each(nastepny) e
                                     where e.key <> all (stemple) and e.key <> 'usun'
                                       and e.value is distinct from wersje[i] -> e.key), '{}');
        end loop;
        execute format('update %I set (%s) = (select %s from jsonb_populate_record(null::%I, $1)) '
                       'where kod = $2', t.tabela, kolumny, kolumny, t.tabela)
          using odtworzony, w.kod;
        execute format('delete from %I where kod = $1', historia) using w.kod;
        execute format('insert into %I select * from jsonb_populate_recordset(null::%I, $1)',
                       historia, historia)
          using to_jsonb(nowe);
      end loop;

      -- The contents each row had before the change first modified it.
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
      -- undoing just now (kz2; by another change it was replayed above), and
      -- the rows it created (kz1).
      execute format('delete from %I where kz = $1 or kz1 = $1 or kz2 = $1', historia)
        using zmiana;
    end if;

    -- Rows the change closed (and perhaps reopened) without writing their
    -- contents: current again with the stamps they had before it. A row whose
    -- contents the change wrote got its kz2 back from its version above.
    if exists (select 1 from zmiana_stemple s where s.zmiana = $1 and s.tabela = t.tabela) then
      perform db_przenoszenie_kto(true);
      execute format('update %I m set kz2 = s.kz2, datax = s.datax, ktox = s.ktox '
                     'from zmiana_stemple s '
                     'where s.zmiana = $1 and s.tabela = $2 and m.kod = s.kod '
                     'and m.kz is null and m.kz2 = $1', t.tabela)
        using zmiana, t.tabela;
      perform db_przenoszenie_kto(false);
    end if;
  end loop;
  execute 'delete from zmiana_stemple where zmiana = $1' using zmiana;

  update M_ZMIANA set stan = 11 where kod = zmiana and stan <> 11;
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
