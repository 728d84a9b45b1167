-- An open update run, prepared from the demo land register: "Raporty" shows
-- its review at once (the renamed and the new person, the share changes, the
-- merged and divided parcels and the parcel to restore), and the next step,
-- "Aktualizacja osób", waits for the clerk. "Porzuć" abandons it, after which
-- "Start" prepares a run anew.
select IMP_START(IMP_OTWORZ('Demonstracyjna aktualizacja z ewidencji gruntów'));
