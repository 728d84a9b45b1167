-- The upgrade inside a register database, in a session of its owner role
-- (current_user is that role): the register's objects, read and written
-- with that role's rights alone.

-- @settings
set search_path = pg_catalog, public, pg_temp;
set idle_in_transaction_session_timeout = 0;
set lock_timeout = '10s';
set client_min_messages = warning;

-- @run_table
-- The table whose lock marks the run: the version's (only its owner and
-- the administrator may lock it in exclusive mode); a database of a version
-- before it has the table of changes instead.
select case when exists (select 1 from pg_catalog.pg_class c
                          where c.oid = pg_catalog.to_regclass('public.wersja_schematu') and c.relkind = 'r')
            then 'public.wersja_schematu' else 'public.m_zmiana' end

-- @run_holders
-- Sessions holding the run's table as a run holds it ($1).
select pg_catalog.string_agg(distinct l.pid::text, ', ')
  from pg_catalog.pg_locks l
 where l.locktype = 'relation' and l.granted and l.pid <> pg_catalog.pg_backend_pid()
   and l.mode in ('ExclusiveLock', 'AccessExclusiveLock')
   and l.relation = pg_catalog.to_regclass($1)
   and l.database = (select d.oid from pg_catalog.pg_database d where d.datname = pg_catalog.current_database())

-- @has_version_table
select exists (select 1 from pg_catalog.pg_class c
                where c.oid = pg_catalog.to_regclass('public.wersja_schematu') and c.relkind = 'r'),
       pg_catalog.to_regclass('public.historia_aktualizacji') is not null

-- @version
select w.wersja::pg_catalog.text, w.pliki from public.wersja_schematu w

-- @history
select h.krok::pg_catalog.text, h.suma from public.historia_aktualizacji h order by h.krok

-- @lock_tables
-- The tables held: a program that connects waits and is told so.
do $$
declare t text;
begin
  select pg_catalog.string_agg(c.oid::pg_catalog.regclass::text, ', ') into t
    from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
   where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p')
     and c.relowner = (select r.oid from pg_catalog.pg_roles r where r.rolname = current_user);
  if t is not null then
    execute 'lock table ' || t || ' in access exclusive mode';
  end if;
end $$;

-- @t_schematy
create temp table t_schematy as select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, wl text)
-- @t_tabele
create temp table t_tabele as
select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, nazwa text, rls boolean, force boolean)
-- @t_kolumny
create temp table t_kolumny as
select * from pg_catalog.json_to_recordset($1::json)
  as x(nsp text, tabela text, nazwa text, nr integer, typ text, niepusta boolean, domyslna text, generowana text)
-- @t_tozsame
create temp table t_tozsame as
select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, tabela text, nazwa text, def text)
-- @t_sekwencje
create temp table t_sekwencje as
select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, nazwa text, def text, wlasna text)
-- @t_ograniczenia
create temp table t_ograniczenia as
select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, tabela text, nazwa text, rodzaj text, def text)
-- @t_indeksy
create temp table t_indeksy as
select * from pg_catalog.json_to_recordset($1::json) as x(nsp text, tabela text, nazwa text, def text)
-- @t_kod
create temp table t_kod as select * from pg_catalog.json_to_recordset($1::json) as x(rodzaj text, nsp text, nazwa text)
-- @t_kod_gone
-- Code of earlier versions that this one no longer has ($1 kind, $2 schema, $3 name).
insert into t_kod (rodzaj, nsp, nazwa) values ($1, $2, $3)

