#pragma once
// Lists of records attached to an object (documents, contracts, claims,
// proceedings) as the parcel editor owns them. Those forms belong to the
// persons part of the program, above this one: each installs a factory here
// when it is linked in, and an owner gets no list (null) while its form is
// missing and keeps the controls that show it disabled.
//
// The owner, on every move to another parcel: Ustaw(1, parcel) with the
// window's caption, then opens Lista() itself when it wants the rows.

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace platform::db {
class Query;
}

namespace platform::ui {
class DBGrid;
}

class ListaObiektu {
public:
    virtual ~ListaObiektu() = default;

    // The list as a window (owned by the owner given to the factory).
    virtual QDialog *Okno() = 0;
    // The list's query; its parameters are set by Ustaw.
    virtual platform::db::Query *Lista() = 0;
    // The object of the list and the open change (KodZmiany): the list is
    // closed and its parameters set; the owner opens it.
    virtual void Ustaw(int rodzajObiektu, int obiekt) = 0;
    virtual void UstawTylkoOdczyt(bool tylkoOdczyt) = 0;
    // Gives an owner's grid over the list's rows the list's own look.
    virtual void UstawSiatke(platform::ui::DBGrid *siatka) = 0;
};

enum class RodzajListyObiektu { Dokumenty, Umowy, Roszczenia, Postepowania };

using FabrykaListyObiektu = std::function<std::unique_ptr<ListaObiektu>(QWidget *wlasciciel)>;
void ZarejestrujListeObiektu(RodzajListyObiektu rodzaj, FabrykaListyObiektu fabryka);
// A new list owned by the owner; null when the program has none of the kind.
std::unique_ptr<ListaObiektu> UtworzListeObiektu(RodzajListyObiektu rodzaj, QWidget *wlasciciel);
