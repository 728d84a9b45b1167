#pragma once
// The documents linked to one object ("Lista dokumentów dla działki"): adding
// a document, editing one, unlinking one by the rules of register changes,
// and the history of the links.
//
// Owners (the parcel editor, the holder list, ...) create one instance as a
// sub-form and show its data in their own grids: bind the grid to dsDOK
// (the rows of QDOK) and let UstawSiatke give it the list's look. On every
// move to another object of theirs they call Ustaw (or set Obiekt,
// RodzajObiektu and QDOK's parameters obiekt, rodzaj, kz themselves and
// reopen), and show the list as a window on demand, optionally read-only.
// OtworzDokumentyObiektu opens a list of its own for an object kind and key
// (the holder list reaches it through fees::formularzePodmiotu()).

#include <QDialog>

class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
} // namespace platform::ui

class TfmPrzeglad_dokumenty : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_dokumenty(QWidget *parent = nullptr);

    // The object whose links are listed and to which new documents are
    // linked (M_DOKUMENT_OBIEKT obiekt and obiekt_rodzaj: 1 parcel, 4 holder
    // row, ...).
    int Obiekt = 0;
    int RodzajObiektu = 0;
    // The navigator only moves.
    bool TylkoOdczyt = false;

    // The links with their documents: kod (document), kod1 (link row),
    // kodSIT, rodzaj_dokumentu, sygnatura, zrodlo, data_dok, data_upraw,
    // data_wplywu, opis, data, kwota, podstawa, kz, kz1, datax, data1, ktox,
    // kto1, ewid, and the calculated cZ and cPodstawa. Parameters obiekt,
    // rodzaj, kz (the open change) and arch (1: links of all times).
    platform::db::Query *QDOK;
    // The data source of the list's and the owners' grids, with the list's
    // columns (the six history columns last).
    platform::db::QueryModel *dsDOK;

    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBNavigator *DBNavigator1;
    QPushButton *btHistoria;

    // Re-parameterises the list for an object and reopens it (only when it
    // was open, unless otworz): obiekt, rodzaj and kz := KodZmiany. The
    // history setting stays.
    void Ustaw(int rodzajObiektu, int obiekt, bool otworz = true);
    // Gives an owner's grid over dsDOK the list's look: closed links red,
    // land-register links plain, the others bold; a click on a change code
    // shows the change.
    void UstawSiatke(platform::ui::DBGrid *siatka);

    bool Historia() const { return Historia_; }

    void FormActivate();
    void QDOKCalcFields(platform::db::Query &q);
    void btHistoriaClick();
    void DBGrid1CellClick(int kolumna);
    void Dodaj();
    void Edytuj();
    void Odlacz();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Otworz();
    void UstawKolumnyHistorii();
    void EdytujDokument(int kod);
    void PokazZmianePola(int wiersz, int pole);

    bool Historia_ = false;
};

// A list of its own for the object, captioned (the list's own caption when
// empty), read-only when asked, modal.
void OtworzDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                           QWidget *wlasciciel);
