#pragma once
// The holder-name filter "Filtrowanie właścicieli /władających działką": a
// small window on top of a parcel's holder list that narrows the list to the
// holders whose description begins with a typed text, and clears that again.
// One at a time (frmFiltrOsob); it serves the holder list it was opened for,
// closes with it and never acts on a list that is gone or closed.

#include "parcels/ListaPodmiotow.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TfrmFiltrOsob : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFiltrOsob(ListaPodmiotow *lista);
    ~TfrmFiltrOsob() override;

    QLineEdit *Edit1;
    QPushButton *btFiltruj;
    QPushButton *btCzysc;
    QPushButton *btZamknij;

    // The holder list served; null once it is gone.
    ListaPodmiotow *Lista() const { return lista_; }

    void FormActivate();
    void btFiltrujClick();
    void btCzyscClick();
    void btZamknijClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The list, while it is there and open; otherwise the filter closes.
    ListaPodmiotow *ListaCzynna();

    QPointer<ListaPodmiotow> lista_;
};

// The filter window, null when none exists.
extern TfrmFiltrOsob *frmFiltrOsob;

// The holder list's "Filtr": shows the filter for the list (created with the
// list's last filter text, or only shown again when it serves that list
// already), non-modal.
void PokazFiltrOsob(ListaPodmiotow *lista);
