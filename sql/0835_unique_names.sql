-- The unique-name dictionary: one description names one entry, whatever its
-- letter case and outer blanks, so that the parcel filter's choice of a name
-- finds one entry. Both tables are dictionaries (M_SLOWNIK*): written with
-- the dictionaries right by the family grant; a person can belong to one
-- entry only (m_slownik_unik_elem_osoba).
create unique index if not exists m_slownik_unik_opis on M_SLOWNIK_UNIK (lower(btrim(opis_unikalny)));
