#pragma once
// The fee year of the settings file.

// The fee year as an integer; on an error the error's text is shown in a
// warning box captioned "Rok opłaty" and the result is 0.
int PobierzRokOplaty();
