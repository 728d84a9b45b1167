#pragma once
// The document list of an object as the parts below this one own it
// (parcels/ListaObiektu.h): a TfmPrzeglad_dokumenty owned by the owner.

#include "parcels/ListaObiektu.h"

class TfmPrzeglad_dokumenty;

class ListaDokumentowObiektu : public ListaObiektu {
public:
    explicit ListaDokumentowObiektu(QWidget *wlasciciel);

    QDialog *Okno() override;
    platform::db::Query *Lista() override;
    void Ustaw(int rodzajObiektu, int obiekt) override;
    void UstawTylkoOdczyt(bool tylkoOdczyt) override;
    void UstawSiatke(platform::ui::DBGrid *siatka) override;

    TfmPrzeglad_dokumenty *Formularz() const { return forma_; }

private:
    TfmPrzeglad_dokumenty *forma_;
};
