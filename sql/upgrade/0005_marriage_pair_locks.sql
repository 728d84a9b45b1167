-- 3f9666f -> this version.
-- Pair locks of marriages (malzenstwo_blokada) now refer to their persons by
-- foreign keys (sql/0993_references.sql), going with them. A database of the
-- previous version may keep locks of persons removed since (an abandoned
-- change took its persons and left their pair's lock): they lock nothing
-- that exists and would stop the foreign keys, so they go first.
delete from public.malzenstwo_blokada k
 where not exists (select 1 from public.M_OSF o where o.kod = k.osoba1)
    or not exists (select 1 from public.M_OSF o where o.kod = k.osoba2);
