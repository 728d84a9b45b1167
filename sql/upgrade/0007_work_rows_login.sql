-- Work rows keep the login itself beside its name (kto_oid), so that a
-- later login of the same name gets none of them. Rows of a login that is
-- no longer there are nobody's: they go. Runs in place too: row security
-- is lifted for the step only where it is forced, and put back.
do $$
declare
  t record;
begin
  for t in
    select c.oid::pg_catalog.regclass as tabela, c.relforcerowsecurity as wymuszona
      from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
      join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attname = 'kto' and not a.attisdropped
     where n.nspname = 'public' and c.relkind in ('r', 'p') and c.relname like 't\_%'
       and not exists (select 1 from pg_catalog.pg_attribute k
                        where k.attrelid = c.oid and k.attname = 'kto_oid' and not k.attisdropped)
  loop
    if t.wymuszona then
      execute pg_catalog.format('alter table %s no force row level security', t.tabela);
    end if;
    execute pg_catalog.format('alter table %s add column kto_oid oid', t.tabela);
    execute pg_catalog.format('update %s w set kto_oid = r.oid from pg_catalog.pg_roles r where r.rolname = w.kto',
                              t.tabela);
    execute pg_catalog.format('delete from %s where kto_oid is null', t.tabela);
    execute pg_catalog.format('alter table %s alter column kto_oid set default '
                              'pg_catalog.to_regrole(pg_catalog.quote_ident(session_user))::oid, '
                              'alter column kto_oid set not null', t.tabela);
    if t.wymuszona then
      execute pg_catalog.format('alter table %s force row level security', t.tabela);
    end if;
  end loop;
end $$;
