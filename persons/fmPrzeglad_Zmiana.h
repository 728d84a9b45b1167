#pragma once
// "Informacja o zmianie": one register change (M_ZMIANA), read-only, with
// the document that is its basis. PokazZmiane of the application opens it
// for the change codes that history grids show.

#include <QDialog>

class QGroupBox;

namespace platform::db {
class Query;
}

class TfmPrzeglad_Zmiana : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_Zmiana(QWidget *parent = nullptr);

    // The kod of the change shown.
    int Kz = 0;

    // The change with each document linked to it (kind 7), current links
    // first; parameter kz.
    platform::db::Query *QZ;
    QGroupBox *GroupBox1; // "Dokument - podstawa zmiany"

    void FormActivate();
    // Reopens the query for Kz; false when there is no such change.
    bool Otworz();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};

// Shows the change kz, non-modal, owned by the owner (nothing for codes 0
// and 1, which are no changes, or for a change that does not exist).
void PokazPrzegladZmiany(int kz, QWidget *wlasciciel);
