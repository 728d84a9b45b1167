-- Last of every load and upgrade: every table whose rows carry register
-- changes, also one an earlier file of this load added, gets the change
-- triggers and indexes; a table that cannot be followed fails the load,
-- named (rejestr_stemple_wyzwalacze).
select rejestr_stemple_wyzwalacze();
-- And the unique places of current rows a change's closed rows hold.
select zmiana_miejsca_wyzwalacze();
select zmiana_usuwane_wyzwalacze();
-- And the policies that keep the rows of an open change to its opener.
select zmiana_wiersze_polityki();
-- And those of the tables with only some of the stamps, or none.
select zmiana_wiersze_polityki_czesciowe();
-- And the limits of a session that writes or locks their rows.
select public.limity_sesji_polityki();
