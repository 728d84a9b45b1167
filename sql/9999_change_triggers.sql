-- Last of every load and upgrade: every table whose rows carry register
-- changes, also one an earlier file of this load added, gets the change
-- triggers and indexes; a table that cannot be followed fails the load,
-- named (rejestr_stemple_wyzwalacze).
select rejestr_stemple_wyzwalacze();
