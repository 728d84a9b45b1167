#pragma once
// The document editor as the forms below the persons part of the program see
// it: the register-change form, the valuation and book-value editors open it
// without depending on the part that holds it. That part installs its
// factory when it is linked in.

#include <QDialog>
#include <functional>

namespace platform::db {
class Query;
}

class EdytorDokumentu : public QDialog {
public:
    using QDialog::QDialog;

    // The object a new document is linked to (-1 while the owner has no key
    // yet), the kind of that link (obiekt_rodzaj), the document shown (0 = a
    // new one; the new key after it is saved) and read-only display.
    int Obiekt = 0;
    int RodzajObiektu = 0;
    int Kod = 0;
    bool TylkoOdczyt = false;

    // The document query ("where kod = :kod") with the fields rodzaj_str,
    // sygnatura, data_dok, data_wplywu, opis and CALY, which an owner may bind
    // its own read-only controls to and open directly.
    platform::db::Query *QDOK = nullptr;
};

using FabrykaEdytoraDokumentu = std::function<EdytorDokumentu *(QWidget *wlasciciel)>;
void ZarejestrujEdytorDokumentu(FabrykaEdytoraDokumentu fabryka);
// A new editor owned by the owner; null when the program has none.
EdytorDokumentu *UtworzEdytorDokumentu(QWidget *wlasciciel);
bool JestEdytorDokumentu();
