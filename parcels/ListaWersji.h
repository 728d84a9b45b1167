#pragma once
// What the detail editors of a parcel (usage groups, utilities, limited
// rights, remarks) share in writing their rows: the row rules of register
// changes applied through reguly_zmian, the history switch, and the
// history-list pattern of the lists that join live rows with their superseded
// versions (skad 0 live, 1 a version from the S_ table): such a list never
// posts itself; a post is written by an explicit INSERT or UPDATE, the pending
// row is cancelled, and the list reopens on the written row.
//
// Widget-free: the editor forms call it from their dataset handlers.

#include "parcels/changes/RegulyZmian.h"
#include "platform/db/Decimal.h"

#include <QColor>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

// How an editor keeps its rows.
struct OpisListyWersji {
    QString tabela;            // the live table, e.g. "M_DZ_RGR"; its key is kod
    QString rodzic;            // the column naming the parcel or object, written into new rows
    QStringList pola;          // the columns the clerk edits
    bool wlasneZapisy = false; // the list joins history: writes through its own statements
    bool wersjonowana = true;  // deleting follows the register change; else the row goes
    reguly_zmian::PozaZmiana pozaZmiana = reguly_zmian::PozaZmiana::Usun;
};

class ListaWersji {
public:
    ListaWersji(platform::db::Query *lista, OpisListyWersji opis);

    platform::db::Query *lista() const { return lista_; }
    const OpisListyWersji &opis() const { return opis_; }

    // The list's parameters before every opening: the change (kz) and, for a
    // list with a history switch, arch and kd1. The history versions always
    // follow the parent the list is opened for, so that moving to another
    // parcel with the switch on shows that parcel's own history.
    void UstawParametry(int kodRodzica) const;

    // Before a post: the stamps of the open change (a new row kz1 and kz2, a
    // modified row kz2). A list of its own statements then writes the row,
    // cancels it and reopens on it; the post ends with nothing more to do.
    // A failing statement leaves the row as typed, in its edit state.
    void PrzedZapisem(platform::db::Query &q) const;

    // Before a deletion, by the register change: a versioned row is removed,
    // closed or reopened on the server and the list reopens (the dataset's own
    // deletion is abandoned); an unversioned row is left to the dataset.
    // A history version is never changed.
    void PrzedUsunieciem(platform::db::Query &q) const;

    // A history version cannot be edited.
    void PrzedEdycja(platform::db::Query &q) const;

    // The current row is a superseded version (skad 1).
    bool WersjaHistoryczna() const;

    // The history switch: every row of the parent, closed ones too, and the
    // superseded versions. Toggling reopens the list.
    bool Historia() const { return historia_; }
    void PrzelaczHistorie();

    // Reopens the list on the row of this key; when the row left the list,
    // on the row at the same place.
    void OtworzNa(const QVariant &klucz, int pozycja) const;

private:
    int Zapisz(platform::db::Query &q) const;

    platform::db::Query *lista_;
    OpisListyWersji opis_;
    bool historia_ = false;
};

// The value of a numeric field as an exact number (0 for null).
platform::db::Decimal LiczbaPola(const platform::db::Query &q, int wiersz, const QString &pole);

// "1,5000": fixed notation with the given decimals and the Polish comma.
QString TekstStaly(const platform::db::Decimal &liczba, int miejsca);

// Colours of the markers in grids: red for closed and removed, green for a
// version; invalid for a current row.
QColor KolorZnacznika(const QString &znacznik);

// The parcel as a detail editor opened on its own shows it: its number
// (with the map sheet where the precinct numbers per sheet), area and
// decimals. Throws DbError when there is no such parcel.
struct DaneDzialki {
    int kod = 0;
    QString numer;
    platform::db::Decimal pow;
    int dokl = 2;
};
DaneDzialki CzytajDzialke(platform::db::Connection *polaczenie, int kod);

// What a window listing one parcel's rows puts after its caption, so that
// the clerk sees whose rows it shows and writes: " - DZIAŁKA: 12/3".
QString OpisDzialkiOkna(const QString &numer);

// A detail editor opened on its own for a parcel: made with the owner given,
// set up by `ustaw` for the parcel as stored, shown non-modally and freed
// when closed.
template <class Forma, class Ustaw>
Forma *PokazDlaDzialki(platform::db::Connection *polaczenie, int kodDzialki, bool tylkoOdczyt,
                       QWidget *wlasciciel, Ustaw ustaw)
{
    const DaneDzialki dzialka = CzytajDzialke(polaczenie, kodDzialki);
    auto *forma = new Forma(wlasciciel);
    forma->setAttribute(Qt::WA_DeleteOnClose);
    ustaw(*forma, dzialka);
    forma->TylkoOdczyt = tylkoOdczyt;
    forma->show();
    return forma;
}
