#pragma once
// State of the operator library KXVeltaUser as a whole (one instance per
// loaded library): its names and paths, quiet mode and the last error. Every
// unit of the library reads it; Biblioteka.h loads and initialises the
// library.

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
