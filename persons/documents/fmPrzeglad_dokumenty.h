#pragma once
// The documents linked to one object ("Lista dokumentów dla działki"): adding
// a document, editing one, unlinking one by the rules of register changes
// (a land-register link never), and the history of the links.
//
// Owners (the parcel editor, the holder list, ...) create one instance as a
// sub-form and show its data in their own grids (see ListaLinkow).
// OtworzDokumentyObiektu opens a list of its own for an object kind and key
// (the holder list reaches it through fees::formularzePodmiotu()).

#include "persons/ListaLinkow.h"

class TfmPrzeglad_dokumenty : public ListaLinkow {
    Q_OBJECT
public:
    explicit TfmPrzeglad_dokumenty(QWidget *parent = nullptr);

    // The links with their documents: kod (document), kod1 (link row),
    // kodSIT, rodzaj_dokumentu, sygnatura, zrodlo, data_dok, data_upraw,
    // data_wplywu, opis, data, kwota, podstawa, kz, kz1, datax, data1, ktox,
    // kto1, ewid, and the calculated cZ and cPodstawa.
    platform::db::Query *QDOK;
    platform::db::QueryModel *dsDOK;

protected:
    int EdytujRekord(int kod) override;
    // Land-register links plain, the others bold.
    void StylWiersza(int wiersz, platform::ui::CellStyle &styl) override;
    void Obliczenia(platform::db::Query &q) override;
};

// A list of its own for the object, captioned (the list's own caption when
// empty), read-only when asked, modal.
void OtworzDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel);
