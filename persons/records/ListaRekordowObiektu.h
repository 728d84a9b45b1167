#pragma once
// The claims, proceedings or contracts of an object as the parts below this
// one own them (parcels/ListaObiektu.h): a list form owned by the owner.

#include "parcels/ListaObiektu.h"

class ListaLinkow;

class ListaRekordowObiektu : public ListaObiektu {
public:
    // forma: the list, owned by the owner's widget.
    explicit ListaRekordowObiektu(ListaLinkow *forma);

    QDialog *Okno() override;
    platform::db::Query *Lista() override;
    void Ustaw(int rodzajObiektu, int obiekt) override;
    void UstawTylkoOdczyt(bool tylkoOdczyt) override;
    void UstawSiatke(platform::ui::DBGrid *siatka) override;

    ListaLinkow *Formularz() const { return forma_; }

    // Registers the lists of claims, proceedings and contracts.
    static void Zarejestruj();

private:
    ListaLinkow *forma_;
};