-- @schemas
-- The schemas of this version (the administrator's serwer is his part).
do $$
declare s record;
begin
  for s in select x.nsp, case x.wl when 'own' then current_user::text else x.wl end as wl from t_schematy x
            where x.wl <> 'admin' loop
    if not exists (select 1 from pg_catalog.pg_namespace n where n.nspname = s.nsp) then
      execute pg_catalog.format('create schema %I', s.nsp);
    end if;
    if (select n.nspowner from pg_catalog.pg_namespace n where n.nspname = s.nsp) <> s.wl::pg_catalog.regrole then
      execute pg_catalog.format('alter schema %I owner to %I', s.nsp, s.wl);
    end if;
  end loop;
end $$;
-- What it would do (--check) and what the office should know (always): a
-- step notes there what it could not carry over whole.
create temp table h_plan (n serial, opis text);
create temp table h_uwagi (n serial, opis text);

-- @drop_code
-- The project's code dropped: functions and views of the names this
-- version (or an earlier one) has, triggers of its tables that are this
-- version's or run its code, and policies. What else depends on them (an
-- office's view on a project's view) is named and the upgrade refused; the
-- office's grants, comments and defaults on it are kept to be given back
-- (rolvana.grupy the database's groups, whose grants the code gives anew).
create temp table h_kod as
select 'pg_catalog.pg_proc'::pg_catalog.regclass as klasa, p.oid as obiekt, p.prokind::text as rodzaj
  from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
  join t_kod k on k.rodzaj = 'f' and k.nsp = n.nspname and k.nazwa = p.proname
 where not exists (select 1 from pg_catalog.pg_depend d where d.objid = p.oid and d.deptype = 'e')
union all
select 'pg_catalog.pg_class'::pg_catalog.regclass, c.oid, c.relkind::text
  from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
  join t_kod k on k.rodzaj = 'v' and k.nsp = n.nspname and k.nazwa = c.relname
 where c.relkind in ('v', 'm')
union all
select 'pg_catalog.pg_policy'::pg_catalog.regclass, p.oid, 'p' from pg_catalog.pg_policy p
  join pg_catalog.pg_class c on c.oid = p.polrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('public', 'gmina');
insert into h_kod
select 'pg_catalog.pg_trigger'::pg_catalog.regclass, t.oid, 't' from pg_catalog.pg_trigger t
  join pg_catalog.pg_class c on c.oid = t.tgrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
 where not t.tgisinternal and n.nspname in ('public', 'gmina')
   and (exists (select 1 from t_kod k where k.rodzaj = 't' and k.nsp = n.nspname and k.nazwa = c.relname || '.' || t.tgname)
        or exists (select 1 from h_kod k where k.klasa = 'pg_catalog.pg_proc'::pg_catalog.regclass and k.obiekt = t.tgfoid));
insert into h_kod
select 'pg_catalog.pg_rewrite'::pg_catalog.regclass, r.oid, 'r' from pg_catalog.pg_rewrite r
  join h_kod k on k.klasa = 'pg_catalog.pg_class'::pg_catalog.regclass and k.obiekt = r.ev_class;
-- The office's: grants to roles not of this database, comments, defaults
-- of columns this version does not have.
create temp table h_oddac (rodzaj text, obiekt text, kto text, co text, z_opcja boolean, opis text,
                           tabela text, kolumna text, wyrazenie text);
insert into h_oddac (rodzaj, obiekt, kto, co, z_opcja)
select case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass then 'function' else 'table' end,
       case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass then k.obiekt::pg_catalog.regprocedure::text
                    else k.obiekt::pg_catalog.regclass::text end,
       r.rolname, a.privilege_type, a.is_grantable
  from h_kod k
  cross join lateral pg_catalog.aclexplode(case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass
                                                   then (select p.proacl from pg_catalog.pg_proc p where p.oid = k.obiekt)
                                                   else (select c.relacl from pg_catalog.pg_class c where c.oid = k.obiekt) end) a
  join pg_catalog.pg_roles r on r.oid = a.grantee
 where k.klasa in ('pg_catalog.pg_proc'::pg_catalog.regclass, 'pg_catalog.pg_class'::pg_catalog.regclass)
   and r.rolname <> current_user
   and a.grantee <> case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass
                               then (select p.proowner from pg_catalog.pg_proc p where p.oid = k.obiekt)
                               else (select c.relowner from pg_catalog.pg_class c where c.oid = k.obiekt) end
   and r.rolname <> all (pg_catalog.string_to_array(pg_catalog.current_setting('rolvana.grupy'), ','));
insert into h_oddac (rodzaj, obiekt, opis)
select case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass then 'function' else 'view' end,
       case k.klasa when 'pg_catalog.pg_proc'::pg_catalog.regclass then k.obiekt::pg_catalog.regprocedure::text
                    else k.obiekt::pg_catalog.regclass::text end,
       d.description
  from h_kod k join pg_catalog.pg_description d on d.classoid = k.klasa and d.objoid = k.obiekt and d.objsubid = 0
 where k.klasa in ('pg_catalog.pg_proc'::pg_catalog.regclass, 'pg_catalog.pg_class'::pg_catalog.regclass);
insert into h_oddac (rodzaj, tabela, kolumna, wyrazenie)
select distinct 'default', c.oid::pg_catalog.regclass::text, a.attname, pg_catalog.pg_get_expr(ad.adbin, ad.adrelid)
  from pg_catalog.pg_depend d join h_kod k on k.klasa = d.refclassid and k.obiekt = d.refobjid
  join pg_catalog.pg_attrdef ad on ad.oid = d.objid
  join pg_catalog.pg_class c on c.oid = ad.adrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
  join pg_catalog.pg_attribute a on a.attrelid = ad.adrelid and a.attnum = ad.adnum
 where d.classid = 'pg_catalog.pg_attrdef'::pg_catalog.regclass
   and not exists (select 1 from t_kolumny t where t.nsp = n.nspname and t.tabela = c.relname and t.nazwa = a.attname);
do $$
declare obce text;
begin
  select pg_catalog.string_agg(distinct coalesce(
           (select pg_catalog.format('widok %s', r.ev_class::pg_catalog.regclass) from pg_catalog.pg_rewrite r
             where d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass and r.oid = d.objid),
           pg_catalog.pg_describe_object(d.classid, d.objid, d.objsubid)), ', ')
    into obce
    from pg_catalog.pg_depend d join h_kod k on k.klasa = d.refclassid and k.obiekt = d.refobjid
   where d.deptype in ('n', 'a')
     and not exists (select 1 from h_kod x where x.klasa = d.classid and x.obiekt = d.objid)
     -- a default of a column of this version is made again, the office's
     -- given back where the owner may (on its tables)
     and not (d.classid = 'pg_catalog.pg_attrdef'::pg_catalog.regclass and exists (
               select 1 from pg_catalog.pg_attrdef ad join pg_catalog.pg_class t on t.oid = ad.adrelid
                where ad.oid = d.objid
                  and (t.relowner = (select r.oid from pg_catalog.pg_roles r where r.rolname = current_user)
                       or not exists (select 1 from h_oddac h where h.tabela = t.oid::pg_catalog.regclass::text))))
     and not (d.classid = 'pg_catalog.pg_constraint'::pg_catalog.regclass and exists (
               select 1 from pg_catalog.pg_constraint c join pg_catalog.pg_class t on t.oid = c.conrelid
                 join pg_catalog.pg_namespace n on n.oid = t.relnamespace
                 join t_ograniczenia o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = c.conname
                where c.oid = d.objid))
     and not (d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass and exists (
               select 1 from pg_catalog.pg_class i join pg_catalog.pg_namespace n on n.oid = i.relnamespace
                 join t_indeksy o on o.nsp = n.nspname and o.nazwa = i.relname where i.oid = d.objid))
     and not (d.classid = 'pg_catalog.pg_type'::pg_catalog.regclass);
  -- A trigger on a table the owner role may not alter cannot go.
  select pg_catalog.concat_ws(', ', obce, pg_catalog.string_agg(pg_catalog.format('wyzwalacz %I tabeli %s',
                                                 t.tgname, t.tgrelid::pg_catalog.regclass), ', '))
    into obce
    from h_kod k join pg_catalog.pg_trigger t on t.oid = k.obiekt join pg_catalog.pg_class c on c.oid = t.tgrelid
   where k.klasa = 'pg_catalog.pg_trigger'::pg_catalog.regclass
     and c.relowner <> (select r.oid from pg_catalog.pg_roles r where r.rolname = current_user);
  obce := nullif(obce, '');
  if obce is not null then
    raise exception 'Obiekty bazy danych % zrobione poza programem zależą od jego kodu, który aktualizacja musi zrobić na nowo: %. Usuń je (i zrób po aktualizacji) albo zmień tak, by nie zależały od kodu programu.',
      pg_catalog.current_database(), obce;
  end if;
end $$;
-- A trigger or a policy of a name this version does not have is the
-- office's (or an earlier version's): it goes with the code it runs or the
-- table's policies, and the office reads what it was, to make it again.
insert into h_uwagi (opis)
select pg_catalog.format('Wyzwalacz %I tabeli %s uruchamiał kod programu i został usunięty; '
                         'jeśli jest potrzebny, zrób go na nowo: %s',
                         t.tgname, t.tgrelid::pg_catalog.regclass, pg_catalog.pg_get_triggerdef(t.oid))
  from h_kod k join pg_catalog.pg_trigger t on t.oid = k.obiekt
  join pg_catalog.pg_class c on c.oid = t.tgrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
 where k.klasa = 'pg_catalog.pg_trigger'::pg_catalog.regclass
   and not exists (select 1 from t_kod x where x.rodzaj = 't' and x.nsp = n.nspname and x.nazwa = c.relname || '.' || t.tgname)
 order by 1;
