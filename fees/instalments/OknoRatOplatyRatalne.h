#pragma once
// The instalment dialog and its fee-year picker behind the contract of their
// callers (parcels/OknoRatDzialki.h): the four-button question of the parcel
// and real-estate editors, and the question and the instalment editor of the
// holder list (fees/holders/FormularzePodmiotu.h).

// Installs them for the parcel and real-estate editors and the holder list.
void ZarejestrujOknoRatOplatyRatalne();
