#pragma once
// The statements of the lease dialog's pages and of the archive printout.
// Each reads the leases of one holder row in one go.

#include <QString>

namespace fees {

// The history rows (A_DZIERZAWA) of the lessee :osoba on the parcel :obiekt
// and the holder row :kodp, newest first, with the rate, the period with its
// word, the parcel's area and its "unit-precinct-number" text.
QString HistoriaOplatSql();

// The documents of the lease row :obiekt, and of every lease row of the same
// parcel :dzialka and person :osoba that the history knows (so that the
// documents of a deleted lease stay in view); newest entry first.
QString DokumentyDzierzawySql();

// The holder row :kodp's leases as they stood at the end of the day :dzien
// (ISO date): each lease row with the values of its earliest history row
// written after that day, else its current values; rows created after the
// day or deleted before it are left out. One row per lease, with the
// parcel's current address and the last change up to the day.
QString ArchiwumDzierzawSql();

// The period count and its word by the kind of period (1 day, 2 month,
// 3 year, 4 quarter); empty without a count.
QString OkresDzierzawyTekst(const QString &liczba, int rodzajOkresu);

// A file name as received from the server made safe to save: any directory
// part and every character not allowed in a file name removed.
QString BezpiecznaNazwaPliku(const QString &nazwa);

// The lease rows of the holder row :kodp of person :osoba on parcel :dzialka, with
// their version, VAT percent and rate, and the lease row that the holder row
// records; only those of activity :dzialalnosc unless :wyliczana is 0.
QString DzierzawyWierszaSql();

// Every rate with its zone (typ 29), activity (typ 30) and unit (typ 31),
// ordered by the zone's and the activity's description, then the year: the
// zones, years, activities and rates the lease dialog lists, in one go.
QString StawkiStrefSql();

// The units of rates (typ 31) by their key, then the VAT rates (typ 22)
// with "(brak)" first (grupa 1), the rates as StawkiStrefSql gives them
// (grupa 2) and the activities as DzialalnosciDzierzawSql gives them (grupa
// 3, kod and opis): what the lease dialog opens with, in one statement.
QString SlownikiDzierzawySql();

// The activities of the computed leases of holder row :kodp of person :osoba on
// parcel :dzialka.
QString DzialalnosciDzierzawSql();

} // namespace fees