insert into h_uwagi (opis)
select pg_catalog.format('Zasada dostępu %I tabeli %s, której ta wersja nie ma, została usunięta; '
                         'jeśli jest potrzebna, zrób ją na nowo: create policy %I on %s as %s for %s to %s%s%s',
                         p.policyname, c.oid::pg_catalog.regclass, p.policyname, c.oid::pg_catalog.regclass,
                         p.permissive, p.cmd, pg_catalog.array_to_string(p.roles, ', '),
                         ' using (' || p.qual || ')', ' with check (' || p.with_check || ')')
  from h_kod k join pg_catalog.pg_policy y on y.oid = k.obiekt
  join pg_catalog.pg_class c on c.oid = y.polrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
  join pg_catalog.pg_policies p on p.schemaname = n.nspname and p.tablename = c.relname and p.policyname = y.polname
 where k.klasa = 'pg_catalog.pg_policy'::pg_catalog.regclass
   and not exists (select 1 from t_kod x where x.rodzaj = 'p' and x.nsp = n.nspname and x.nazwa = c.relname || '.' || y.polname)
 order by 1;
do $$
declare q record;
begin
  for q in select pg_catalog.format('drop trigger %I on %s', t.tgname, t.tgrelid::pg_catalog.regclass) as s
             from h_kod k join pg_catalog.pg_trigger t on t.oid = k.obiekt
            where k.klasa = 'pg_catalog.pg_trigger'::pg_catalog.regclass loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('drop policy %I on %s', p.polname, p.polrelid::pg_catalog.regclass) as s
             from h_kod k join pg_catalog.pg_policy p on p.oid = k.obiekt
            where k.klasa = 'pg_catalog.pg_policy'::pg_catalog.regclass loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('drop %s if exists %s cascade',
                                    case k.rodzaj when 'm' then 'materialized view' else 'view' end,
                                    k.obiekt::pg_catalog.regclass) as s
             from h_kod k where k.klasa = 'pg_catalog.pg_class'::pg_catalog.regclass loop
    execute q.s;
  end loop;
  for q in select k.obiekt, case k.rodzaj when 'p' then 'procedure' when 'a' then 'aggregate' else 'function' end as r
             from h_kod k where k.klasa = 'pg_catalog.pg_proc'::pg_catalog.regclass loop
    if exists (select 1 from pg_catalog.pg_proc p where p.oid = q.obiekt) then
      execute pg_catalog.format('drop %s %s cascade', q.r, q.obiekt::pg_catalog.regprocedure);
    end if;
  end loop;
  -- Every table unforced: the steps run as the owner, whom a forced row
  -- security with no policy left would show nothing.
  for q in select pg_catalog.format('alter table %s no force row level security', c.oid::pg_catalog.regclass) as s
             from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
            where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p') and c.relforcerowsecurity
              and c.relowner = (select r.oid from pg_catalog.pg_roles r where r.rolname = current_user) loop
    execute q.s;
  end loop;
