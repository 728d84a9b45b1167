#include "app/FormularzeOsob.h"

FormularzeOsob &formularzeOsob()
{
    static FormularzeOsob formularze;
    return formularze;
}

// EdytujOsobeFizyczna is the natural-person editor's own opener
// (persons/fmED_OSOBAF.cpp), which returns the person's key.

int EdytujMalzenstwo(int kod, QWidget *wlasciciel)
{
    const auto &f = formularzeOsob().malzenstwo;
    return f ? f(kod, wlasciciel) : 0;
}

int EdytujOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel)
{
    const auto &f = formularzeOsob().osobaPrawna;
    return f ? f(kod, podmiotGrupowy, tytul, wlasciciel) : 0;
}

void PokazDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel)
{
    if (const auto &f = formularzeOsob().dokumentyObiektu)
        f(rodzajObiektu, obiekt, tytul, tylkoOdczyt, wlasciciel);
}
