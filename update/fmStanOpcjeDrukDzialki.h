#pragma once
// The options of a snapshot's parcel printout: the register printout's
// options form, narrowed to the sections a snapshot keeps, over the parcels
// a caller put under a selection key (T_WYBOR co 5). Shares come from the
// snapshot (A_DZIALKI_UDZIAL_generuj), the printout is TrepStanDzialki.

#include "parcels/register/fmOpcjeDrukDzialki.h"

#include <QDateTime>

class TfmStanOpcjeDrukDzialki : public TfmOpcjeDrukDzialki {
    Q_OBJECT
public:
    explicit TfmStanOpcjeDrukDzialki(QWidget *owner = nullptr);

    // Set by the caller before the form is shown (Kop and the description
    // through the base form).
    int Stan = 0;          // the snapshot's key
    QDateTime DataStanu;   // the snapshot's date

    // The snapshot's date as the caption and the printout show it.
    QString TekstDaty() const;

protected:
    void showEvent(QShowEvent *event) override;
    std::unique_ptr<TrepDzialki> UtworzRaport() override;
    void GenerujUdzialy(int gmRodzaj) override;
};
