#pragma once
// The library's message boxes, with its own captions, and the rule for
// messages that follow quiet mode.

#include <QString>

namespace platform::db {
class Connection;
}

// The last message the library reported.
extern QString OstatniKomunikat;

// The caption of the library's plain message boxes.
inline const QString TytulBiblioteki = QStringLiteral("Operatorzy Korvex Velta");

// Always a message box.
void PokazKomunikat(const QString &tekst);
// Kept in OstatniKomunikat; in quiet mode a timestamped line of
// BuforKomunikatow, otherwise a message box.
void ZglosKomunikat(const QString &tekst);
// A Yes/No box; true for Yes.
bool PytanieTakNie(const QString &tekst, const QString &tytul);

// "Potwierdzenie": whether to link the operator and the database user of
// that name. 1 Yes, -1 No.
int PytaniePolaczeniaOperatora(const QString &nazwa);
