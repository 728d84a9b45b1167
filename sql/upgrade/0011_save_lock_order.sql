-- The last key of zapis_blokada each transaction locked (zapis_zablokuj),
-- kept where no operator writes: unlogged, as a fresh database has it (the
-- upgrade would otherwise make the template's new table a logged one).
create unlogged table if not exists public.zapis_ostatni (
  xid   xid8 primary key,
  klucz text not null
);
