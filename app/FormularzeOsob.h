#pragma once
// The forms of the persons part of the program as the parts below it and the
// holder list see them: the person editors and the document list of an
// object. The persons part installs them when it is linked in; until then
// the openers do nothing and say so by their result, and callers keep the
// controls that open them disabled.

#include <QString>
#include <functional>

class QWidget;

struct FormularzeOsob {
    // The natural-person editor (kod 0: a new person), modal. Returns its
    // modal result; the saved person's key is left in WybranyKod.
    std::function<int(int kod, QWidget *wlasciciel)> osobaFizyczna;
    // The marriage editor (kod 0: a new marriage), modal; as above.
    std::function<int(int kod, QWidget *wlasciciel)> malzenstwo;
    // The legal-person editor, or the group-entity editor when
    // podmiotGrupowy, with the caption given (empty: its own), modal. Returns
    // the saved person's kind (M_SLOWNIK typ 12 kod) as its modal result, 0
    // or less when nothing was saved; the key is left in WybranyKod.
    std::function<int(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel)>
        osobaPrawna;
    // The document list of an object (obiekt_rodzaj and obiekt: 4 for a
    // holder row), captioned, read-only when asked, modal.
    std::function<void(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                       QWidget *wlasciciel)>
        dokumentyObiektu;
};
FormularzeOsob &formularzeOsob();

// The person editors' openers, defined by the persons part (persons/); the
// document list's opener does nothing while its form is missing.
int EdytujOsobeFizyczna(int kod, QWidget *wlasciciel);
int EdytujMalzenstwo(int kod, QWidget *wlasciciel);
int EdytujOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel);
void PokazDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel);
