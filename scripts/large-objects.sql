-- Operators store nothing of their own in the register's database as large
-- objects: nothing of the register uses them, and one made and granted to
-- another login would only hold data nobody administers. The server lets
-- any login make one (lo_create and the like check no right), so the
-- functions that make them are taken from everyone here. Only a superuser
-- may take them (they are the server's own): applied by scripts/db-create to
-- each database it makes when it runs as one, and otherwise by the server's
-- administrator once per database (the README says how). Never in the
-- template: the upgrade makes a database's code from the template's dump,
-- as its owner, who may not take them. A database's owner and
-- administrators need none of them.
do $$
begin
  if (select x.rolsuper from pg_catalog.pg_roles x where x.rolname = current_user) then
    revoke execute on function pg_catalog.lo_creat(integer), pg_catalog.lo_create(oid),
                               pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text),
                               pg_catalog.lo_import(text, oid)
      from public;
  end if;
end $$;
