#pragma once
// State of the operator library KXVeltaUser as a whole (one instance per
// loaded library), its load and its lazy initialisation on first use.

#include <QString>

// The product name used in the library's texts.
inline const QString NazwaProduktu = QStringLiteral("Korvex Velta");

// Quiet mode: messages go into BuforKomunikatow instead of message boxes.
extern bool TrybCichy;
// The lazy initialisation has succeeded.
extern bool Zainicjowano;
// "M. " + the library's file name.
extern QString OpisModulu;
// The library's directory, with a trailing "/".
extern QString KatalogModulu;
// The provider named in link texts that the library builds.
extern QString Dostawca;
// Where UserMgr.ini is looked for: the library's directory unless a caller
// names another.
extern QString KatalogUserMgrIni;

// The last error of the operator functions; empty when there is none. Set
// through UstawOstatniBlad, which keeps at most 1027 characters.
extern QString OstatniBlad;
void UstawOstatniBlad(const QString &text);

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
