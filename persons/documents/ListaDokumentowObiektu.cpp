/*
 * Fits TfmPrzeglad_dokumenty to the ListaObiektu interface. Each call forwards to the one form
 * built in the constructor, and that form's QDOK query serves as the list.
 */
#include "persons/documents/ListaDokumentowObiektu.h"

#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "platform/db/Query.h"

ListaDokumentowObiektu::ListaDokumentowObiektu(QWidget *wlasciciel)
    : forma_(new TfmPrzeglad_dokumenty(wlasciciel))
{
}

QDialog *ListaDokumentowObiektu::Okno() { return forma_; }

platform::db::Query *ListaDokumentowObiektu::Lista() { return forma_->QDOK; }

void ListaDokumentowObiektu::Ustaw(int rodzajObiektu, int obiekt)
{
    // QDOK is closed before the form is pointed at the new object, so no rows of the previous
    // object stay open.
    forma_->QDOK->close();
    forma_->Ustaw(rodzajObiektu, obiekt, false);
}

void ListaDokumentowObiektu::UstawTylkoOdczyt(bool tylkoOdczyt) { forma_->TylkoOdczyt = tylkoOdczyt; }

void ListaDokumentowObiektu::UstawSiatke(platform::ui::DBGrid *siatka) { forma_->UstawSiatke(siatka); }
