#pragma once
// The load of the operator library KXVeltaUser, its lazy initialisation on
// first use and its end; the library's state is in StanBiblioteki.h.

#include "operators/StanBiblioteki.h"

// The library body: paths, label, trace switch, provider. Run once at load;
// a host that links the library's code statically calls it with the path it
// wants the library to act as.
void ZaladujBiblioteke(const QString &sciezkaModulu);

// Creates what the exports need (the application object when the host has
// none, the data module, the dialogs, the connection list). false and lines
// in BuforKomunikatow when it fails; the next export then tries again.
bool ZainicjujBiblioteke();

// Lets go of what the library holds at process end: the user manager and the
// connections that nobody closed.
void ZakonczBiblioteke();
