#pragma once
// The parcel editor's printouts and export of its list: "Raport działki",
// "Raport opłaty", "Excel" and the document generator, each over the marked
// parcels or, with none marked, the whole list. The editor connects them.

#include "parcels/editor/UkladEdytoraDzialek.h"

// The parcels of a command as rows of kind co under the key kop (obiekt1 the
// parcel's real estate): the selected rows in their order, or every parcel of
// the list's condition. Shared by the editor's history, printouts and export.
void WypelnijWybor(UkladEdytoraDzialek &ed, int co, int kop);

// "Raport działki": the register printout of the selected parcels, or of the list.
void ActionRapDzialkiExecute(UkladEdytoraDzialek &ed);
// "Raport opłaty": the fee statement of the selected parcels, or of the
// list, through the fees subsystem's options window.
void ActionRapOplatExecute(UkladEdytoraDzialek &ed);
// "Excel": the whole list with its holders and fees into a workbook.
void ActionExcelExecute(UkladEdytoraDzialek &ed);
// "Generator dokumentów": the marked parcel, or the list; several marked
// are refused.
void btnGeneratorDokClick(UkladEdytoraDzialek &ed);
