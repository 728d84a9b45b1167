#pragma once
// The plan's windows as they open one another: the list of plan entries
// opens the editor, and the editor opens the list to pick an entry. Each is
// defined by its own form (fmEd_Plan, fmWyb_plan).

#include "parcels/plan/WarunekPlanu.h"

class QWidget;

// Opens the plan editor modally for an entry (0 = a new one), the parcel
// that a new or taken-over entry is assigned to (0 = none) and the unit
// fixed by the caller (0 = the clerk chooses).
void PokazEdytorPlanu(int kod, int kodDzialki, int kje, QWidget *wlasciciel);

// Shows the plan entries matching the condition for picking one; its key,
// 0 when none was picked.
int WybierzWpisPlanu(const WarunekPlanu &warunek, QWidget *wlasciciel);
