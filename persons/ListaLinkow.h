#pragma once
// What the lists of the documents, claims, proceedings and contracts linked
// to one object have in common: the query over the links with their
// records, the grid with the six history columns last (hidden until
// "Historia"), closed links drawn red and marked in cZ ("x" closed by the
// open change, "X" otherwise), change codes that show their change, and
// insert, edit and unlink through the navigator. The list never edits its
// own rows: insert and edit open the record's editor, delete unlinks by the
// rules of link rows (persons/OdlaczanieLinkow.h). Read-only, the navigator
// only moves and nothing opens an editor or unlinks.
//
// Owners (the parcel editor, the holder list, ...) create one as a sub-form
// and may show its rows in their own grids (bound to ds, given the list's
// look by UstawSiatke); on every move to another object they call Ustaw,
// and show the list as a window on demand. Shown, the list starts from the
// current links of its object.

#include "persons/OdlaczanieLinkow.h"
#include "platform/db/QueryModel.h"

#include <QDialog>

class QPushButton;

namespace platform::ui {
class DBGrid;
class DBNavigator;
struct CellStyle;
} // namespace platform::ui

class ListaLinkow : public QDialog {
    Q_OBJECT
public:
    // The object whose links are listed and to which new records are
    // linked (obiekt and obiekt_rodzaj: 1 parcel, 4 holder row, ...).
    int Obiekt = 0;
    int RodzajObiektu = 0;
    bool TylkoOdczyt = false;

    // The links with their records: kod (the record), kod1 (the link), kz,
    // kz1, datax, data1, ktox, kto1 and the calculated cZ. Parameters
    // obiekt, rodzaj, kz (the open change) and arch (1: links of all times).
    platform::db::Query *Q;
    platform::db::QueryModel *ds;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBNavigator *DBNavigator1;
    QPushButton *btHistoria;

    // Re-parameterises the list for an object (kz := KodZmiany) and reopens
    // it when it was open, or when otworz. The history setting stays.
    void Ustaw(int rodzajObiektu, int obiekt, bool otworz = true);
    // Gives an owner's grid over ds the list's look and change-code clicks.
    void UstawSiatke(platform::ui::DBGrid *siatka);
    bool Historia() const { return Historia_; }

    void FormActivate();
    void btHistoriaClick();
    void DBGrid1CellClick(int kolumna);
    void Dodaj();
    void Edytuj();
    void Odlacz();

protected:
    // sql must name the parameters obiekt, rodzaj, kz and arch; the columns
    // are the grid's, the six history columns last.
    ListaLinkow(QWidget *parent, odlaczanie_linkow::TabelaLinkow tabela, const QString &sql,
                const std::vector<platform::db::QueryModel::Column> &kolumny);
    // Parameters of a kind of list beyond the object's (the claims' typ).
    virtual void UstawParametry() {}
    // Opens the record's editor modally for the record kod (0: a new one,
    // linked to the list's object); returns the record it ended on, 0 when
    // none.
    virtual int EdytujRekord(int kod) = 0;
    // The look of a row: red when closed.
    virtual void StylWiersza(int wiersz, platform::ui::CellStyle &styl);
    // Calculated fields of a kind of list beyond cZ.
    virtual void Obliczenia(platform::db::Query &) {}
    void showEvent(QShowEvent *event) override;

private:
    void Otworz();
    void UstawKolumnyHistorii();
    void PokazZmianePola(int wiersz, int pole);

    odlaczanie_linkow::TabelaLinkow tabela_;
    int pierwszaKolumnaHistorii_;
    bool Historia_ = false;
};
