-- The names a change's saves added are no longer recorded for its
-- abandonment, which leaves them: their record goes.
drop table if exists public.zmiana_nazwy;
