#pragma once
// The parcel editor's actions that show its parcels outside the program: "EG"
// starts the land-register viewer on the current parcel, "Varsa" hands the
// parcels to the land-register system's map. The editor connects them
// through PodlaczAkcjeEwidencji when it is built.

#include <QStringList>

class TfmED_dzialka;

// "EG": the viewer (TfmED_dzialka::ProgramPrzegladarki) on the current
// parcel's land-register key, waited for. Nothing for a parcel the land
// register lacks (an empty "POW.EG:"). The connection goes to the viewer's
// standard input, so that the password never shows in the process list.
void ActionEGExecute(TfmED_dzialka &ed);

// "Varsa": the selected parcels in the order they were picked, or, after the
// clerk agrees, the whole list; at most the first 1000 (the clerk is told).
void ActionVarsaExecute(TfmED_dzialka &ed);

// The identifiers "Varsa" hands over: the selected rows, or all rows with
// wszystkie; an empty list when there is nothing to show.
QStringList IdentyfikatoryDlaMapy(TfmED_dzialka &ed, bool wszystkie);

void PodlaczAkcjeEwidencji(TfmED_dzialka &ed);
