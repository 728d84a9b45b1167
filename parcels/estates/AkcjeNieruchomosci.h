#pragma once
// The parcel editor's buttons that open the windows of real estates, parcel
// history and divisions: "Historia", "Nieruchomość" and "Podział...". The
// editor connects them through PodlaczAkcjeNieruchomosci when it is built.

class TfmED_dzialka;

// "Historia": the parcels of the command (the selected rows, or all parcels
// of the list) under a new selection key in the history window; an open
// history window only comes to the front.
void btHistoriaClick(TfmED_dzialka &ed);
// "Nieruchomość": the real estate of the current parcel, or a new one made
// of it (asked first; refused for a parcel with a value of its own).
void btNieruchomoscClick(TfmED_dzialka &ed);
// "Podział...": the divisions and mergers of the current parcel.
void btnPodzialyScaleniaClick(TfmED_dzialka &ed);

// The parcels of a command as rows of kind co under the key kop (obiekt1 the
// parcel's real estate): the selected rows in their order, or every parcel of
// the list's condition. Shared by the editor's history, printouts and export.
void WypelnijWybor(TfmED_dzialka &ed, int co, int kop);

// Connects and enables the three buttons.
void PodlaczAkcjeNieruchomosci(TfmED_dzialka &ed);
