#pragma once
// The instalment dialog in its four-button question mode, as the parcel
// editor's value rule drives it (parcels/OknoRatDzialki.h).

#include "parcels/OknoRatDzialki.h"

// Installs the dialog as the parcel editor's instalment question.
void ZarejestrujOknoRatOplatyRatalne();
