#include "app/FormularzeOsob.h"

FormularzeOsob &formularzeOsob()
{
    static FormularzeOsob formularze;
    return formularze;
}

// EdytujOsobeFizyczna, EdytujMalzenstwo and EdytujOsobePrawna are the
// editors' own openers (persons/); persons/ModulOsob.cpp also installs them
// in formularzeOsob(), so that forms can tell whether they are linked in.

void PokazDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel)
{
    if (const auto &f = formularzeOsob().dokumentyObiektu)
        f(rodzajObiektu, obiekt, tytul, tylkoOdczyt, wlasciciel);
}
