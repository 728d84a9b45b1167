-- A snapshot of the demo register as it stood before its later changes
-- (addresses, real estates, the land-register update), so that a difference
-- statement has something to show.
select M_ZESTAW_generuj(timestamp '2026-01-02 08:00:00', 'Stan na początek roku (przykład)');
