-- The template's shape (the administrator's own database, built from sql/),
-- read in his session there, as JSON rows the owner's session compares with
-- the database's. ($1 the template's owner role)

-- @facts
select
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select nspname as nsp, case when nspowner = $1::pg_catalog.regrole then 'own'
                               when nspowner = 'pg_database_owner'::pg_catalog.regrole then 'pg_database_owner'
                               else 'admin' end as wl
     from pg_catalog.pg_namespace where nspname not in ('pg_catalog', 'information_schema', 'pg_toast')
      and nspname !~ '^pg_(temp|toast_temp)_') x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as nazwa, c.relrowsecurity as rls, c.relforcerowsecurity as force
     from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p')) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as tabela, a.attname as nazwa, a.attnum as nr,
          pg_catalog.format_type(a.atttypid, a.atttypmod) as typ, a.attnotnull as niepusta,
          case when a.attgenerated = '' then pg_catalog.pg_get_expr(d.adbin, d.adrelid) end as domyslna,
          case when a.attgenerated <> '' then pg_catalog.pg_get_expr(d.adbin, d.adrelid) end as generowana
     from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid = a.attrelid
     join pg_catalog.pg_namespace n on n.oid = c.relnamespace
     left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
    where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as tabela, a.attname as nazwa,
          pg_catalog.format('%s generated %s as identity (sequence name %s start %s increment %s minvalue %s maxvalue %s%s)',
                 pg_catalog.format_type(a.atttypid, a.atttypmod),
                 case a.attidentity when 'a' then 'always' else 'by default' end,
                 s.seqrelid::pg_catalog.regclass, s.seqstart, s.seqincrement, s.seqmin, s.seqmax,
                 case when s.seqcycle then ' cycle' else '' end) as def
     from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid = a.attrelid
     join pg_catalog.pg_namespace n on n.oid = c.relnamespace
     join pg_catalog.pg_depend dp on dp.refobjid = c.oid and dp.refobjsubid = a.attnum and dp.deptype = 'i'
                                 and dp.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
     join pg_catalog.pg_sequence s on s.seqrelid = dp.objid
    where n.nspname in ('public', 'gmina') and a.attidentity <> '') x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as nazwa,
          pg_catalog.format('as %s increment %s minvalue %s maxvalue %s start %s%s', s.seqtypid::pg_catalog.regtype,
                 s.seqincrement, s.seqmin, s.seqmax, s.seqstart,
                 case when s.seqcycle then ' cycle' else ' no cycle' end) as def,
          (select pg_catalog.format('%s.%I', dp.refobjid::pg_catalog.regclass, a.attname) from pg_catalog.pg_depend dp
             join pg_catalog.pg_attribute a on a.attrelid = dp.refobjid and a.attnum = dp.refobjsubid
            where dp.objid = c.oid and dp.classid = 'pg_catalog.pg_class'::pg_catalog.regclass and dp.deptype = 'a') as wlasna
     from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
     join pg_catalog.pg_sequence s on s.seqrelid = c.oid
    where n.nspname in ('public', 'gmina')
      and not exists (select 1 from pg_catalog.pg_depend dp where dp.objid = c.oid
                         and dp.classid = 'pg_catalog.pg_class'::pg_catalog.regclass and dp.deptype = 'i')) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as tabela, k.conname as nazwa, k.contype as rodzaj,
          pg_catalog.pg_get_constraintdef(k.oid) as def
     from pg_catalog.pg_constraint k join pg_catalog.pg_class c on c.oid = k.conrelid
     join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina')) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select n.nspname as nsp, c.relname as tabela, x.relname as nazwa, pg_catalog.pg_get_indexdef(i.indexrelid) as def
     from pg_catalog.pg_index i join pg_catalog.pg_class x on x.oid = i.indexrelid
     join pg_catalog.pg_class c on c.oid = i.indrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina')
      and not exists (select 1 from pg_catalog.pg_constraint k where k.conindid = i.indexrelid
                         and k.conrelid = i.indrelid)) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select 'f' as rodzaj, n.nspname as nsp, p.proname as nazwa
     from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
    where n.nspname in ('public', 'gmina')
   union
   select 'v', n.nspname, c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina') and c.relkind in ('v', 'm')
   union
   select 't', n.nspname, c.relname || '.' || t.tgname from pg_catalog.pg_trigger t
     join pg_catalog.pg_class c on c.oid = t.tgrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina') and not t.tgisinternal
   union
   select 'p', n.nspname, c.relname || '.' || p.polname from pg_catalog.pg_policy p
     join pg_catalog.pg_class c on c.oid = p.polrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace
    where n.nspname in ('public', 'gmina')) x),
 (select coalesce(pg_catalog.json_agg(x), '[]') from (
   select p.oid::pg_catalog.regprocedure::text as funkcja
     from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
    where n.nspname = 'serwer') x)
