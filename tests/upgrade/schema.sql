-- What a database's schema is, one sorted line per fact, with the
-- database's own role names (NAME_dostep, NAME_wlasciciel, ...) written
-- as DB_..., so that two databases' descriptions compare with diff: the
-- tables and their columns (not their order: an upgrade in place adds a
-- column at the end of its table), constraints, indexes, views, sequences,
-- functions with their bodies and settings, triggers (and whether they
-- fire), row security and its policies, owners and grants, and the rows
-- the schema itself keeps.
\pset format unaligned
\pset tuples_only on
with recursive
s as (select n.oid, n.nspname from pg_namespace n
       where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast') and n.nspname !~ '^pg_(temp|toast_temp)_'),
r(t) as (select current_database() || '_'),
facts(f) as (
  select 'schema ' || s.nspname || ' owner ' || pg_get_userbyid(n.nspowner) || ' acl ' || coalesce(n.nspacl::text, '-')
    from s join pg_namespace n on n.oid = s.oid
  union all
  select format('relation %s.%s kind %s owner %s rls %s/%s acl %s', s.nspname, c.relname, c.relkind,
                pg_get_userbyid(c.relowner), c.relrowsecurity, c.relforcerowsecurity, coalesce(c.relacl::text, '-'))
    from pg_class c join s on s.oid = c.relnamespace
   where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f')
  union all
  select format('column %s.%s.%s %s%s%s%s%s', s.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod),
                case when a.attnotnull then ' not null' else '' end,
                coalesce(' default ' || pg_get_expr(d.adbin, d.adrelid), ''),
                case when a.attidentity <> '' then ' identity ' || a.attidentity::text else '' end,
                case when a.attgenerated <> '' then ' generated' else '' end)
    from pg_attribute a join pg_class c on c.oid = a.attrelid join s on s.oid = c.relnamespace
    left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
   where a.attnum > 0 and not a.attisdropped and c.relkind in ('r', 'p', 'v', 'm', 'f', 'c')
  union all
  select format('constraint %s.%s %s %s', s.nspname, c.relname, k.conname, pg_get_constraintdef(k.oid))
    from pg_constraint k join pg_class c on c.oid = k.conrelid join s on s.oid = c.relnamespace
  union all
  select format('index %s', pg_get_indexdef(i.indexrelid))
    from pg_index i join pg_class c on c.oid = i.indrelid join s on s.oid = c.relnamespace
  union all
  select format('view %s.%s %s', s.nspname, c.relname, pg_get_viewdef(c.oid))
    from pg_class c join s on s.oid = c.relnamespace where c.relkind in ('v', 'm')
  union all
  select format('sequence %s.%s %s %s %s %s %s %s', s.nspname, c.relname, q.seqtypid::regtype, q.seqstart,
                q.seqincrement, q.seqmin, q.seqmax, q.seqcycle)
    from pg_sequence q join pg_class c on c.oid = q.seqrelid join s on s.oid = c.relnamespace
  union all
  select format('function %s owner %s acl %s %s', p.oid::regprocedure, pg_get_userbyid(p.proowner),
                coalesce(p.proacl::text, '-'),
                case when p.prokind = 'a' then 'aggregate' else pg_get_functiondef(p.oid) end)
    from pg_proc p join s on s.oid = p.pronamespace
  union all
  select format('trigger %s enabled %s', pg_get_triggerdef(t.oid), t.tgenabled)
    from pg_trigger t join pg_class c on c.oid = t.tgrelid join s on s.oid = c.relnamespace
   where not t.tgisinternal
  union all
  select format('policy %s.%s %s %s %s to %s using %s check %s', p.schemaname, p.tablename, p.policyname,
                p.permissive, p.cmd, p.roles, coalesce(p.qual, '-'), coalesce(p.with_check, '-'))
    from pg_policies p
  union all
  select format('type %s %s owner %s', t.oid::regtype, t.typtype, pg_get_userbyid(t.typowner))
    from pg_type t join s on s.oid = t.typnamespace
   where t.typtype in ('d', 'e', 'r') or (t.typtype = 'c' and (select c.relkind from pg_class c where c.oid = t.typrelid) = 'c')
  union all
  select format('database owner %s acl %s connections %s', pg_get_userbyid(d.datdba), coalesce(d.datacl::text, '-'),
                d.datallowconn)
    from pg_database d where d.datname = current_database()
  union all
  select format('setting %s', array_to_string(c.setconfig, ' '))
    from pg_db_role_setting c join pg_database d on d.oid = c.setdatabase where d.datname = current_database()
  union all
  select format('right %s %s %s', p.rodzaj, p.nazwa, p.prawo) from public.db_prawa_obiektow p
  union all
  select format('version %s', w.wersja) from public.wersja_schematu w
)
select replace(f, (select t from r), 'DB_') from facts order by 1;
