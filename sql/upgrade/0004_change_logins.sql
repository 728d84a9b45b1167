-- 3f9666f -> this version.
-- A change keeps the login that opened it, not just its name: the changes
-- made before get the login that bears the name now (a change whose login is
-- gone is nobody's but the database owner's to end or abandon).
alter table public.M_ZMIANA add column if not exists kto_oid oid;
update public.M_ZMIANA z set kto_oid = r.oid
  from pg_catalog.pg_roles r where r.rolname = z.kto and z.kto_oid is null;