end $$;

-- @handover
-- A database its administrator owned whole (a version before the owner
-- role): its tables, sequences, types and collations become the owner
-- role's (rolvana.wlasciciel), in the administrator's session.
do $$
declare
  w constant text := pg_catalog.current_setting('rolvana.wlasciciel');
  q record;
begin
  execute pg_catalog.format('alter database %I owner to %I', pg_catalog.current_database(), w);
  -- Its schemas first: an administrator who is no superuser hands an
  -- object over only to a role that may create in its schema.
  for q in select pg_catalog.format('alter schema %I owner to %I', n.nspname, w) as s
             from pg_catalog.pg_namespace n where n.nspname in ('public', 'gmina')
              and n.nspowner not in (pg_catalog.to_regrole(w), 'pg_database_owner'::pg_catalog.regrole) loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter %s %s owner to %I', case c.relkind when 'S' then 'sequence' else 'table' end,
                                    c.oid::pg_catalog.regclass, w) as s
             from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
            where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p', 'S')
              and c.relowner <> pg_catalog.to_regrole(w)
              and not exists (select 1 from pg_catalog.pg_depend d where d.objid = c.oid
                                 and d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
                                 and d.deptype in ('i', 'a') and c.relkind = 'S') loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter type %s owner to %I', t.oid::pg_catalog.regtype, w) as s
             from pg_catalog.pg_type t join pg_catalog.pg_namespace n on n.oid = t.typnamespace
            where n.nspname in ('public', 'gmina') and t.typtype in ('d', 'e', 'r') and t.typrelid = 0
              and t.typowner <> pg_catalog.to_regrole(w) loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter collation %I.%I owner to %I', n.nspname, c.collname, w) as s
             from pg_catalog.pg_collation c join pg_catalog.pg_namespace n on n.oid = c.collnamespace
            where n.nspname in ('public', 'gmina') and c.collowner <> pg_catalog.to_regrole(w) loop
    execute q.s;
  end loop;
