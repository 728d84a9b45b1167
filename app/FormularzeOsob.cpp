#include "app/FormularzeOsob.h"

FormularzeOsob &formularzeOsob()
{
    static FormularzeOsob formularze;
    return formularze;
}

// EdytujOsobeFizyczna, EdytujMalzenstwo and EdytujOsobePrawna are the person
// editors' own openers (persons/fmED_OSOBAF.cpp, fmED_MALZ.cpp, fmED_OSOBAP.cpp);
// the persons part sets the hooks above when it is linked in.

void PokazDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel)
{
    if (const auto &f = formularzeOsob().dokumentyObiektu)
        f(rodzajObiektu, obiekt, tytul, tylkoOdczyt, wlasciciel);
}
