#pragma once
// The parcel editor's buttons that open the windows of real estates, parcel
// history and divisions: "Historia", "Nieruchomość" and "Podział...". The
// editor connects them through PodlaczAkcjeNieruchomosci when it is built.

#include "parcels/editor/UkladEdytoraDzialek.h"

// "Historia": the parcels of the command (the selected rows, or all parcels
// of the list) under a new selection key in the history window; an open
// history window only comes to the front.
void btHistoriaClick(UkladEdytoraDzialek &ed);
// "Nieruchomość": the real estate of the current parcel, or a new one made
// of it (asked first; refused for a parcel with a value of its own).
void btNieruchomoscClick(UkladEdytoraDzialek &ed);
// "Podział...": the divisions and mergers of the current parcel.
void btnPodzialyScaleniaClick(UkladEdytoraDzialek &ed);

// Connects and enables the three buttons.
void PodlaczAkcjeNieruchomosci(UkladEdytoraDzialek &ed);