end $$;

-- @plan_step
insert into h_plan (opis) values ('krok ' || $1)

-- @tables_before
-- The tables brought to the template's shape after the steps, before the
-- code: a column the template lacks or of another type is a step missing.
do $$
declare zle text;
begin
  select pg_catalog.string_agg(pg_catalog.format('%I.%I.%I', n.nspname, c.relname, a.attname) ||
                    coalesce(' (' || pg_catalog.format_type(a.atttypid, a.atttypmod) || ', ta wersja: ' || k.typ || ')', ''), ', ')
    into zle
    from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid = a.attrelid
    join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    join t_tabele t on t.nsp = n.nspname and t.nazwa = c.relname
    left join t_kolumny k on k.nsp = n.nspname and k.tabela = c.relname and k.nazwa = a.attname
   where a.attnum > 0 and not a.attisdropped
     and (k.nazwa is null or k.typ <> pg_catalog.format_type(a.atttypid, a.atttypmod));
  if zle is not null then
    raise exception 'Kolumny, których ta wersja nie ma albo ma innego typu (brak kroku aktualizacji): %.', zle;
  end if;
end $$;
insert into h_plan (opis) select pg_catalog.format('nowa tabela %I.%I', t.nsp, t.nazwa) from t_tabele t
 where pg_catalog.to_regclass(pg_catalog.format('%I.%I', t.nsp, t.nazwa)) is null;
do $$
declare q record;
begin
  for q in select pg_catalog.format('create sequence %I.%I %s', s.nsp, s.nazwa, s.def) as s from t_sekwencje s
            where pg_catalog.to_regclass(pg_catalog.format('%I.%I', s.nsp, s.nazwa)) is null loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('create table %I.%I ()', t.nsp, t.nazwa) as s from t_tabele t
            where pg_catalog.to_regclass(pg_catalog.format('%I.%I', t.nsp, t.nazwa)) is null loop
    execute q.s;
  end loop;
