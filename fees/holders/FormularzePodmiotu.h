#pragma once
// The forms the holder list opens that come from other units: the instalment
// dialog with its fee-year picker, the lease dialog, the holder-name
// filter and the document list. Each installs itself here when it is linked in; until then the
// list keeps the controls that open it disabled (the fee-doubling rule then
// writes the row without offering instalments).

#include "parcels/OknoRatDzialki.h"
#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
class ListaPodmiotow;

namespace fees {

using platform::db::Decimal;

// The instalment dialog, created in question mode (tylkoRaty false:
// "Tak"/"Nie") or in edit mode of the stored instalments of one holder row
// and fee year.
using OknoRat = ::OknoRatDzialki;

struct FormularzePodmiotu {
    // CreateRaty(TylkoRaty, owner, RokOplaty, KodPodmiotu, KodDzialki, KodOsoby).
    std::function<std::unique_ptr<OknoRat>(bool tylkoRaty, QWidget *wlasciciel, int rokOplaty,
                                           int kodp, int kodd, int kodOsoby)>
        oknoRat;
    // WybierzRokOplaty(caption, prompt, var year, holder row, parcel, person):
    // false when the clerk cancelled.
    std::function<bool(const QString &tytul, const QString &pytanie, QString &rok, int kodp,
                       int kodd, int kodOsoby)>
        wybierzRokOplaty;
    // PokazDzierzawe(owner, obiekt, osoba, kodp, OplataWUNaliczona,
    // TylkoOdczyt): the lease dialog, showing everything and writing nothing
    // when read-only; a non-null result means the holder rows should be reread.
    std::function<QVariant(QWidget *wlasciciel, int obiekt, int osoba, int kodp,
                           bool oplataWUNaliczona, bool tylkoOdczyt)>
        pokazDzierzawe;
    // Shows the holder-name filter for the list, non-modal.
    std::function<void(ListaPodmiotow *lista)> filtrNazwy;
    // The document list of an object (obiekt_rodzaj 4 and obiekt: a holder
    // row), captioned, read-only when asked, modal.
    std::function<void(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                       QWidget *wlasciciel)>
        dokumentyObiektu;
};
FormularzePodmiotu &formularzePodmiotu();

} // namespace fees
