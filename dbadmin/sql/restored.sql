-- A database restored from another server's copy, bound to this server's
-- logins.

-- @administrator
-- His part, in his session: the list of the database's logins.
select p.stare::text, p.nowe::text, pg_catalog.cardinality(pg_catalog.array_remove(p.nowe, null)),
       pg_catalog.cardinality(p.stare)
  from serwer.przenies_loginy() p

-- @owner
-- The owner's part, in its session: changes and work rows ($1 the old
-- OIDs, $2 the new).
select public.db_przenies_loginy($1::pg_catalog.oid[], $2::pg_catalog.oid[])
