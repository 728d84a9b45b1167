-- The lease history keeps also the VAT rate, the period kind, the unit and
-- the status of the row, so that a typed lease can be read back as it stood.
alter table A_DZIERZAWA add column if not exists kod_stawki_vat integer;
alter table A_DZIERZAWA add column if not exists rodzaj_okresu integer;
alter table A_DZIERZAWA add column if not exists kod_jednostki integer;
alter table A_DZIERZAWA add column if not exists status smallint;
