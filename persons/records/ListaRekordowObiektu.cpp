/*
 * Lets a ListaLinkow form serve as a ListaObiektu by forwarding each call to the form. Zarejestruj
 * registers factories that create such forms for claims, proceedings and contracts, each owned by
 * the widget passed to the factory.
 */
#include "persons/records/ListaRekordowObiektu.h"

#include "persons/records/fmPrzeglad_sprawy.h"
#include "persons/records/fmPrzeglad_umowy.h"
#include "platform/ui/DBNavigator.h"

ListaRekordowObiektu::ListaRekordowObiektu(ListaLinkow *forma) : forma_(forma) {}

QDialog *ListaRekordowObiektu::Okno() { return forma_; }

platform::db::Query *ListaRekordowObiektu::Lista() { return forma_->Q; }

// Here the form's Ustaw always gets false as its third argument.
void ListaRekordowObiektu::Ustaw(int rodzajObiektu, int obiekt) { forma_->Ustaw(rodzajObiektu, obiekt, false); }

void ListaRekordowObiektu::UstawTylkoOdczyt(bool tylkoOdczyt)
{
    forma_->TylkoOdczyt = tylkoOdczyt;
    // A read-only list keeps only the moving buttons of its navigator.
    forma_->DBNavigator1->setMovingOnly(tylkoOdczyt);
}

void ListaRekordowObiektu::UstawSiatke(platform::ui::DBGrid *siatka) { forma_->UstawSiatke(siatka); }

void ListaRekordowObiektu::Zarejestruj()
{
    // sprawy(typ) returns a factory that captures typ: 1 for claims and 2 for proceedings, both on
    // TfmPrzeglad_sprawy. Every list here sets RodzajObiektu 1, the parcel link kind.
    const auto sprawy = [](int typ) {
        return [typ](QWidget *wlasciciel) -> std::unique_ptr<ListaObiektu> {
            auto *forma = new TfmPrzeglad_sprawy(wlasciciel);
            forma->Typ = typ;
            forma->RodzajObiektu = 1;
            return std::make_unique<ListaRekordowObiektu>(forma);
        };
    };
    ZarejestrujListeObiektu(RodzajListyObiektu::Roszczenia, sprawy(1));
    ZarejestrujListeObiektu(RodzajListyObiektu::Postepowania, sprawy(2));
    ZarejestrujListeObiektu(RodzajListyObiektu::Umowy, [](QWidget *wlasciciel) -> std::unique_ptr<ListaObiektu> {
        auto *forma = new TfmPrzeglad_umowy(wlasciciel);
        forma->RodzajObiektu = 1;
        return std::make_unique<ListaRekordowObiektu>(forma);
    });
}
