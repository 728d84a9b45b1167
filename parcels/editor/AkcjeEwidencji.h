#pragma once
// The parcel editor's actions that show its parcels outside the program: "EG"
// starts the land-register viewer on the current parcel, "Varsa" hands the
// parcels to the land-register system's map. The editor connects them
// through PodlaczAkcjeEwidencji when it is built.

#include "parcels/editor/UkladEdytoraDzialek.h"

#include <QStringList>

// "EG": the viewer (UkladEdytoraDzialek::ProgramPrzegladarki) on the current
// parcel's land-register key, waited for. Nothing for a parcel the land
// register lacks (an empty "POW.EG:"). The connection goes to the viewer's
// standard input, so that the password never shows in the process list.
void ActionEGExecute(UkladEdytoraDzialek &ed);

// "Varsa": the selected parcels in the order they were picked, or, after the
// clerk agrees, the whole list; at most the first 1000 (the clerk is told).
void ActionVarsaExecute(UkladEdytoraDzialek &ed);

// The identifiers "Varsa" hands over: the selected rows, or all rows with
// wszystkie; an empty list when there is nothing to show.
QStringList IdentyfikatoryDlaMapy(UkladEdytoraDzialek &ed, bool wszystkie);

void PodlaczAkcjeEwidencji(UkladEdytoraDzialek &ed);
