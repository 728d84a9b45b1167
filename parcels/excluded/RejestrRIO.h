#pragma once
// Parcels excluded from the property stock, free of widgets: the statements of
// the two lists and the routine that moves parcels by their rio.

#include <QList>
#include <QString>

// The stock: current parcels with rio = 0 and no current holder in a
// switched-off sub-group; each with its precinct, area text and remarks. A
// search condition over the alias d may follow as " and ...".
QString TekstDzialekWZasobie();
// The excluded parcels: rio = 1 or a current holder in a switched-off
// sub-group (grupa: the highest such sub-group, null for rio alone).
QString TekstDzialekWylaczonych();

// Sets rio of the parcels in one statement. Inside an open register change
// (KodZmiany) the rows carry kz2, so that the version kept names the change.
void SetRIO(const QList<int> &kody, int rio);