end $$;
insert into h_plan (opis) select pg_catalog.format('nowa kolumna %I.%I.%I', k.nsp, k.tabela, k.nazwa) from t_kolumny k
 where not exists (select 1 from pg_catalog.pg_attribute a
                    where a.attrelid = pg_catalog.format('%I.%I', k.nsp, k.tabela)::pg_catalog.regclass
                      and a.attname = k.nazwa and not a.attisdropped)
   and exists (select 1 from t_tabele t join pg_catalog.pg_class c
                 on c.oid = pg_catalog.format('%I.%I', t.nsp, t.nazwa)::pg_catalog.regclass
                where t.nsp = k.nsp and t.nazwa = k.tabela and c.relnatts > 0);
do $$
declare q record;
begin
  for q in select pg_catalog.format('alter table %I.%I add column %I %s', k.nsp, k.tabela, k.nazwa,
                    coalesce(z.def, k.typ || coalesce(' generated always as (' || k.generowana || ') stored', ''))) as s
             from t_kolumny k
             left join t_tozsame z on z.nsp = k.nsp and z.tabela = k.tabela and z.nazwa = k.nazwa
            where not exists (select 1 from pg_catalog.pg_attribute a
                               where a.attrelid = pg_catalog.format('%I.%I', k.nsp, k.tabela)::pg_catalog.regclass
                                 and a.attname = k.nazwa and not a.attisdropped)
            order by k.nsp, k.tabela, k.nr loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter sequence %I.%I owned by %s', s.nsp, s.nazwa, s.wlasna) as s
             from t_sekwencje s where s.wlasna is not null loop
    execute q.s;
  end loop;
  -- Defaults, constraints and indexes that differ go before the code.
  for q in select pg_catalog.format('alter table %s drop constraint %I', c.conrelid::pg_catalog.regclass, c.conname) as s
             from pg_catalog.pg_constraint c join pg_catalog.pg_class t on t.oid = c.conrelid
             join pg_catalog.pg_namespace n on n.oid = t.relnamespace
             join t_ograniczenia o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = c.conname
            where o.def <> pg_catalog.pg_get_constraintdef(c.oid) order by c.contype = 'f' desc loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('drop index %s', i.indexrelid::pg_catalog.regclass) as s
             from pg_catalog.pg_index i join pg_catalog.pg_class x on x.oid = i.indexrelid
             join pg_catalog.pg_class t on t.oid = i.indrelid join pg_catalog.pg_namespace n on n.oid = t.relnamespace
             join t_indeksy o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = x.relname
            where o.def <> pg_catalog.pg_get_indexdef(i.indexrelid) loop
    execute q.s;
  end loop;
end $$;

