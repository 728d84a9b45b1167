#pragma once
// The fee year of the settings file.

#include <QString>

// The fee year as an integer; on an error the error's text is shown in a
// warning box captioned "Rok opłaty" and the result is 0.
int PobierzRokOplaty();

// The fee year as the windows show it, on one line ("Rok opłat: 2027").
QString TekstRokuOplat(const QString &rok);