-- @tables_after
-- After the code: defaults, not null, constraints, indexes, row security;
-- then what the office had on the code, given back.
do $$
declare q record;
begin
  for q in select pg_catalog.format('alter table %I.%I alter column %I %s', k.nsp, k.tabela, k.nazwa,
                                    coalesce('set default ' || k.domyslna, 'drop default')) as s
             from t_kolumny k
             join pg_catalog.pg_attribute a on a.attrelid = pg_catalog.format('%I.%I', k.nsp, k.tabela)::pg_catalog.regclass
                                            and a.attname = k.nazwa
             left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
            where k.generowana is null and k.domyslna is distinct from pg_catalog.pg_get_expr(d.adbin, d.adrelid) loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter table %I.%I alter column %I %s not null', k.nsp, k.tabela, k.nazwa,
                                    case when k.niepusta then 'set' else 'drop' end) as s
             from t_kolumny k
             join pg_catalog.pg_attribute a on a.attrelid = pg_catalog.format('%I.%I', k.nsp, k.tabela)::pg_catalog.regclass
                                            and a.attname = k.nazwa
            where k.niepusta <> a.attnotnull loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter table %I.%I add constraint %I %s', x.nsp, x.tabela, x.nazwa, x.def) as s
             from t_ograniczenia x
            where not exists (select 1 from pg_catalog.pg_constraint c
                               where c.conrelid = pg_catalog.format('%I.%I', x.nsp, x.tabela)::pg_catalog.regclass
                                 and c.conname = x.nazwa)
            order by x.rodzaj = 'f', x.rodzaj <> 'p', x.nsp, x.tabela, x.nazwa loop
    execute q.s;
  end loop;
  for q in select x.def as s from t_indeksy x
            where pg_catalog.to_regclass(pg_catalog.format('%I.%I', x.nsp, x.nazwa)) is null loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter table %I.%I %s row level security, %s force row level security', t.nsp, t.nazwa,
                                    case when t.rls then 'enable' else 'disable' end,
                                    case when t.force then '' else 'no' end) as s
             from t_tabele t join pg_catalog.pg_class c on c.oid = pg_catalog.format('%I.%I', t.nsp, t.nazwa)::pg_catalog.regclass
            where (c.relrowsecurity, c.relforcerowsecurity) <> (t.rls, t.force) loop
    execute q.s;
  end loop;
  -- The office's grants, comments and defaults on the code made again.
  for q in select pg_catalog.format('grant %s on %s %s to %I%s', h.co, h.rodzaj, h.obiekt, h.kto,
                                    case when h.z_opcja then ' with grant option' else '' end) as s
             from h_oddac h
            where h.kto is not null
              and case h.rodzaj when 'function' then pg_catalog.to_regprocedure(h.obiekt) is not null
                                else pg_catalog.to_regclass(h.obiekt) is not null end loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('comment on %s %s is %L', h.rodzaj, h.obiekt, h.opis) as s
             from h_oddac h
            where h.opis is not null
              and case h.rodzaj when 'function' then pg_catalog.to_regprocedure(h.obiekt) is not null
                                                    and pg_catalog.obj_description(pg_catalog.to_regprocedure(h.obiekt), 'pg_proc') is null
                                else pg_catalog.to_regclass(h.obiekt) is not null
                                     and pg_catalog.obj_description(pg_catalog.to_regclass(h.obiekt), 'pg_class') is null end loop
    execute q.s;
  end loop;
  for q in select pg_catalog.format('alter table %s alter column %I set default %s', h.tabela, h.kolumna, h.wyrazenie) as s
             from h_oddac h where h.wyrazenie is not null loop
    execute q.s;
  end loop;
end $$;

-- @setup_access
select public.db_setup_access()

-- @version_write
-- ($1 the version, $2 the run's mark in place of the checksum of sql/'s
-- files until the administrator's part went in too)
update public.wersja_schematu set wersja = $1::integer, pliki = $2

-- @version_insert
insert into public.wersja_schematu (wersja, pliki) select $1::integer, $2
 where not exists (select 1 from public.wersja_schematu)

-- @version_files
-- ($1 the version, $2 the checksum of sql/'s files)
update public.wersja_schematu set pliki = $2 where wersja = $1::integer

-- @history_write
-- ($1 step, $2 its file, $3 its checksum, $4 the administrator who ran it)
insert into public.historia_aktualizacji (krok, plik, suma, kto) values ($1::integer, $2, $3, $4)
    on conflict (krok) do update set plik = excluded.plik, suma = excluded.suma, kiedy = excluded.kiedy, kto = excluded.kto

-- @plan_list
select coalesce(pg_catalog.string_agg(opis, '; ' order by n), '') from h_plan

-- @notes
select pg_catalog.replace(opis, E'\n', ' ') from h_uwagi order by n

-- @analyze
-- Statistics for the planner, after the rows moved: the owner's tables.
do $$
declare t record;
begin
  for t in select c.oid::pg_catalog.regclass as r from pg_catalog.pg_class c
             join pg_catalog.pg_namespace n on n.oid = c.relnamespace
            where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p')
              and c.relowner = (select x.oid from pg_catalog.pg_roles x where x.rolname = current_user) loop
    execute pg_catalog.format('analyze %s', t.r);
  end loop;
end $$;

-- @files_write
-- What a new database was made from ($1), written by its owner.
update public.wersja_schematu set pliki = $1
